#pragma once
// The show on Windows: the schedule on a clock, the next item prepared on a worker
// thread (or at once when the clock is driven), the frames of every screen painted into
// full-screen windows (one per monitor), a window in another program's window (the
// settings page's preview) or a normal window, music and movies through the media
// devices. Flash animations and web items have no engine here: they are left out.

#include "TWinCaptionPainter.h"
#include "TWinMedia.h"
#include "TWinPictureDecoder.h"

#include "player/ShowPrepare.h"
#include "player/TScreenFrames.h"
#include "player/TShowSession.h"

#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

enum class TWinShowPlace {
    FullScreen,  // a window over each monitor; input ends the show
    Window,      // one normal window; only closing it ends the show
    Child,       // inside another program's window, until that window goes
    Headless,    // no window: frames are only composed (the clock is driven)
};

class TWinShow {
public:
    TWinShow(HINSTANCE instance, const player::TShowInputs& inputs, const player::TViewerSettings& viewer,
             std::uint64_t seed, std::function<std::int64_t()> clock);
    ~TWinShow();
    TWinShow(const TWinShow&) = delete;
    TWinShow& operator=(const TWinShow&) = delete;

    // Opens the windows and starts the show. False with a reason.
    bool Open(TWinShowPlace place, HWND parent, bool sound, std::string& error);
    // Runs until the show ends; the program's exit code.
    int Run();

    // Headless: starts on screens of these sizes, and brings the frames up to the clock.
    void Start(const std::vector<player::TScreenSize>& screens);
    void Update();
    const player::TImage& Frame(std::size_t screen) const { return m_session.Screen(screen).Output(); }
    bool NothingToShow() const { return m_session.Empty(); }
    // When the show has something new to do, or player::kNever.
    std::int64_t NextWake() const;

    static const char* EmptyMessage() { return "Nothing in this show can be shown."; }

private:
    struct TJob {
        std::uint64_t Generation = 0;
        player::TSlot Slot;
    };
    struct TResult {
        std::uint64_t Generation = 0;
        player::TPreparedSlot Prepared;
    };

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static DWORD WINAPI WorkerMain(LPVOID self);
    void Work();
    void StopWorker();

    void Stop();
    void Prepare(const player::TSlot& slot);
    void TakePrepared(std::uint64_t generation, player::TPreparedSlot prepared);
    void StartLive(const player::TShowView& view);
    void StopLive();
    void StartMusic(int piece);
    void OnMediaNotify(WPARAM code, LPARAM device);
    void OnMovieEvents();
    void WatchMovie();
    void Paint(HWND window);
    void Repaint();
    void End();
    void ReportFirstFrame();
    void RestartAtWindowSize();
    std::string ItemName(int item) const;
    // The context of a preparation; keep holds what it points to.
    player::TSlotContext Context(std::shared_ptr<const std::vector<player::TImage>>& keep);

    HINSTANCE m_instance;
    const player::TShowInputs& m_inputs;
    player::TShowOptions m_options;
    std::uint64_t m_seed;
    std::function<std::int64_t()> m_clock;
    TWinShowPlace m_place = TWinShowPlace::Headless;
    bool m_sound = false;

    TWinPictureDecoder m_decoder;
    TWinCaptionPainter m_captions;
    player::TShowSession m_session;
    std::vector<player::TScreenSize> m_sizes;
    // Shared with the worker, which may still use the backgrounds of a show started anew.
    std::shared_ptr<const std::vector<player::TImage>> m_backgrounds;
    bool m_updating = false;
    bool m_ended = false;
    bool m_firstFrameReported = false;

    std::vector<HWND> m_windows;
    POINT m_mouseOrigin{};
    bool m_hasMouseOrigin = false;
    std::unique_ptr<TMoviePlayer> m_movie;
    // A movie whose position stands still, or that plays on long past its length, is
    // given up on: a stuck decoder must not hold the show.
    std::int64_t m_movieStart = 0;
    std::int64_t m_movieLength_ms = 0;
    long long m_moviePosition = -1;
    std::int64_t m_movieAdvanced = 0;
    std::unique_ptr<TMciPlayer> m_musicDevice;

    // The worker and its queue.
    HANDLE m_worker = nullptr;
    CRITICAL_SECTION m_lock;
    CONDITION_VARIABLE m_wake;
    std::deque<TJob> m_jobs;
    bool m_quit = false;
    std::uint64_t m_generation = 0;
};
