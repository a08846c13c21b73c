// Opening a project of 2,000 media items in the editor window and switching its pages,
// offscreen, painting included.

#include "controls/TTavRadioButton.h"
#include "editor/TDialogHooks.h"
#include "editor/TFormMain.h"
#include "model/TScreenSaverFile.h"
#include "system/UnitGlobe.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <memory>

namespace {

// One fixture shared by both benchmarks: a temporary folder holding default.dfp and big.ssp, and a
// main window opened on that folder. Members are destroyed in reverse order, so the window goes
// before the folder it reads from.
struct EditorBench {
    QTemporaryDir dir;
    QString project;
    std::unique_ptr<TFormMain> window;

    EditorBench()
    {
        // Clearing the stored settings first makes every run start from the same state.
        auto settings = OpenRegistryKey();
        settings->clear();
        settings->setValue(QStringLiteral("ShowTips"), 0);
        // The hook returns 1 at once for every message, so a message during setup or timing does
        // not wait for input.
        DialogHooks().MessageBox = [](const QString&, quint32) { return 1; };
        // default.dfp goes into the same folder that FormCreate receives below.
        TScreenSaverFile defaults;
        defaults.SaveAs(dir.filePath(QStringLiteral("default.dfp")));

        TScreenSaverFile big;
        big.Title = QStringLiteral("Big");
        // Every picture item names a file that exists on disk. The files are empty, so Size, Width
        // and Height are fixed figures, not values read from the files.
        for (int i = 0; i < 2000; ++i) {
            const QString file = dir.filePath(QStringLiteral("picture%1.jpg").arg(i));
            // The temporary QFile creates the empty file and closes it when the statement ends.
            QFile(file).open(QIODevice::WriteOnly);
            TItemRecord& item = big.MediaList().Add();
            item.Caption = QStringLiteral("picture%1").arg(i);
            item.FileName = file;
            item.FileExt = QStringLiteral(".jpg");
            item.Kind = 1;
            item.Size = 1500000;
            item.Width = 1024;
            item.Height = 768;
        }
        // Four clip items on top of the 2000 pictures give 2004 items, the figure reported in the
        // items counter.
        for (int i = 0; i < 4; ++i)
            big.MediaList().Add() = TItemRecord{QStringLiteral("clip"),
                                                QStringLiteral("http://example.com/c.swf"),
                                                QStringLiteral(".swf"),
                                                2,
                                                -5,
                                                0,
                                                400,
                                                300,
                                                0};
        project = dir.filePath(QStringLiteral("big.ssp"));
        big.SaveAs(project);

        window = std::make_unique<TFormMain>();
        // The folder path is passed with a trailing slash. Showing the window and processing
        // events lets the first layout and paint happen before any timing.
        window->FormCreate(dir.path() + QLatin1Char('/'), {});
        window->show();
        QApplication::processEvents();
    }
};

EditorBench& Bench()
{
    // Built on first call, which each benchmark makes before its timed loop, so the fixture is
    // never timed.
    static EditorBench bench;
    return bench;
}

void BM_OpenProject2000(benchmark::State& state)
{
    EditorBench& b = Bench();
    // The Media page is shown, so the rows are painted after opening.
    b.window->TavRadioButton1Click(b.window->TavRadioButton2);
    // Each iteration reopens the project, reselects the Media page, repaints synchronously and
    // drains the pending events, so painting is part of the measured time.
    for (auto _ : state) {
        b.window->OpenProjectFile(b.project);
        b.window->TavRadioButton1Click(b.window->TavRadioButton2);
        b.window->centralWidget()->repaint();
        QApplication::processEvents();
    }
    state.counters["items"] = 2004;
}
BENCHMARK(BM_OpenProject2000)->Unit(benchmark::kMillisecond);

void BM_SwitchPage(benchmark::State& state)
{
    EditorBench& b = Bench();
    // Opened once, outside the timing, so every page switch works on the 2004-item project.
    b.window->OpenProjectFile(b.project);
    TTavRadioButton* buttons[] = {b.window->TavRadioButton1, b.window->TavRadioButton2, b.window->TavRadioButton3,
                                  b.window->TavRadioButton4, b.window->TavRadioButton5};
    int next = 0;
    for (auto _ : state) {
        TTavRadioButton* button = buttons[next];
        // Cycles 0,1,2,3,4,0,…, so every five iterations visit each of the five pages once.
        next = (next + 1) % 5;
        button->SetFocuse(true);
        b.window->TavRadioButton1Click(button);
        b.window->centralWidget()->repaint();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_SwitchPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    // The environment must be set before QApplication is created. Config and data go under a
    // temporary home, and offscreen is used only when no platform was chosen.
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tavolin"));
    QApplication::setApplicationName(QStringLiteral("Tavolin"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The static fixture would otherwise be destroyed after main returns, when app no longer
    // exists; widgets must be deleted while the QApplication is alive.
    Bench().window.reset();
    return 0;
}
