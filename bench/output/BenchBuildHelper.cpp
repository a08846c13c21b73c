// Helper of bench_build.sh:
//   tavolin-bench-build project OUT.ssp MOVIE MUSIC   writes a project of one movie and one music file
//   tavolin-bench-build jpeg PICTURE RUNS             best time of AppendImageAsJpeg over RUNS runs

#include "model/TScreenSaverFile.h"
#include "output/MediaAppend.h"
#include "system/UnitGlobe.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryFile>

#include <chrono>
#include <cstdio>

namespace {

int WriteProject(const QString& out, const QString& movie, const QString& music)
{
    TScreenSaverFile project;
    project.Title = QStringLiteral("Bench");
    // Adds one record to the given list and fills it from the file at path.
    auto add = [](TItemList& list, const QString& path, quint8 kind) {
        TItemRecord& item = list.Add();
        item.Caption = QFileInfo(path).fileName();
        item.FileName = path;
        item.FileExt = ExtractFileExt(path);
        item.Kind = kind;
        // The size is capped at 2147483647, the largest qint32, so a larger file is stored as the
        // cap instead of wrapping. Example: a 3,000,000,000-byte file is stored as 2147483647.
        item.Size = static_cast<qint32>(std::min<qint64>(QFileInfo(path).size(), 2147483647));
    };
    add(project.MediaList(), movie, KindMovie);
    add(project.MusicList(), music, KindAudio);
    return project.SaveAs(out) ? 0 : 1;
}

int TimeJpeg(const QString& picture, int runs)
{
    // best keeps the shortest run, starting from a value larger than any real time.
    double best = 1e9;
    qint32 size = -1;
    for (int i = 0; i < runs; ++i) {
        // A new temporary file each run, so every append starts from an empty file.
        QTemporaryFile out;
        if (!out.open())
            return 1;
        const auto t0 = std::chrono::steady_clock::now();
        size = AppendImageAsJpeg(out, picture);
        // Flushing inside the timed span counts the buffered bytes reaching the file.
        out.flush();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    // Only the last run's size is checked. When runs is 0 or less the loop never runs, size stays
    // -1, and the exit code is 1.
    if (size < 0)
        return 1;
    // Prints the best time in seconds, then the size returned by AppendImageAsJpeg.
    std::printf("%.4f %d\n", best, size);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    // The argument counts include the program name, so "project" needs 5 entries and "jpeg" needs
    // 4.
    if (args.size() == 5 && args[1] == QLatin1String("project"))
        return WriteProject(args[2], args[3], args[4]);
    if (args.size() == 4 && args[1] == QLatin1String("jpeg"))
        return TimeJpeg(args[2], args[3].toInt());
    std::fprintf(stderr, "usage: tavolin-bench-build project OUT.ssp MOVIE MUSIC | jpeg PICTURE RUNS\n");
    return 2;
}
