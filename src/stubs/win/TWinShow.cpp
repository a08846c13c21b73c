/*
 * Runs a show on one window per monitor, in a resizable window, in a child of a preview window, or
 * with no window at all. The UI thread drives TShowSession through Update: the session asks for
 * slots to be prepared, and Prepare queues them for a worker thread, which posts each result back
 * as kPreparedMessage. m_lock guards the job queue, screen sizes and backgrounds shared with the
 * worker. m_generation, bumped by every Stop, makes results prepared before a restart be dropped.
 * Music (MCI) and movie (DirectShow) notices arrive as messages on the first window and are fed
 * back into the session. Run sleeps until the session's next wake or a message.
 */
#include "TWinShow.h"

#include "WinBitmap.h"
#include "WinLog.h"
#include "WinText.h"

#include <mmsystem.h>
#include <windowsx.h>

#include <algorithm>

using namespace player;

namespace {

constexpr wchar_t kWindowClass[] = L"TavolinShow";
// Carries a heap TResult from the worker; whoever receives it must delete it.
constexpr UINT kPreparedMessage = WM_APP + 1;
constexpr UINT kMovieMessage = WM_APP + 2;
constexpr UINT_PTR kEscapeTimer = 1;
constexpr UINT_PTR kResizeTimer = 2;
constexpr UINT_PTR kParentTimer = 3;
constexpr UINT_PTR kMovieTimer = 4;
// A movie whose position has not advanced for this long is treated as stuck, or as overdue once
// past its stored length by this much.
constexpr std::int64_t kMovieStill_ms = 5000;
// Holding Escape this long ends a full-screen show even when key presses are disabled.
constexpr UINT kEscapeHold_ms = 2000;
// Mouse travel, as |dx| + |dy| in screen pixels, that ends a full-screen show.
constexpr int kMoveTolerance = 8;

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT rect, LPARAM list)
{
    reinterpret_cast<std::vector<RECT>*>(list)->push_back(*rect);
    return TRUE;
}

// The monitors, the primary one first.
std::vector<RECT> Monitors()
{
    std::vector<RECT> rects;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&rects));
    // The primary monitor is the one at the virtual screen's origin; the stable partition moves it
    // first and keeps the others in enumeration order.
    std::stable_partition(rects.begin(), rects.end(), [](const RECT& r) { return r.left == 0 && r.top == 0; });
    // If enumeration yields nothing, the primary screen's size is used as one monitor.
    if (rects.empty())
        rects.push_back({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
    return rects;
}

bool IsWebItem(const TPlayerItem& item)
{
    return item.Offset == OffsetWebAddress;
}

}  // namespace

TWinShow::TWinShow(HINSTANCE instance, const TShowInputs& inputs, const TViewerSettings& viewer, std::uint64_t seed,
                   std::function<std::int64_t()> clock)
    : m_instance(instance)
    , m_inputs(inputs)
    , m_options(OptionsOf(inputs.Project, viewer))
    , m_seed(seed)
    , m_clock(std::move(clock))
    , m_captions(inputs.Project.CaptionFont)
    , m_session(inputs.Project, m_options, seed)
{
    InitializeCriticalSection(&m_lock);
    InitializeConditionVariable(&m_wake);
}

// Stops the session, then joins the worker before the players, windows and lock it might still
// touch are released; the critical section goes last.
TWinShow::~TWinShow()
{
    Stop();
    StopWorker();
    m_movie.reset();
    m_musicDevice.reset();
    for (HWND window : m_windows) {
        if (IsWindow(window))
            DestroyWindow(window);
    }
    DeleteCriticalSection(&m_lock);
}

bool TWinShow::Open(TWinShowPlace place, HWND parent, bool sound, std::string& error)
{
    m_place = place;
    m_sound = sound;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // Repeated registration fails once the class exists; the result is not checked, and the
    // existing class is used.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = m_instance;
    // Full screen has no class cursor, and WM_SETCURSOR hides it as well.
    windowClass.hCursor = place == TWinShowPlace::FullScreen ? nullptr : LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kWindowClass;
    windowClass.hIcon = LoadIconW(m_instance, MAKEINTRESOURCEW(1));
    RegisterClassExW(&windowClass);

    const std::wstring title = Wide(m_inputs.Project.Title);
    std::vector<TScreenSize> sizes;
    switch (place) {
    case TWinShowPlace::FullScreen:
        // this goes in as the creation parameter so WindowProc can find the show. If one monitor's
        // window cannot be made, no more are tried and those already made are kept.
        for (const RECT& r : Monitors()) {
            const HWND window =
                CreateWindowExW(WS_EX_TOPMOST, kWindowClass, title.c_str(), WS_POPUP | WS_CLIPCHILDREN, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, nullptr, nullptr, m_instance, this);
            if (!window)
                break;
            m_windows.push_back(window);
            sizes.push_back({static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top)});
        }
        break;
    case TWinShowPlace::Window: {
        // 800 x 600 is the client size, and the adjusted rectangle is the outer size that gives
        // it.
        RECT r{0, 0, 800, 600};
        AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
        const HWND window =
            CreateWindowExW(0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                            CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, nullptr, nullptr, m_instance, this);
        if (window) {
            m_windows.push_back(window);
            sizes.push_back({800, 600});
        }
        break;
    }
    case TWinShowPlace::Child: {
        RECT r{};
        if (!IsWindow(parent) || !GetClientRect(parent, &r)) {
            error = "the preview window does not exist";
            return false;
        }
        const HWND window = CreateWindowExW(0, kWindowClass, title.c_str(), WS_CHILD | WS_CLIPCHILDREN, 0, 0, r.right,
                                            r.bottom, parent, nullptr, m_instance, this);
        if (window) {
            m_windows.push_back(window);
            sizes.push_back({std::max<int>(1, r.right), std::max<int>(1, r.bottom)});
            // The preview ends when its window goes.
            SetTimer(window, kParentTimer, 500, nullptr);
        }
        break;
    }
    // Headless: no windows, players or worker, and the show is not started here. Prepare then
    // prepares slots on the calling thread.
    case TWinShowPlace::Headless:
        return true;
    }
    if (m_windows.empty()) {
        error = "the show's window cannot be made";
        return false;
    }
    // Both players report to the first window, so their notices reach Handle there.
    m_musicDevice = std::make_unique<TMciPlayer>(L"tavolinmusic", m_windows.front());
    m_movie = std::make_unique<TMoviePlayer>(m_windows.front(), kMovieMessage);
    // The worker exists before Start so the first slots the session asks for are queued to it. If
    // it cannot start, the windows already made stay until the destructor.
    m_worker = CreateThread(nullptr, 0, WorkerMain, this, 0, nullptr);
    if (!m_worker) {
        error = "the show's worker cannot be started";
        return false;
    }
    for (HWND window : m_windows) {
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
    }
    if (place == TWinShowPlace::FullScreen)
        SetForegroundWindow(m_windows.front());
    Start(sizes);
    return true;
}

void TWinShow::Stop()
{
    // Bumped before the queue is cleared, so a job the worker is running now posts a result that
    // TakePrepared drops.
    ++m_generation;
    EnterCriticalSection(&m_lock);
    m_jobs.clear();
    LeaveCriticalSection(&m_lock);
    StopLive();
    if (m_musicDevice)
        m_musicDevice->Stop();
}

void TWinShow::StopWorker()
{
    if (!m_worker)
        return;
    // m_quit is set under the lock and the worker is woken so it leaves its wait; any queued jobs
    // are dropped, and the join waits only for the current one.
    EnterCriticalSection(&m_lock);
    m_quit = true;
    m_jobs.clear();
    WakeConditionVariable(&m_wake);
    LeaveCriticalSection(&m_lock);
    WaitForSingleObject(m_worker, INFINITE);
    CloseHandle(m_worker);
    m_worker = nullptr;
}

DWORD WINAPI TWinShow::WorkerMain(LPVOID self)
{
    static_cast<TWinShow*>(self)->Work();
    return 0;
}

void TWinShow::Work()
{
    for (;;) {
        EnterCriticalSection(&m_lock);
        while (!m_quit && m_jobs.empty())
            SleepConditionVariableCS(&m_wake, &m_lock, INFINITE);
        if (m_quit) {
            LeaveCriticalSection(&m_lock);
            return;
        }
        // The job and its context are taken under the lock: keep holds the current backgrounds
        // alive even if Start replaces them while PrepareSlot runs unlocked.
        const TJob job = m_jobs.front();
        m_jobs.pop_front();
        std::shared_ptr<const std::vector<TImage>> keep;
        const TSlotContext context = Context(keep);
        LeaveCriticalSection(&m_lock);
        auto result = std::make_unique<TResult>();
        result->Generation = job.Generation;
        result->Prepared = PrepareSlot(context, job.Slot);
        // The result's ownership passes with the message only if posting succeeds; otherwise the
        // unique_ptr deletes it.
        if (PostMessageW(m_windows.front(), kPreparedMessage, 0, reinterpret_cast<LPARAM>(result.get())))
            result.release();
    }
}

TSlotContext TWinShow::Context(std::shared_ptr<const std::vector<TImage>>& keep)
{
    // Called with the lock held by the worker, or on the UI thread for headless preparation. The
    // context copies the sizes and borrows the backgrounds through keep.
    keep = m_backgrounds;
    TSlotContext context;
    context.Inputs = &m_inputs;
    context.Options = m_options;
    context.Screens = m_sizes;
    context.Backgrounds = keep.get();
    context.Decoder = &m_decoder;
    context.Captions = &m_captions;
    context.Read = [](const TItemPlace& place, std::vector<unsigned char>& bytes, std::string& why) {
        return ReadPlace(place, bytes, why);
    };
    return context;
}

void TWinShow::Start(const std::vector<TScreenSize>& screens)
{
    // Stop first makes any queued or running preparation for the old screens obsolete.
    Stop();
    // The worker reads the sizes and backgrounds under the lock.
    EnterCriticalSection(&m_lock);
    m_sizes = screens;
    std::string error;
    const auto read = [](const TItemPlace& place, std::vector<unsigned char>& bytes, std::string& why) {
        return ReadPlace(place, bytes, why);
    };
    // The backgrounds are rebuilt under the lock so the worker never builds a context from
    // half-replaced sizes and images.
    m_backgrounds = std::make_shared<const std::vector<TImage>>(
        MakeBackgrounds(m_inputs, m_sizes, m_seed, m_decoder, read, &error));
    LeaveCriticalSection(&m_lock);
    if (!error.empty())
        WinLog(error);
    // The session starts at the current clock time. Update then lets it ask for its first slots,
    // and Repaint shows the first output.
    m_session.Start(*m_backgrounds, m_clock());
    Update();
    Repaint();
}

std::int64_t TWinShow::NextWake() const
{
    // After the end there is nothing to wake for, so Run waits only for messages.
    return m_ended ? kNever : m_session.NextWake();
}

std::string TWinShow::ItemName(int item) const
{
    const auto& media = m_inputs.Project.MediaList;
    if (item < 0 || static_cast<std::size_t>(item) >= media.size())
        return "media item";
    // Example: index 0 with caption "Beach" gives "media 1 (Beach)".
    return "media " + std::to_string(item + 1) + " (" + media[std::size_t(item)].Caption + ")";
}

void TWinShow::Prepare(const TSlot& slot)
{
    const auto& media = m_inputs.Project.MediaList;
    if (slot.Item >= 0 && static_cast<std::size_t>(slot.Item) < media.size()) {
        const TPlayerItem& item = media[static_cast<std::size_t>(slot.Item)];
        // Flash and web items are refused at once, as a prepared slot carrying an error, so the
        // session can move past them without the worker.
        if (item.Kind == KindFlash || IsWebItem(item)) {
            TPreparedSlot refused;
            refused.Slot = slot;
            refused.Error = item.Kind == KindFlash ? "Flash animations are not played by the Windows player"
                                                   : "web items are not played by the Windows player";
            TakePrepared(m_generation, std::move(refused));
            return;
        }
    }
    // Without a worker the slot is prepared synchronously on this thread, under the current
    // generation.
    if (m_place == TWinShowPlace::Headless || !m_worker) {
        std::shared_ptr<const std::vector<TImage>> keep;
        TakePrepared(m_generation, PrepareSlot(Context(keep), slot));
        return;
    }
    EnterCriticalSection(&m_lock);
    m_jobs.push_back({m_generation, slot});
    WakeConditionVariable(&m_wake);
    LeaveCriticalSection(&m_lock);
}

void TWinShow::TakePrepared(std::uint64_t generation, TPreparedSlot prepared)
{
    // Drops results from before the latest Stop and any that arrive before the session has
    // started.
    if (generation != m_generation || !m_session.Started())
        return;
    const TSlot slot = prepared.Slot;
    const std::string error = prepared.Error;
    if (!m_session.TakePrepared(std::move(prepared), m_clock()))
        WinLog(ItemName(slot.Item) + " is left out: " + error);
}

void TWinShow::Update()
{
    // m_updating keeps the session's update from re-entering while its effects (preparing,
    // starting movies or music) run, for example through messages dispatched meanwhile.
    if (!m_session.Started() || m_updating || m_ended)
        return;
    m_updating = true;
    const TShowSession::TUpdate update = m_session.Update(m_clock(), [this](const TSlot& slot) { Prepare(slot); });
    const TShowView& view = update.View;
    bool changed = update.Changed;
    if (update.BecameEmpty) {
        WinLog(EmptyMessage());
        changed = true;
    }
    if (update.StopLive)
        StopLive();
    if (update.StartLive)
        StartLive(view);
    // A piece of -1 or less means no new music is due.
    if (update.MusicPiece >= 0)
        StartMusic(update.MusicPiece);
    m_updating = false;
    // Repaint comes after m_updating is cleared, since painting may dispatch messages that lead
    // back here.
    if (changed)
        Repaint();
    if (changed && view.Phase != TShowPhase::Starting)
        ReportFirstFrame();
}

void TWinShow::ReportFirstFrame()
{
    // With $TAVOLIN_PLAYER_TIMING set: how long after the process began the first item
    // reached the screen, and the processor time spent until then.
    if (m_firstFrameReported || m_place == TWinShowPlace::Headless)
        return;
    m_firstFrameReported = true;
    // The flag is set before the environment check, so the check and the report happen at most
    // once.
    if (GetEnvironmentVariableW(L"TAVOLIN_PLAYER_TIMING", nullptr, 0) == 0)
        return;
    FILETIME created, exited, kernel, user, now;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return;
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& t) {
        // FILETIME counts 100-nanosecond ticks; dividing by 10000 gives milliseconds. Example:
        // 25,000,000 ticks is 2500 ms.
        return static_cast<long long>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    };
    WinLog("first frame after " + std::to_string((ticks(now) - ticks(created)) / 10000) + " ms (" +
           std::to_string((ticks(kernel) + ticks(user)) / 10000) + " ms of processor time)");
}

void TWinShow::StartLive(const TShowView& view)
{
    const TPlayerItem& item = m_inputs.Project.MediaList[static_cast<std::size_t>(view.Slot.Item)];
    const std::vector<TPictureRect>* rects = m_session.LiveRects(view.Slot.Id);
    if (!m_movie || m_windows.empty() || !rects || rects->empty()) {
        // Headless, the movie's time passes without its frames: it ends after its stored
        // play time, or the image interval when that is unknown.
        if (m_session.Runner().ShapeOf(view.Slot.Item) == TSlotShape::UntilEnd) {
            // Example: a stored length of 12 seconds ends the slot at PhaseStart_ms + 12000.
            const std::int64_t length = item.Length > 0 ? std::int64_t(item.Length) * 1000 : 0;
            m_session.Runner().Ended(view.Slot.Id,
                                     view.PhaseStart_ms +
                                         (length > 0 ? length : m_session.Runner().Timing().ImageInterval_ms));
        }
        return;
    }
    // The movie is drawn into the first window, in the first rectangle the session gives for it.
    const TPictureRect& r = rects->front();
    const RECT rect{r.X, r.Y, r.X + r.Width, r.Y + r.Height};
    std::string error;
    // Muted when the project mutes movies or the show was opened without sound.
    if (!m_movie->Play(item, PlaceOfItem(m_inputs, item), m_windows.front(), rect,
                       m_inputs.Project.MovieMute || !m_sound, error)) {
        WinLog(ItemName(view.Slot.Item) + " is left out: " + error);
        m_session.LiveStopped();
        m_session.Runner().Failed(view.Slot.Id, m_clock());
        return;
    }
    WinLog(ItemName(view.Slot.Item) + " plays at " + std::to_string(r.X) + "," + std::to_string(r.Y) + " size " +
           std::to_string(r.Width) + "x" + std::to_string(r.Height));
    // Both marks start now, and position -1 makes the first reading count as progress.
    m_movieStart = m_movieAdvanced = m_clock();
    m_movieLength_ms = std::int64_t(std::max(0, item.Length)) * 1000;
    m_moviePosition = -1;
    SetTimer(m_windows.front(), kMovieTimer, 500, nullptr);
}

void TWinShow::WatchMovie()
{
    if (m_session.LiveSlot() < 0 || !m_movie || !m_movie->IsOpen()) {
        KillTimer(m_windows.front(), kMovieTimer);
        return;
    }
    const std::int64_t now = m_clock();
    const long long position = m_movie->Position();
    // Only a position greater than the last one counts as progress, so a paused or frozen movie
    // leaves m_movieAdvanced unchanged.
    if (position > m_moviePosition) {
        m_moviePosition = position;
        m_movieAdvanced = now;
    }
    const bool stuck = now - m_movieAdvanced > kMovieStill_ms;
    // Example: a 30-second movie started at 0 is overdue after 35000 ms. An unknown length (0) is
    // never overdue.
    const bool overdue = m_movieLength_ms > 0 && now - m_movieStart > m_movieLength_ms + kMovieStill_ms;
    if (!stuck && !overdue)
        return;
    // The slot and item are read before StopLive, which tells the session the live slot is gone.
    const int slot = m_session.LiveSlot();
    const int item = m_session.Runner().Current().Item;
    StopLive();
    // Stuck without ever getting past position 0 means it never played, so it fails. Otherwise it
    // played and is counted as ended.
    if (stuck && m_moviePosition <= 0) {
        WinLog(ItemName(item) + " is left out: the movie does not play here");
        m_session.Runner().Failed(slot, now);
    } else {
        WinLog(ItemName(item) + " stopped: its end was not reported");
        m_session.Runner().Ended(slot, now);
    }
    Update();
}

void TWinShow::StopLive()
{
    // The watch timer goes first so it cannot fire for a movie already stopped.
    if (!m_windows.empty())
        KillTimer(m_windows.front(), kMovieTimer);
    if (m_movie)
        m_movie->Stop();
    m_session.LiveStopped();
}

void TWinShow::StartMusic(int piece)
{
    const auto& music = m_inputs.Project.MusicList;
    // Without sound, pieces are skipped silently and the session is not told.
    if (piece < 0 || static_cast<std::size_t>(piece) >= music.size() || !m_musicDevice || !m_sound)
        return;
    const TPlayerItem& item = music[static_cast<std::size_t>(piece)];
    std::string error;
    if (!m_musicDevice->PlayMusic(item, PlaceOfItem(m_inputs, item), error)) {
        WinLog("music " + std::to_string(piece + 1) + " (" + item.Caption + ") is left out: " + error);
        m_session.Music().Failed(m_clock());
        return;
    }
    WinLog("music " + std::to_string(piece + 1) + " (" + item.Caption + ") plays");
}

void TWinShow::OnMediaNotify(WPARAM code, LPARAM device)
{
    // Only success and failure count; other notify codes, such as those from stopping a device,
    // are ignored.
    if (!m_session.Started() || (code != MCI_NOTIFY_SUCCESSFUL && code != MCI_NOTIFY_FAILURE))
        return;
    const std::int64_t now = m_clock();
    // Owns ignores notices from devices this player has already closed or replaced.
    if (m_musicDevice && m_musicDevice->Owns(device)) {
        // The device is closed before the session chooses the next piece.
        m_musicDevice->Stop();
        if (code == MCI_NOTIFY_SUCCESSFUL) {
            m_session.Music().Ended(now);
        } else {
            WinLog("music " + std::to_string(m_session.Music().Playing() + 1) + " cannot be played");
            m_session.Music().Failed(now);
        }
    }
    Update();
}

void TWinShow::OnMovieEvents()
{
    if (!m_movie || !m_session.Started())
        return;
    const TMoviePlayer::TEvent event = m_movie->TakeEvents();
    // Events that arrive when no movie slot is live are taken and discarded.
    if (event == TMoviePlayer::TEvent::None || m_session.LiveSlot() < 0)
        return;
    const int slot = m_session.LiveSlot();
    const int item = m_session.Runner().Current().Item;
    StopLive();
    if (event == TMoviePlayer::TEvent::Ended) {
        m_session.Runner().Ended(slot, m_clock());
    } else {
        WinLog(ItemName(item) + " is left out: the movie cannot be played");
        m_session.Runner().Failed(slot, m_clock());
    }
    Update();
}

void TWinShow::Repaint()
{
    for (HWND window : m_windows) {
        // No erase, since Paint covers the whole client area. UpdateWindow paints at once rather
        // than when the queue is idle.
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
    }
}

void TWinShow::Paint(HWND window)
{
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    const auto at = std::find(m_windows.begin(), m_windows.end(), window);
    // A window's place in m_windows is its screen index, matching the order of sizes given to
    // Start.
    const std::size_t screen = static_cast<std::size_t>(at - m_windows.begin());
    RECT client{};
    GetClientRect(window, &client);
    if (screen < m_session.ScreenCount()) {
        const TImage& frame = m_session.Screen(screen).Output();
        BITMAPINFO info = TopDownBitmapInfo(frame.Width, frame.Height);
        // A frame the size of the client area is copied 1:1. Otherwise the window was resized and
        // the show has not restarted yet.
        if (frame.Width == client.right && frame.Height == client.bottom) {
            SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(frame.Width), static_cast<DWORD>(frame.Height), 0, 0, 0,
                              static_cast<UINT>(frame.Height), frame.Pixels.data(), &info, DIB_RGB_COLORS);
        } else {
            // A window being resized shows the last frame scaled until the show starts anew.
            SetStretchBltMode(dc, HALFTONE);
            StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, frame.Width, frame.Height, frame.Pixels.data(),
                          &info, DIB_RGB_COLORS, SRCCOPY);
        }
        if (m_session.Empty()) {
            const std::wstring text = Wide(EmptyMessage());
            LOGFONTW font{};
            // A negative height asks for that character height: client height / 30, at least 10.
            // Example: 600 gives 20.
            font.lfHeight = -std::max<LONG>(10, client.bottom / 30);
            font.lfQuality = ANTIALIASED_QUALITY;
            wcscpy(font.lfFaceName, L"Tahoma");
            const HFONT handle = CreateFontIndirectW(&font);
            const HGDIOBJ old = SelectObject(dc, handle);
            SetBkMode(dc, TRANSPARENT);
            RECT box = client;
            // Drawn once in black one pixel down and right, then in white, so the text reads on
            // any background.
            OffsetRect(&box, 1, 1);
            SetTextColor(dc, RGB(0, 0, 0));
            DrawTextW(dc, text.c_str(), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            SetTextColor(dc, RGB(255, 255, 255));
            DrawTextW(dc, text.c_str(), -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            SelectObject(dc, old);
            DeleteObject(handle);
        }
    } else {
        // Windows beyond the session's screens are filled black.
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    EndPaint(window, &paint);
}

void TWinShow::End()
{
    // Later calls do nothing, so the quit message is posted only once.
    if (m_ended)
        return;
    m_ended = true;
    Stop();
    PostQuitMessage(0);
}

void TWinShow::RestartAtWindowSize()
{
    if (m_windows.empty())
        return;
    RECT client{};
    GetClientRect(m_windows.front(), &client);
    // A zero size, as when minimised, does not restart the show.
    if (client.right <= 0 || client.bottom <= 0)
        return;
    // Restarts only when the size differs from the session's first screen, since starting again
    // resets the show.
    if (m_session.ScreenCount() > 0 && m_session.Screen(0).Width() == client.right &&
        m_session.Screen(0).Height() == client.bottom)
        return;
    Start({{static_cast<int>(client.right), static_cast<int>(client.bottom)}});
}

LRESULT CALLBACK TWinShow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Creation messages before WM_NCCREATE find no show pointer and go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TWinShow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->Handle(window, message, wParam, lParam);
}

LRESULT TWinShow::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool fullScreen = m_place == TWinShowPlace::FullScreen;
    const TPlayerProject& p = m_inputs.Project;
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased so the class's black brush never flashes between
        // frames.
        return 1;
    case kPreparedMessage: {
        // Takes ownership of the worker's result so it is deleted after being handed to the
        // session.
        std::unique_ptr<TResult> result(reinterpret_cast<TResult*>(lParam));
        TakePrepared(result->Generation, std::move(result->Prepared));
        Update();
        return 0;
    }
    case MM_MCINOTIFY:
        OnMediaNotify(wParam, lParam);
        return 0;
    case kMovieMessage:
        OnMovieEvents();
        return 0;
    case WM_SETCURSOR:
        if (fullScreen) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (fullScreen) {
            // Bit 30 is the previous key state; autorepeat neither restarts the Escape hold nor
            // ends the show.
            const bool repeat = (lParam & (1 << 30)) != 0;
            // Escape starts the hold timer whether or not key presses may end the show; releasing
            // it cancels the timer.
            if (wParam == VK_ESCAPE && !repeat)
                SetTimer(window, kEscapeTimer, kEscapeHold_ms, nullptr);
            if (!p.DisableKeyPress && !repeat)
                End();
            return 0;
        }
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (wParam == VK_ESCAPE)
            KillTimer(window, kEscapeTimer);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (fullScreen && !p.DisableMouse)
            End();
        // Mouse clicks are swallowed in every place, not only full screen.
        return 0;
    case WM_MOUSEMOVE:
        if (fullScreen) {
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(window, &at);
            // The first move is only recorded, because windows receive a move message where the
            // cursor already rests.
            if (!m_hasMouseOrigin) {
                // The first position is where the mouse rests when the show begins.
                m_hasMouseOrigin = true;
                m_mouseOrigin = at;
            } else if (!p.DisableMouse &&
                       std::abs(at.x - m_mouseOrigin.x) + std::abs(at.y - m_mouseOrigin.y) > kMoveTolerance) {
                End();
            }
            return 0;
        }
        break;
    case WM_TIMER:
        if (wParam == kEscapeTimer) {
            KillTimer(window, kEscapeTimer);
            End();
        } else if (wParam == kResizeTimer) {
            KillTimer(window, kResizeTimer);
            RestartAtWindowSize();
        } else if (wParam == kMovieTimer) {
            WatchMovie();
        } else if (wParam == kParentTimer && !IsWindow(GetParent(window))) {
            End();
        }
        return 0;
    case WM_SIZE:
        // Each resize restarts the 250 ms timer, so the show restarts once the size has settled.
        if (m_place == TWinShowPlace::Window && !m_windows.empty() && window == m_windows.front())
            SetTimer(window, kResizeTimer, 250, nullptr);
        return 0;
    case WM_CLOSE:
        End();
        return 0;
    case WM_DESTROY:
        // The preview's window closes its children; any of ours gone ends the show.
        if (!m_ended) {
            // Destruction ends the loop without Stop; Run stops the show when it sees WM_QUIT.
            m_ended = true;
            PostQuitMessage(0);
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int TWinShow::Run()
{
    // Asks for 1 ms timer resolution so the waits below wake close to the session's times;
    // released again at quit.
    timeBeginPeriod(1);
    MSG msg{};
    for (;;) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                timeEndPeriod(1);
                Stop();
                // The worker is joined before pending results are drained, so none can be posted
                // after the drain.
                StopWorker();
                // Results the worker posted before it stopped.
                while (PeekMessageW(&msg, nullptr, kPreparedMessage, kPreparedMessage, PM_REMOVE))
                    delete reinterpret_cast<TResult*>(msg.lParam);
                return 0;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        const std::int64_t wake = NextWake();
        const std::int64_t now = m_clock();
        // A wake that is already due is handled at once, and messages are checked again before
        // waiting.
        if (wake != kNever && wake <= now) {
            Update();
            continue;
        }
        // The wait is capped at one hour, which also keeps it within DWORD.
        const DWORD wait = wake == kNever ? INFINITE : static_cast<DWORD>(std::min<std::int64_t>(wake - now, 3600000));
        // MWMO_INPUTAVAILABLE also wakes for input already in the queue but not yet removed.
        MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}
