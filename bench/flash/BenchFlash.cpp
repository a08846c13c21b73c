// Figures of the Flash module, printed as a table:
//   - time from a load to the first frame on the screen: cold (first view of the process,
//     engine not started), a new view while the engine runs, the same view again (warm);
//   - CPU (share of one core, this process and the engine's helper processes together) and
//     memory (proportional set size, same processes) while a 1080p animation plays, against
//     the engine showing nothing in the same run.
//
//   tavolin-bench-flash [--seconds N] [--module PATH] [MOVIE.swf]
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise. The movie defaults to
// tests/fixtures/flash/moving-1080p.swf.

#include "platform/TFlashModule.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// One snapshot summed over the counted processes. Cpu_s is cumulative since each process started,
// so only the difference between two snapshots gives usage over a span.
struct TUsage {
    double Cpu_s = 0;   // user + system time of every process counted
    double Pss_mb = 0;  // proportional set size
    int Processes = 0;
};

// This process and every process below it (the engine's helpers).
std::vector<int> OurProcesses()
{
    // The list starts with this process; descendants are added below.
    std::vector<int> all{int(getpid())};
    bool grew = true;
    // Non-numeric entries under /proc are skipped by the toInt check.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    std::vector<std::pair<int, int>> parents;
    for (const QString& entry : entries) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The command name sits in parentheses and can itself contain spaces or ')', so the last
        // ')' is used. Skipping ") " leaves the state at index 0 and the parent pid at index 1.
        const qsizetype close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() > 2)
            parents.emplace_back(pid, fields[1].toInt());
    }
    // A pass adds only processes whose parent is already listed. It repeats until a pass adds
    // nothing, so a grandchild met before its parent is picked up on a later pass. Example: own
    // pid 100, helper 200 (parent 100), its child 150 (parent 200). If 150 is met first, the first
    // pass adds only 200, the second adds 150, and the third adds nothing and ends the loop.
    while (grew) {
        grew = false;
        for (const auto& [pid, parent] : parents) {
            if (std::find(all.begin(), all.end(), parent) != all.end() &&
                std::find(all.begin(), all.end(), pid) == all.end()) {
                all.push_back(pid);
                grew = true;
            }
        }
    }
    return all;
}

TUsage Usage()
{
    TUsage usage;
    // utime and stime in /proc stat are counted in clock ticks; dividing by this rate gives
    // seconds.
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (int pid : OurProcesses()) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // Index 0 here is stat field 3, so indices 11 and 12 are fields 14 and 15. The size check
        // makes sure both are present.
        if (fields.size() < 15)
            continue;
        usage.Cpu_s += (fields[11].toDouble() + fields[12].toDouble()) / tick;  // utime, stime
        QFile smaps(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (smaps.open(QIODevice::ReadOnly)) {
            // The Pss line is in kB, so dividing by 1024 gives MB. A process whose smaps_rollup
            // cannot be read still adds its CPU time and counts as a process.
            for (const QByteArray& line : smaps.readAll().split('\n')) {
                if (line.startsWith("Pss:"))
                    usage.Pss_mb += line.mid(4).trimmed().split(' ').first().toDouble() / 1024.0;
            }
        }
        ++usage.Processes;
    }
    return usage;
}

// Load through load(), wait for the first frame; milliseconds, or -1 on failure.
double TimeToFirstFrame(TFlashPlayer& player, const std::function<void()>& load)
{
    // The spies exist before load() runs, so a signal emitted during the load itself is still
    // caught.
    QSignalSpy shown(&player, &TFlashPlayer::Shown);
    QSignalSpy failed(&player, &TFlashPlayer::Failed);
    QElapsedTimer clock;
    clock.start();
    load();
    // Events keep running while it waits for up to 180 s. A timeout only prints a message and the
    // code falls through.
    if (!QTest::qWaitFor([&] { return !shown.isEmpty() || !failed.isEmpty(); }, 180000))
        fprintf(stderr, "no first frame within 180 s\n");
    if (!failed.isEmpty())
        fprintf(stderr, "failed: %s\n", qPrintable(failed.first().first().toString()));
    // The result is -1 whenever Shown never arrived, whether the load failed or timed out.
    return shown.isEmpty() ? -1 : double(clock.nsecsElapsed()) / 1e6;
}

struct TSpan {
    double Cpu_percent = 0;
    double Pss_mb = 0;
    int Processes = 0;
};

// Example: 3 s of CPU over a 10 s span gives 30 %. Several busy processes can push this past 100.
// PSS is the mean of samples taken about every 500 ms, while QTest::qWait keeps events, and so
// playback, running.
TSpan Measure(int seconds)
{
    const TUsage before = Usage();
    QElapsedTimer clock;
    clock.start();
    double pss = 0;
    int samples = 0;
    while (clock.elapsed() < seconds * 1000) {
        QTest::qWait(500);
        pss += Usage().Pss_mb;
        ++samples;
    }
    const TUsage after = Usage();
    TSpan span;
    span.Cpu_percent = 100.0 * (after.Cpu_s - before.Cpu_s) / (double(clock.elapsed()) / 1000.0);
    // samples is zero only when seconds is not positive; main keeps seconds at 1 or more.
    span.Pss_mb = samples ? pss / samples : after.Pss_mb;
    span.Processes = after.Processes;
    return span;
}

}  // namespace

int main(int argc, char** argv)
{
    // An explicitly set value, even an empty one, is left as it is.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    int seconds = 10;
    QString module = QStringLiteral(TAVOLIN_FLASH_MODULE);
    QString movie = QStringLiteral(TAVOLIN_FIXTURES "/flash/moving-1080p.swf");
    const QString still = QStringLiteral(TAVOLIN_FIXTURES "/flash/still.swf");
    // --seconds and --module take the next argument as their value. Any other argument, including
    // a flag with no value after it, becomes the movie, and the last such argument wins.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--seconds") && i + 1 < args.size())
            seconds = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--module") && i + 1 < args.size())
            module = args[++i];
        else
            movie = args[i];
    }

    // Taken before the module loads; its PSS is printed at the end as the program's baseline.
    const TUsage start = Usage();
    QElapsedTimer clock;
    clock.start();
    QString error;
    if (!TFlashModule::LoadFrom(module, &error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double moduleLoad_ms = double(clock.nsecsElapsed()) / 1e6;

    QWidget host;
    host.resize(1920, 1080);
    host.show();
    std::unique_ptr<TFlashPlayer> player = TFlashModule::CreatePlayer(&host, &error);
    if (!player) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    player->Widget()->setGeometry(0, 0, 1920, 1080);
    player->Widget()->show();
    // This is the first load of the process, so it includes starting the engine.
    const double cold_ms = TimeToFirstFrame(*player, [&] { player->LoadFile(movie); });

    std::vector<double> warm;
    // Loading still.swf in between means each movie load replaces a different movie in the same
    // view. After sorting, warm[1] is the median of the three.
    for (int i = 0; i < 3; ++i) {
        TimeToFirstFrame(*player, [&] { player->LoadFile(still); });
        warm.push_back(TimeToFirstFrame(*player, [&] { player->LoadFile(movie); }));
    }
    std::sort(warm.begin(), warm.end());

    // A second view in the running engine, readied while the first shows its item.
    std::unique_ptr<TFlashPlayer> second = TFlashModule::CreatePlayer(&host, &error);
    second->Widget()->setGeometry(0, 0, 1920, 1080);
    second->Prepare();
    // The 15 s wait lets second's preparation run while player still shows the movie, before the
    // views are swapped.
    QTest::qWait(15000);
    second->Widget()->show();
    player->Widget()->hide();
    const double prepared_ms = TimeToFirstFrame(*second, [&] { second->LoadFile(movie); });
    // third skips Prepare, so its figure is a plain new view while the engine is running.
    std::unique_ptr<TFlashPlayer> third = TFlashModule::CreatePlayer(&host, &error);
    third->Widget()->setGeometry(0, 0, 1920, 1080);
    third->Widget()->show();
    second->Widget()->hide();
    const double newView_ms = TimeToFirstFrame(*third, [&] { third->LoadFile(movie); });
    // Only player remains after this, so the spans below measure a single view.
    second.reset();
    third.reset();
    player->Widget()->show();

    // The same engine showing nothing, then playing the movie.
    player->Clear();
    // The 2 s pause keeps the work of clearing out of the idle span.
    QTest::qWait(2000);
    const TSpan idle = Measure(seconds);
    TimeToFirstFrame(*player, [&] { player->LoadFile(movie); });
    // Frames are grabbed before and after the playing span; a difference shows that the animation
    // advanced.
    const QImage a = player->Widget()->grab().toImage();
    const TSpan playing = Measure(seconds);
    const QImage b = player->Widget()->grab().toImage();

    printf("Flash module figures (%s, %s, %d s spans)\n", qPrintable(QFileInfo(movie).fileName()),
           qPrintable(QGuiApplication::platformName()), seconds);
    printf("  module load (libraries mapped)          %8.1f ms\n", moduleLoad_ms);
    printf("  first frame, cold (engine not started)   %8.1f ms\n", cold_ms);
    // A failed warm load gives -1, so the ratio is printed as 0 rather than a negative number.
    printf("  first frame, same view again (median)    %8.1f ms   cold/warm %.1fx\n", warm[1],
           warm[1] > 0 ? cold_ms / warm[1] : 0.0);
    printf("  first frame, new view, engine running    %8.1f ms\n", newView_ms);
    printf("  first frame, new view after Prepare()    %8.1f ms\n", prepared_ms);
    printf("  engine idle: CPU %6.1f %% of a core, PSS %7.1f MB in %d processes\n", idle.Cpu_percent, idle.Pss_mb,
           idle.Processes);
    printf("  playing:     CPU %6.1f %% of a core, PSS %7.1f MB in %d processes\n", playing.Cpu_percent, playing.Pss_mb,
           playing.Processes);
    // Both ratios fall back to 0 when the idle figure is zero.
    printf("  playing/idle: CPU %.1fx, memory %.2fx; program before the module: PSS %.1f MB\n",
           idle.Cpu_percent > 0 ? playing.Cpu_percent / idle.Cpu_percent : 0.0,
           idle.Pss_mb > 0 ? playing.Pss_mb / idle.Pss_mb : 0.0, start.Pss_mb);
    printf("  frames changed while playing: %s\n", a != b ? "yes" : "no");
    return 0;
}
