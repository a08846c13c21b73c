// Adding pictures to the media list through the editor's own add command: the inspection
// worker, the progress window and the hand-over of each record, offscreen. Prints figures
// for bench_media_add.sh, which sets them against identify on the same files:
//
//   tavolin-bench-media-add FOLDER
//
// Lines printed (times in microseconds):
//   files N
//   add_us_per_file X        whole add command divided by the number of files
//   longest_gap_us X         longest stretch the window's thread went without a 5 ms tick
//   repaints_per_s X         progress window repaints per second during the add
//   cancel_us X              from closing the progress window to the worker's end message
//   cancel_command_us X      from closing it to the end of the command (which then
//                            previews the first picture)

#include "controls/TTeListBoxFile.h"
#include "editor/TDialogHooks.h"
#include "editor/TFormMain.h"
#include "editor/TFormProgress.h"
#include "model/TScreenSaverFile.h"
#include "system/UnitGlobe.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace {

// Counts paints of a widget.
class TPaintCounter : public QObject {
public:
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Count;
        return false;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tavolin"));
    QApplication::setApplicationName(QStringLiteral("Tavolin"));
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: tavolin-bench-media-add FOLDER\n";
        return 2;
    }
    QStringList files;
    const QDir folder(args[1]);
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
        files << folder.filePath(name);

    OpenRegistryKey()->setValue(QStringLiteral("ShowTips"), 0);
    QTemporaryDir appDir;
    TScreenSaverFile defaults;
    defaults.Title = QStringLiteral("Bench");
    if (!defaults.SaveAs(appDir.filePath(QStringLiteral("default.dfp"))))
        return 1;
    DialogHooks().MessageBox = [](const QString&, quint32) { return 1; };

    TFormMain window;
    window.FormCreate(appDir.path() + QLatin1Char('/'), {});
    window.show();

    // The window's thread ticks every 5 ms; the longest stretch between ticks is how long
    // the user would wait for the window to answer.
    QElapsedTimer clock;
    qint64 lastTick = 0, longestGap = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed() / 1000;
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });

    TPaintCounter paints;
    qint64 cancelAt = -1, stoppedAt = -1;
    bool cancelRun = false;
    DialogHooks().ProgressWindow = [&](TFormProgress& progress) {
        progress.Label1->installEventFilter(&paints);
        QObject::connect(&progress, &TFormProgress::StepReceived, &progress, [&](int index) {
            if (cancelRun && index == int(files.size()) / 2 && cancelAt < 0) {
                cancelAt = clock.nsecsElapsed() / 1000;
                progress.reject();
            }
        });
        QObject::connect(&progress, &TFormProgress::StateReceived, &progress, [&] {
            if (cancelRun)
                stoppedAt = clock.nsecsElapsed() / 1000;
        });
    };

    clock.start();
    ticker.start();
    const qint64 start = clock.nsecsElapsed() / 1000;
    lastTick = start;
    window.AddFiles(files, window.ListBoxMedia);
    const qint64 added_us = clock.nsecsElapsed() / 1000 - start;
    ticker.stop();
    const int added = window.ListBoxMedia->count();

    window.ActionMediaRemoveAll->trigger();
    cancelRun = true;
    window.AddFiles(files, window.ListBoxMedia);
    const qint64 cancelCommand_us = cancelAt < 0 ? -1 : clock.nsecsElapsed() / 1000 - cancelAt;
    const qint64 cancel_us = cancelAt < 0 || stoppedAt < 0 ? -1 : stoppedAt - cancelAt;

    QTextStream out(stdout);
    out << "files " << files.size() << '\n';
    out << "added " << added << '\n';
    out << "add_us_per_file " << (files.isEmpty() ? 0.0 : double(added_us) / double(files.size())) << '\n';
    out << "longest_gap_us " << longestGap << '\n';
    out << "repaints_per_s " << (added_us > 0 ? paints.Count * 1e6 / double(added_us) : 0.0) << '\n';
    out << "cancel_us " << cancel_us << '\n';
    out << "cancel_command_us " << cancelCommand_us << '\n';
    window.close();
    return 0;
}
