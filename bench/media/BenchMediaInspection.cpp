// Inspection time per file, as the add commands spend it: pictures (JPEG) and movies.
//
//   tavolin-bench-media [benchmark flags] --pictures DIR --movies DIR
//
// Every regular file of each folder is inspected in turn, one file per iteration, so the
// reported time is the time per file. bench_inspect.sh makes the folders and compares the
// figures with identify and ffprobe on the same files.
#include "media/MediaInspection.h"

#include <QDir>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

QStringList FilesIn(const QString& folder)
{
    QStringList files;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
        files << info.absoluteFilePath();
    return files;
}

void InspectEach(benchmark::State& state, const QStringList& files, TListTarget target)
{
    TInspectOptions options;
    options.MoviesPlayable = options.RealPlayable = options.MidiPlayable = true;
    qsizetype next = 0;
    int accepted = 0;
    for (auto _ : state) {
        const TInspection inspection = InspectFile(files.at(next), target, options);
        accepted += inspection.Outcome == TInspectOutcome::Accepted;
        benchmark::DoNotOptimize(inspection.Record.Width);
        next = (next + 1) % files.size();
    }
    if (accepted != state.iterations())
        state.SkipWithError("some files were not accepted");
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    QString pictures, movies;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--pictures") == 0)
            pictures = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--movies") == 0)
            movies = QString::fromLocal8Bit(argv[++i]);
    }
    QGuiApplication app(argc, argv);
    static QStringList pictureFiles, movieFiles;
    pictureFiles = FilesIn(pictures);
    movieFiles = FilesIn(movies);
    if (pictureFiles.isEmpty() && movieFiles.isEmpty()) {
        std::fprintf(stderr, "usage: tavolin-bench-media [benchmark flags] --pictures DIR --movies DIR\n");
        return 2;
    }
    if (!pictureFiles.isEmpty())
        benchmark::RegisterBenchmark("InspectPicture", [](benchmark::State& state) {
            InspectEach(state, pictureFiles, TListTarget::Media);
        })->Unit(benchmark::kMicrosecond);
    if (!movieFiles.isEmpty())
        benchmark::RegisterBenchmark("InspectMovie", [](benchmark::State& state) {
            InspectEach(state, movieFiles, TListTarget::Media);
        })->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
