#pragma once
// Movies, channels and music played by the playback engine: each player owns an engine,
// started the first time it is needed.

#include "TLiveMedia.h"

#include "media/TPlaybackEngine.h"

#include <memory>

class TEngineLivePlayer final : public TLivePlayer {
public:
    explicit TEngineLivePlayer(TPlaybackEngine::TAudioOutput audio, QObject* parent = nullptr);
    ~TEngineLivePlayer() override;
    void Play(const player::TPlayerItem& item, const player::TItemPlace& place, bool mute, QRect rect) override;
    void Stop() override;

private:
    TPlaybackEngine& Engine();

    TPlaybackEngine::TAudioOutput m_audio;
    std::unique_ptr<TPlaybackEngine> m_engine;
};

class TEngineMusicPlayer final : public TMusicPlayer {
public:
    explicit TEngineMusicPlayer(TPlaybackEngine::TAudioOutput audio, QObject* parent = nullptr);
    ~TEngineMusicPlayer() override;
    void Play(const player::TPlayerItem& item, const player::TItemPlace& place) override;
    void Stop() override;

private:
    TPlaybackEngine& Engine();

    TPlaybackEngine::TAudioOutput m_audio;
    std::unique_ptr<TPlaybackEngine> m_engine;
};

// Loads the bytes of place into engine, playing. False (reason set) when the engine
// refuses them at once; Loaded or Failed follows otherwise.
bool LoadIntoEngine(TPlaybackEngine& engine, const player::TPlayerItem& item, const player::TItemPlace& place,
                    QString& reason);
