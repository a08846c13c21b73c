// Times a real show on one 1920x1080 screen (offscreen, steady clock, items prepared on
// the worker): the longest gap between two frames of a transition while the next
// 12-megapixel JPEG is being prepared, against the step delay; and the processor time a
// still picture costs while it stays on screen.
//
//   tavolin_player_timing [seconds-of-transitions] [seconds-of-still]

#include "BenchPictures.h"

#include "PlayerModes.h"
#include "TShowController.h"

#include "model/TScreenSaverFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

namespace {

double ProcessCpu_s()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// An unpacked screen saver of count 12-megapixel photographs in folder.
QString MakeShow(const QTemporaryDir& folder, int count, int interval_s, int delay_ms)
{
    TScreenSaverFile project;
    project.Title = QStringLiteral("Timing");
    project.ImageInterval = interval_s;
    project.EffectDelay = delay_ms;
    const qint32 effects[] = {TransitionEffects()[0], TransitionEffects()[40], TransitionEffects()[80]};
    project.SetEffects(effects, 3);
    for (int i = 0; i < count; ++i) {
        const QString path = folder.filePath(QStringLiteral("photo%1.jpg").arg(i));
        if (!WritePhotoLikeJpeg(path, 4000, 3000, static_cast<std::uint32_t>(i + 1)))
            return QString();
        TItemRecord& item = project.MediaList().Add();
        item.Caption = QStringLiteral("Photo %1").arg(i + 1);
        item.FileName = path;
        item.FileExt = QStringLiteral(".jpg");
        item.Kind = KindImage;
        item.Offset = OffsetLocalFile;
        item.Width = 4000;
        item.Height = 3000;
    }
    project.CaptionLocation = 6;
    if (!project.SaveAs(folder.filePath(QStringLiteral("Timing.ssp"))))
        return QString();
    QFile scr(folder.filePath(QStringLiteral("Timing.scr")));
    scr.open(QIODevice::WriteOnly);
    scr.write("program");
    return scr.fileName();
}

}  // namespace

int main(int argc, char** argv)
{
    KeepFrameMemory();  // as the player program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int transitions_s = argc > 1 ? std::atoi(argv[1]) : 12;
    const int still_s = argc > 2 ? std::atoi(argv[2]) : 10;
    QTemporaryDir folder;
    const int delay_ms = 40;
    const QString program = MakeShow(folder, 3, 1, delay_ms);
    player::TShowInputs inputs;
    std::string error;
    if (program.isEmpty() || !player::LocateShowInputs(program.toStdString(), inputs, error)) {
        std::fprintf(stderr, "cannot make the show: %s\n", error.c_str());
        return 1;
    }

    // Transitions while the next photograph is prepared.
    {
        TSteadyClock clock;
        TShowController show(inputs, player::TViewerSettings(), 1, clock, TPrepareMode::Worker);
        std::int64_t last = -1;
        int lastSlot = -1;
        std::int64_t worst = 0;
        long frames = 0;
        QObject::connect(&show, &TShowController::FramesChanged, [&] {
            const player::TShowView& view = show.LastView();
            const std::int64_t now = clock.Now_ms();
            if (view.Phase == player::TShowPhase::Transition && view.Slot.Id == lastSlot && last >= 0) {
                worst = std::max(worst, now - last);
                ++frames;
            }
            if (view.Phase == player::TShowPhase::Transition)
                lastSlot = view.Slot.Id;
            last = now;
        });
        show.Start({{1920, 1080}});
        QTimer::singleShot(transitions_s * 1000, &app, &QCoreApplication::quit);
        QCoreApplication::exec();
        std::printf("transition frames measured: %ld, step delay %d ms, longest gap %lld ms (%.2f x the delay)\n",
                    frames, delay_ms, static_cast<long long>(worst), double(worst) / delay_ms);
    }

    // One picture that stays: the processor time of the process while it is on screen.
    {
        QTemporaryDir stillFolder;
        const QString still = MakeShow(stillFolder, 1, 3600, delay_ms);
        player::TShowInputs stillInputs;
        player::LocateShowInputs(still.toStdString(), stillInputs, error);
        TSteadyClock clock;
        TShowController show(stillInputs, player::TViewerSettings(), 1, clock, TPrepareMode::Worker);
        show.Start({{1920, 1080}});
        // Let the first transition end, then measure.
        QTimer::singleShot(3000, &app, &QCoreApplication::quit);
        QCoreApplication::exec();
        const double cpu0 = ProcessCpu_s();
        QElapsedTimer wall;
        wall.start();
        QTimer::singleShot(still_s * 1000, &app, &QCoreApplication::quit);
        QCoreApplication::exec();
        const double cpu = ProcessCpu_s() - cpu0;
        std::printf("still picture: %.4f s of processor time in %.1f s (%.3f %% of a core)\n", cpu,
                    wall.elapsed() / 1000.0, 100.0 * cpu / (wall.elapsed() / 1000.0));
    }
    return 0;
}
