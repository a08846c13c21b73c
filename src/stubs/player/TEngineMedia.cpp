/*
 * Adapts the playback engine to the show's live and music player interfaces. LoadIntoEngine turns
 * an item's place into the matching engine load call. Each player creates its engine lazily in
 * Engine() and forwards the engine's Ended and Failed signals as its own; the live player also
 * relays frames. A load the engine refuses at once is reported as Failed through the event queue,
 * so listeners hear of it only after Play has returned.
 */
#include "TEngineMedia.h"

#include <QMetaObject>

bool LoadIntoEngine(TPlaybackEngine& engine, const player::TPlayerItem& item, const player::TItemPlace& place,
                    QString& reason)
{
    // An engine that could not start reports why, and no load is tried.
    if (!engine.IsReady()) {
        reason = engine.StartError();
        return false;
    }
    bool loaded = false;
    switch (place.Kind) {
    case player::TPlaceKind::File:
        loaded = engine.Load(QString::fromStdString(place.Path), TPlaybackEngine::TStart::Playing);
        break;
    // Offset and Size select the item's bytes inside the file at Path. The hint gives the engine a
    // name to tell the format apart.
    case player::TPlaceKind::Range: {
        // The stored name tells the format apart ("001.rm"); the original extension too.
        QString hint = QString::fromStdString(item.FileName);
        // Example: FileName "001.rm" with FileExt ".avi" gives the hint "001.rm.avi". With FileExt
        // ".RM" the hint stays "001.rm", because the comparison ignores case.
        if (!item.FileExt.empty() && !hint.endsWith(QString::fromStdString(item.FileExt), Qt::CaseInsensitive))
            hint += QString::fromStdString(item.FileExt);
        loaded = engine.LoadRange(QString::fromStdString(place.Path), static_cast<qint64>(place.Offset),
                                  static_cast<qint64>(place.Size), hint, TPlaybackEngine::TStart::Playing);
        break;
    }
    case player::TPlaceKind::Address:
        loaded = engine.LoadAddress(QString::fromStdString(place.Path), TPlaybackEngine::TStart::Playing);
        break;
    // The reason is the place's own problem text, and the engine is never asked to load anything.
    case player::TPlaceKind::Missing:
        reason = QString::fromStdString(place.Problem);
        return false;
    }
    // Only a refused load reads LastError; a Missing place has already returned with its own
    // reason.
    if (!loaded)
        reason = engine.LastError();
    return loaded;
}

TEngineLivePlayer::TEngineLivePlayer(TPlaybackEngine::TAudioOutput audio, QObject* parent)
    : TLivePlayer(parent)
    , m_audio(audio)
{}

TEngineLivePlayer::~TEngineLivePlayer() = default;

TPlaybackEngine& TEngineLivePlayer::Engine()
{
    // Built on first use, so a player that is never asked to play starts no engine. The
    // connections are made once, together with the engine.
    if (!m_engine) {
        m_engine = std::make_unique<TPlaybackEngine>(m_audio);
        // Each frame the engine delivers is re-emitted as this player's Frame signal.
        m_engine->SetFrameCallback([this](const QImage& frame) { emit Frame(frame); });
        connect(m_engine.get(), &TPlaybackEngine::Ended, this, &TLivePlayer::Ended);
        connect(m_engine.get(), &TPlaybackEngine::Failed, this, &TLivePlayer::Failed);
    }
    return *m_engine;
}

void TEngineLivePlayer::Play(const player::TPlayerItem& item, const player::TItemPlace& place, bool mute, QRect rect)
{
    TPlaybackEngine& engine = Engine();
    // Set on every Play, before the load, so each item starts with its own mute state and frame
    // size.
    engine.SetMuted(mute);
    engine.SetFrameSize(rect.size());
    QString reason;
    // Queued, so Failed arrives after Play returns, in the same order as a failure the engine
    // reports later.
    if (!LoadIntoEngine(engine, item, place, reason))
        QMetaObject::invokeMethod(
            this, [this, reason] { emit Failed(reason); }, Qt::QueuedConnection);
}

void TEngineLivePlayer::Stop()
{
    // A Stop before any Play does nothing; no engine is created just to close it.
    if (m_engine)
        m_engine->Close();
}

TEngineMusicPlayer::TEngineMusicPlayer(TPlaybackEngine::TAudioOutput audio, QObject* parent)
    : TMusicPlayer(parent)
    , m_audio(audio)
{}

TEngineMusicPlayer::~TEngineMusicPlayer() = default;

TPlaybackEngine& TEngineMusicPlayer::Engine()
{
    if (!m_engine) {
        m_engine = std::make_unique<TPlaybackEngine>(m_audio);
        connect(m_engine.get(), &TPlaybackEngine::Ended, this, &TMusicPlayer::Ended);
        connect(m_engine.get(), &TPlaybackEngine::Failed, this, &TMusicPlayer::Failed);
    }
    return *m_engine;
}

void TEngineMusicPlayer::Play(const player::TPlayerItem& item, const player::TItemPlace& place)
{
    QString reason;
    // This is the same refusal path as the live player, without mute or frame size.
    if (!LoadIntoEngine(Engine(), item, place, reason))
        QMetaObject::invokeMethod(
            this, [this, reason] { emit Failed(reason); }, Qt::QueuedConnection);
}

void TEngineMusicPlayer::Stop()
{
    if (m_engine)
        m_engine->Close();
}
