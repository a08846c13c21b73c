// Opening and saving a project of 10,000 media items whose files all exist, against the
// floor of only stat-ing the same 10,000 files (the reader must check each one).
#include "model/TScreenSaverFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/stat.h>

namespace {

// Sets both the number of items written and the count BM_Open expects to read back.
constexpr int kItems = 10000;

// Names are zero-padded to five digits; for example, i = 42 gives picture-00042.jpg. Each file
// holds one byte, and r.Size matches it.
struct Fixture {
    Fixture()
    {
        TScreenSaverFile p;
        p.Title = "Bench";
        for (int i = 0; i < kItems; ++i) {
            const QString path = dir.filePath(QStringLiteral("picture-%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write("x");
            // Paths are stored already encoded, so BM_StatOnly does no string conversion inside
            // its timed loop.
            paths.push_back(QFile::encodeName(path).toStdString());
            TItemRecord& r = p.MediaList().Add();
            r.Caption = QStringLiteral("picture-%1").arg(i);
            r.FileName = path;
            r.FileExt = QStringLiteral(".jpg");
            r.Kind = 1;
            r.Size = 1;
            r.Width = 640;
            r.Height = 480;
        }
        project = dir.filePath("bench.ssp");
        p.SaveAs(project);
    }
    // Members are built before the constructor body runs, so dir already exists where it is used
    // above.
    QTemporaryDir dir;
    QString project;
    std::vector<std::string> paths;
};

Fixture& Shared()
{
    // Built on first use, before any timed loop, and shared by all three benchmarks.
    static Fixture fixture;
    return fixture;
}

void BM_StatOnly(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        int found = 0;
        for (const std::string& path : f.paths) {
            struct stat st {};
            found += ::stat(path.c_str(), &st) == 0;
        }
        // Passing the count through DoNotOptimize keeps the stat calls from being removed.
        benchmark::DoNotOptimize(found);
    }
}

void BM_Open(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        TScreenSaverFile p;
        if (!p.Open(f.project, true) || p.MediaList().Count() != kItems)
            state.SkipWithError("open failed");
    }
}

void BM_Save(benchmark::State& state)
{
    Fixture& f = Shared();
    TScreenSaverFile p;
    // The project is opened once, outside the timing; each iteration saves the same project again.
    p.Open(f.project, true);
    for (auto _ : state) {
        if (!p.Save())
            state.SkipWithError("save failed");
    }
}

BENCHMARK(BM_StatOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
