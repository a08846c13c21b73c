#pragma once
// Flash animations and web pictures through the Flash module (Bin/flash.ocx, loaded the
// first time such an item comes): one view for the whole show, placed over the show's
// window at the item's rectangle. Without the module every such item fails at once with
// the module's reason, and the show leaves it out.

#include "TLiveMedia.h"

#include "platform/FlashModuleApi.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class TFlashPlayer;

class TFlashLivePlayer final : public TLivePlayer {
public:
    // host: the window the view is placed in. autoFlip: an animation that has played
    // through once ends its item.
    TFlashLivePlayer(QWidget* host, TFlashMouse mouse, bool autoFlip, QObject* parent = nullptr);
    ~TFlashLivePlayer() override;

    void Play(const player::TPlayerItem& item, const player::TItemPlace& place, bool mute, QRect rect) override;
    void Stop() override;

    // Loads the module and places its (hidden) view in the host now, before the host is
    // shown: a web view added to a window on screen makes the window be created anew,
    // which leaves the screen bare for a moment. The engine also starts meanwhile, so the
    // first animation comes sooner. A failure here is reported when an item comes.
    void Prepare();

private:
    bool CreatePlayer(QString& error);
    void Fail(const QString& reason);

    QPointer<QWidget> m_host;
    TFlashMouse m_mouse;
    bool m_autoFlip;
    std::unique_ptr<TFlashPlayer> m_player;
};
