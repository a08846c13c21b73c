#pragma once
// Runs one show on a set of screens: the schedule on a clock, the next item prepared on
// a worker (or at once when the clock is driven), the frames of every screen, and the
// engines of movies, Flash animations and music. Windows and the headless renderer only
// show what Frame() holds and call Update() when the clock says so.

#include "TLiveMedia.h"
#include "TQtCaptionPainter.h"
#include "TQtPictureDecoder.h"

#include "player/ShowPrepare.h"
#include "player/TScreenFrames.h"
#include "player/TShowSession.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

// The show's clock in milliseconds.
class TShowClock {
public:
    virtual ~TShowClock() = default;
    virtual std::int64_t Now_ms() const = 0;
};

class TSteadyClock final : public TShowClock {
public:
    TSteadyClock() { m_timer.start(); }
    std::int64_t Now_ms() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};

// A clock that stands still until it is set: the headless renderer and the tests drive it.
class TDrivenClock final : public TShowClock {
public:
    std::int64_t Now_ms() const override { return m_now; }
    void Set(std::int64_t now_ms) { m_now = now_ms; }

private:
    std::int64_t m_now = 0;
};

enum class TPrepareMode {
    Worker,  // items are prepared on a worker thread while the show goes on
    Inline,  // items are prepared at once (a driven clock waits for nothing)
};

class TShowController : public QObject {
    Q_OBJECT
public:
    TShowController(const player::TShowInputs& inputs, const player::TViewerSettings& viewer, std::uint64_t seed,
                    const TShowClock& clock, TPrepareMode mode, QObject* parent = nullptr);
    ~TShowController() override;

    // The engines for live items and music (not owned). Without them the show runs
    // headless: live items keep their still frame for their stored play time, and there
    // is no music.
    void SetPlayers(TLivePlayer* movies, TLivePlayer* flash, TMusicPlayer* music);

    // Starts (or starts again) the show on screens of these sizes.
    void Start(const std::vector<player::TScreenSize>& screens);
    void Stop();

    int ScreenCount() const { return static_cast<int>(m_session.ScreenCount()); }
    // The frame on show on a screen; its pixels stay valid until the next Update.
    QImage Frame(int screen) const;
    const player::TScreenFrames& Screen(int screen) const { return m_session.Screen(static_cast<std::size_t>(screen)); }
    bool NothingToShow() const { return m_session.Empty(); }
    // What the schedule said at the last Update.
    const player::TShowView& LastView() const { return m_view; }
    std::int64_t NextWake() const;

    // Carries out everything due up to the clock's time.
    void Update();

    static QString EmptyMessage();

signals:
    void FramesChanged();

private:
    void Prepare(const player::TSlot& slot);
    void TakePrepared(std::uint64_t generation, player::TPreparedSlot prepared);
    void StartLive(const player::TShowView& view);
    void StopLive();
    void OnLiveFrame(const QImage& frame);
    void OnLiveEnded();
    void OnLiveFailed(const QString& reason);
    void StartMusic(int piece);
    void Schedule();
    void DrawMessage();
    QString ItemName(int item) const;

    const player::TShowInputs& m_inputs;
    player::TShowOptions m_options;
    std::uint64_t m_seed;
    const TShowClock& m_clock;
    TPrepareMode m_mode;

    TQtPictureDecoder m_decoder;
    std::unique_ptr<TQtCaptionPainter> m_captions;
    player::TShowSession m_session;
    std::vector<player::TScreenSize> m_sizes;
    std::vector<player::TImage> m_backgrounds;

    TLivePlayer* m_movies = nullptr;
    TLivePlayer* m_flash = nullptr;
    TLivePlayer* m_livePlayer = nullptr;  // the one playing now
    TMusicPlayer* m_musicPlayer = nullptr;
    bool m_updating = false;
    player::TShowView m_view;

    QThreadPool m_pool;
    QTimer m_timer;
    std::uint64_t m_generation = 0;
};
