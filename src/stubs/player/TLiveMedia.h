#pragma once
// What the show asks of the engines that play movies, Flash animations and music. The
// show only starts, stops and listens; an engine reports frames, its end and failures.

#include "player/ShowInputs.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>

// Movies and channels, and Flash animations: frames for the screens, the end, a failure.
class TLivePlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Starts playing the item at place (a path, a byte range or an address) in rect of the
    // first screen; frames, when the player delivers them, are wanted at rect's size.
    virtual void Play(const player::TPlayerItem& item, const player::TItemPlace& place, bool mute, QRect rect) = 0;
    virtual void Stop() = 0;

signals:
    void Frame(const QImage& frame);
    void Ended();
    void Failed(const QString& reason);
};

// The music list's pieces, one at a time.
class TMusicPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void Play(const player::TPlayerItem& item, const player::TItemPlace& place) = 0;
    virtual void Stop() = 0;

signals:
    void Ended();
    void Failed(const QString& reason);
};

// A player for a kind of content this build has no engine for: every item fails at once
// with the reason given, so the show leaves it out and goes on.
class TMissingLivePlayer final : public TLivePlayer {
public:
    TMissingLivePlayer(QString reason, QObject* parent = nullptr)
        : TLivePlayer(parent)
        , m_reason(std::move(reason))
    {}
    void Play(const player::TPlayerItem&, const player::TItemPlace&, bool, QRect) override;
    void Stop() override {}

private:
    QString m_reason;
};

class TMissingMusicPlayer final : public TMusicPlayer {
public:
    TMissingMusicPlayer(QString reason, QObject* parent = nullptr)
        : TMusicPlayer(parent)
        , m_reason(std::move(reason))
    {}
    void Play(const player::TPlayerItem&, const player::TItemPlace&) override;
    void Stop() override {}

private:
    QString m_reason;
};
