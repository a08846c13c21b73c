/*
 * Runs the player in each of its launch modes. RunList prints the project's items and their
 * checked places. RunShow plays the show in a trial window or full screen on every screen, and
 * RunEmbedded draws into another program's X11 window or the root window. RunSettings opens the
 * settings dialog, and RunRender steps a driven clock to given times and writes PNG frames. Each
 * mode that plays builds a TShowController from the inputs, viewer settings and seed, hands it the
 * players from TEngines and redraws on FramesChanged; ProcessUptime_ms reports 0 until
 * StartProcessClock has been called.
 */
#include "PlayerModes.h"

#include "PlayerLog.h"
#include "TEngineMedia.h"
#include "TFlashLivePlayer.h"
#include "TSettingsDialog.h"
#include "TShowController.h"
#include "TShowWindow.h"
#include "TX11Output.h"
#include "ViewerSettings.h"

#include "platform/theme/TThemeEngine.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#include <sys/mman.h>
#endif
#include <sys/resource.h>

using namespace player;

namespace {

QString Native(const std::string& path)
{
    return QDir::toNativeSeparators(QString::fromStdString(path));
}

// The players of live items and music. $TAVOLIN_PLAYER_SILENT keeps the sound device
// closed (tests, machines without sound).
struct TEngines {
    static TPlaybackEngine::TAudioOutput Audio()
    {
        // Only presence is checked: any value, even an empty one, keeps both players silent.
        return qEnvironmentVariableIsSet("TAVOLIN_PLAYER_SILENT") ? TPlaybackEngine::TAudioOutput::Null
                                                                  : TPlaybackEngine::TAudioOutput::Device;
    }
    TEngineLivePlayer Movies{Audio()};
    TEngineMusicPlayer Music{Audio()};
    std::unique_ptr<TLivePlayer> Flash;
};

bool SaveScreenshot(QWidget& window, const QString& path)
{
    if (window.grab().save(path))
        return true;
    std::fprintf(stderr, "cannot save %s\n", qPrintable(path));
    return false;
}

QElapsedTimer& ProcessClock()
{
    static QElapsedTimer clock;
    return clock;
}

// With $TAVOLIN_PLAYER_TIMING set, says on stderr when the first item stands on screen.
void ReportFirstFrame(TShowController& show)
{
    if (!qEnvironmentVariableIsSet("TAVOLIN_PLAYER_TIMING"))
        return;
    // The flag is shared through a pointer so every copy of the connected lambda sees it; it
    // limits the report to the first frame past the starting phase.
    auto reported = std::make_shared<bool>(false);
    QObject::connect(&show, &TShowController::FramesChanged, &show, [&show, reported] {
        if (*reported || show.LastView().Phase == TShowPhase::Starting)
            return;
        *reported = true;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // User plus system time in milliseconds; the microseconds of both are summed before
        // dividing, so 0.6 s and 0.6 s make 1200 ms.
        const long long cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000LL +
            (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
        std::fprintf(stderr, "first frame after %lld ms (%lld ms of processor time)\n",
                     static_cast<long long>(ProcessUptime_ms()), cpu_ms);
    });
}

}  // namespace

void KeepFrameMemory()
{
#ifdef __GLIBC__
    // Frames and decoded pictures (up to 48 MB for a 12-megapixel photograph) come from
    // the heap and go back to it, never straight to the system.
    mallopt(M_MMAP_THRESHOLD, 128 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // One heap for all threads: the frames composed by the preparing threads come from the
    // same memory as the others.
    mallopt(M_ARENA_MAX, 1);
    // The heap the first frames go to is backed by huge pages where the system has them: a
    // full-screen frame then costs a few page faults instead of thousands.
    constexpr std::size_t kHuge = std::size_t(2) << 20;
    constexpr std::size_t kReserve = std::size_t(64) << 20;
    if (void* block = std::malloc(kReserve)) {
        // Rounds the start up and the end down to 2 MiB boundaries; a block at 0x1001000 gives
        // 0x1200000 to 0x5000000, 62 MiB of whole huge pages.
        const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(block) + kHuge - 1) & ~(kHuge - 1);
        const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + kReserve) & ~(kHuge - 1);
        if (end > begin)
            madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
        // The block is below the mmap threshold set above, so it comes from the heap. Being below
        // the trim threshold, it stays there after free, so the advised range serves later
        // allocations.
        std::free(block);
    }
#endif
}

void StartProcessClock()
{
    ProcessClock().start();
}

std::int64_t ProcessUptime_ms()
{
    return ProcessClock().isValid() ? ProcessClock().elapsed() : 0;
}

std::uint64_t ShowSeed(const TLaunch& launch)
{
    // A seed given at launch makes the show repeat. Otherwise the current time in milliseconds is
    // multiplied by a fixed constant and 1 is added, wrapping in 64 bits.
    if (launch.HasSeed)
        return launch.Seed;
    return static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch()) * 6364136223846793005ull + 1;
}

int RunList(const TShowInputs& inputs, const QString& programName)
{
    const TPlayerProject& p = inputs.Project;
    std::printf("project: %s\n", p.Title.c_str());
    std::printf("form: %s\n", OutputFormName(inputs.Form));
    std::printf("project file: %s\n", Native(inputs.ProjectPath).toUtf8().constData());
    if (!inputs.DataPath.empty())
        std::printf("data: %s (%lld bytes)\n", Native(inputs.DataPath).toUtf8().constData(),
                    static_cast<long long>(inputs.DataLimit));
    std::printf("items: %d media, %d music\n", static_cast<int>(p.MediaList.size()),
                static_cast<int>(p.MusicList.size()));
    int problems = 0;
    // Each place goes to stdout as a tab-separated line; any problem also goes to stderr and is
    // counted.
    for (const TPlaceReport& report : DescribePlaces(inputs)) {
        std::printf("%s\t%s\t%s\t%s\n", report.Role.c_str(), report.Kind.c_str(), report.Place.Where.c_str(),
                    report.Caption.c_str());
        if (!report.Place.Problem.empty()) {
            std::fprintf(stderr, "%s: %s: %s\n", qPrintable(programName), report.Role.c_str(),
                         report.Place.Problem.c_str());
            ++problems;
        }
    }
    std::fflush(stdout);
    // Exit status 1 when any item is inconsistent, 0 otherwise.
    if (problems > 0) {
        std::fprintf(stderr, "%s: %d inconsistent item(s)\n", qPrintable(programName), problems);
        return 1;
    }
    return 0;
}

int RunShow(const TShowInputs& inputs, const TLaunch& launch, const QString& screenshot)
{
    const TPlayerProject& p = inputs.Project;
    TSteadyClock clock;
    TEngines engines;
    TShowController show(inputs, LoadViewerSettings(p), ShowSeed(launch), clock, TPrepareMode::Worker);
    QuitOnTerminationSignals();
    ReportFirstFrame(show);

    // A window only tries a show out: nothing but closing it ends it.
    const bool inWindow = launch.Mode == TLaunchMode::Window;
    // In a window neither the mouse nor the keys end the show; full screen they do unless the
    // project disables them.
    const TEndRules rules{inWindow ? false : !p.DisableMouse};
    TKeyEnd keys(!inWindow && !p.DisableKeyPress);
    qApp->installEventFilter(&keys);
    QObject::connect(&keys, &TKeyEnd::EndRequested, qApp, &QCoreApplication::quit);
    std::vector<std::unique_ptr<TShowWindow>> windows;
    // A trial window uses only the primary screen; full screen opens one window per screen.
    const QList<QScreen*> screens =
        inWindow ? QList<QScreen*>{QGuiApplication::primaryScreen()} : QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        auto window = std::make_unique<TShowWindow>(
            [&show, i] { return i < show.ScreenCount() ? show.Frame(i) : QImage(); }, rules);
        window->setWindowTitle(QString::fromStdString(p.Title));
        QObject::connect(window.get(), &TShowWindow::EndRequested, qApp, &QCoreApplication::quit);
        windows.push_back(std::move(window));
    }
    // Flash animations and web pictures play in the first screen's window.
    auto flash = std::make_unique<TFlashLivePlayer>(
        windows[0].get(), p.FlashAllowMouse ? TFlashMouse::Allowed : TFlashMouse::Refused, p.AutoFlip);
    // The Flash player is prepared ahead only when a media item needs it: a Flash item or a web
    // image.
    if (std::any_of(p.MediaList.begin(), p.MediaList.end(), [](const player::TPlayerItem& item) {
            return item.Kind == player::KindFlash ||
                (item.Kind == player::KindImage && item.Offset == player::OffsetWebAddress);
        }))
        flash->Prepare();
    engines.Flash = std::move(flash);
    show.SetPlayers(&engines.Movies, engines.Flash.get(), &engines.Music);
    // Any new frame repaints every window.
    QObject::connect(&show, &TShowController::FramesChanged, [&windows] {
        for (auto& window : windows)
            window->update();
    });

    std::vector<TScreenSize> sizes;
    if (inWindow) {
        windows[0]->resize(800, 600);
        windows[0]->show();
        sizes.push_back({800, 600});
        // A resized window starts the show again at its new size, once the resizing rests.
        auto* restart = new QTimer(windows[0].get());
        restart->setSingleShot(true);
        // Single-shot and restarted on each resize, so the show restarts only once a resize has
        // been followed by 250 ms of rest.
        restart->setInterval(250);
        QObject::connect(restart, &QTimer::timeout, [&show, &windows] {
            const QSize size = windows[0]->size();
            show.Start({{size.width(), size.height()}});
        });
        QObject::connect(windows[0].get(), &TShowWindow::Resized, [restart, &show](QSize size) {
            // A resize to the size screen 0 already has does not restart the show; before the show
            // has any screen, every resize does.
            if (show.ScreenCount() == 0 || show.Screen(0).Width() != size.width() ||
                show.Screen(0).Height() != size.height())
                restart->start();
        });
    } else {
        // No pointer over the show, the Flash view included.
        QGuiApplication::setOverrideCursor(Qt::BlankCursor);
        for (int i = 0; i < screens.size(); ++i) {
            const QRect geometry = screens[i]->geometry();
            sizes.push_back({geometry.width(), geometry.height()});
            windows[static_cast<std::size_t>(i)]->setGeometry(geometry);
            windows[static_cast<std::size_t>(i)]->setCursor(Qt::BlankCursor);
            windows[static_cast<std::size_t>(i)]->showFullScreen();
        }
    }
    show.Start(sizes);

    if (!screenshot.isEmpty()) {
        // The picture of the window once the first item stands alone on it (or nothing
        // can be shown, or it takes too long).
        int result = 1;
        bool taken = false;
        // The taken flag lets only the first of the timers below save and quit; processEvents lets
        // the window paint the latest frame before it is grabbed.
        auto take = [&] {
            if (taken)
                return;
            taken = true;
            QCoreApplication::processEvents();
            result = SaveScreenshot(*windows[0], screenshot) ? 0 : 1;
            QCoreApplication::quit();
        };
        QObject::connect(&show, &TShowController::FramesChanged, [&] {
            if (show.LastView().Phase == TShowPhase::Showing || show.NothingToShow())
                QTimer::singleShot(50, take);
        });
        // Fallback after 10 s when the show never reaches its first item.
        QTimer::singleShot(10000, take);
        // Covers a show that reached that state during Start, before the connection above existed.
        if (show.LastView().Phase == TShowPhase::Showing || show.NothingToShow())
            QTimer::singleShot(50, take);
        QCoreApplication::exec();
        // exec returns after quit; the exit status is the screenshot's, not exec's.
        return result;
    }
    return QCoreApplication::exec();
}

int RunEmbedded(const TShowInputs& inputs, const TLaunch& launch)
{
    QuitOnTerminationSignals();
    TX11Output output;
    QString error;
    // Root mode draws on the root window, passed as id 0.
    const std::uint64_t window = launch.Mode == TLaunchMode::Root ? 0 : launch.WindowId;
    if (!output.Open(window, error)) {
        PlayerLog(error);
        return 1;
    }
    TSteadyClock clock;
    TEngines engines;
    engines.Flash = std::make_unique<TMissingLivePlayer>(
        QStringLiteral("Flash animations and web items are not shown in another program's window"));
    TShowController show(inputs, LoadViewerSettings(inputs.Project), ShowSeed(launch), clock, TPrepareMode::Worker);
    show.SetPlayers(&engines.Movies, engines.Flash.get(), &engines.Music);
    // Only screen 0 exists here; each new frame and each expose redraws the output.
    QObject::connect(&show, &TShowController::FramesChanged, [&] { output.Show(show.Frame(0)); });
    QObject::connect(&output, &TX11Output::Exposed, [&] {
        if (show.ScreenCount() > 0)
            output.Show(show.Frame(0));
    });
    // A zero-sized resize is ignored, so the show is never restarted at zero size.
    QObject::connect(&output, &TX11Output::Resized, [&](QSize size) {
        if (size.width() > 0 && size.height() > 0)
            show.Start({{size.width(), size.height()}});
    });
    const QSize size = output.Size();
    // At least 1 by 1 even when the window reports no size yet.
    show.Start({{std::max(1, size.width()), std::max(1, size.height())}});
    return QCoreApplication::exec();
}

int RunSettings(const TShowInputs& inputs, const TLaunch&, const QString& screenshot)
{
    TThemeEngine theme;
    const QString name = QString::fromStdString(inputs.Project.ThemeName);
    // An empty theme name, or one that fails to apply, falls back to the theme engine's current
    // theme.
    if (name.isEmpty() || !theme.ApplyTheme(name))
        theme.ApplyTheme(theme.CurrentTheme());
    TSettingsDialog dialog(inputs);
    if (!screenshot.isEmpty()) {
        dialog.show();
        QApplication::processEvents();
        int result = 1;
        // 200 ms after showing, the dialog is saved and rejected, which ends the exec below.
        QTimer::singleShot(200, [&] {
            result = SaveScreenshot(dialog, screenshot) ? 0 : 1;
            dialog.reject();
        });
        dialog.exec();
        return result;
    }
    dialog.exec();
    return 0;
}

int RunRender(const TShowInputs& inputs, const TLaunch& launch)
{
    const QString folder = QString::fromStdString(launch.RenderFolder);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create the folder %s\n", qPrintable(folder));
        return 1;
    }
    TDrivenClock clock;
    TLaunch seeded = launch;
    if (!seeded.HasSeed) {
        // Without a seed the frames are still the same from run to run.
        seeded.HasSeed = true;
        seeded.Seed = 1;
    }
    TShowController show(inputs, LoadViewerSettings(inputs.Project), ShowSeed(seeded), clock, TPrepareMode::Inline);
    show.Start({{launch.Width, launch.Height}});

    // The times in order; each frame keeps its place in the list for its name.
    for (const std::size_t index : RenderOrder(launch.Times_ms)) {
        // DriveClockTo gets the current time, the target and the show's next wake time; each step
        // it asks for sets the clock and updates the show.
        const std::int64_t at = launch.Times_ms[index];
        DriveClockTo(
            clock.Now_ms(), at, [&show] { return show.NextWake(); },
            [&](std::int64_t now) {
                clock.Set(now);
                show.Update();
            });
        const QString path =
            QDir(folder).filePath(QStringLiteral("frame-%1.png").arg(index + 1, 5, 10, QLatin1Char('0')));
        if (!show.Frame(0).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(QDir::toNativeSeparators(path)));
            return 1;
        }
        // Prints the path and the time in seconds, 1500 ms as 1.500.
        std::printf("%s\t%.3f\n", QDir::toNativeSeparators(path).toUtf8().constData(), at / 1000.0);
    }
    std::fflush(stdout);
    return 0;
}
