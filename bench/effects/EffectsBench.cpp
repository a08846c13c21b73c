// Frames per second of every transition effect at 1920x1080 and 3840x2160 on one thread,
// next to the time of one full-frame memcpy of the same size (the floor no effect can beat).

#include "effects/EffectNodes.h"
#include "effects/TransitionRenderer.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const QSize Sizes[] = {QSize(1920, 1080), QSize(3840, 2160)};
constexpr int Steps = 32;

QImage Picture(const QSize& size, int variant)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] =
                variant == 0 ? qRgb(x & 255, y & 255, (x ^ y) & 255) : qRgb((x * y) & 255, 255 - (y & 255), x & 255);
    }
    return image;
}

void RenderEffect(benchmark::State& state, int effect, QSize size)
{
    const QImage a = Picture(size, 0);
    const QImage b = Picture(size, 1);
    QImage out(size, QImage::Format_RGB32);
    out.fill(0u);  // first touch of the pages outside the timing
    RenderTransition(effect, a, b, Steps / 2, Steps, 42, out);
    int step = 1;
    for (auto _ : state) {
        RenderTransition(effect, a, b, step, Steps, 42, out);
        benchmark::DoNotOptimize(out.constBits());
        benchmark::ClobberMemory();
        step = step % (Steps - 1) + 1;  // the frames between the first and the last
    }
    state.SetItemsProcessed(state.iterations());
}

void CopyFrame(benchmark::State& state, QSize size)
{
    const QImage a = Picture(size, 0);
    QImage out(size, QImage::Format_RGB32);
    const std::size_t bytes = static_cast<std::size_t>(a.sizeInBytes());
    std::memcpy(out.bits(), a.constBits(), bytes);  // first touch outside the timing
    for (auto _ : state) {
        std::memcpy(out.bits(), a.constBits(), bytes);
        benchmark::DoNotOptimize(out.constBits());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

}  // namespace

int main(int argc, char** argv)
{
    for (const QSize& size : Sizes) {
        const std::string suffix = "/" + std::to_string(size.width()) + "x" + std::to_string(size.height());
        benchmark::RegisterBenchmark(("memcpy" + suffix).c_str(), CopyFrame, size)->Unit(benchmark::kMillisecond);
        for (int row = 0; row < EffectNodeCount; ++row) {
            const int effect = EffectNodes[row].Effect;
            if (effect < 0)
                continue;
            const std::string name = "effect/" + std::to_string(effect) + suffix;
            benchmark::RegisterBenchmark(name.c_str(), RenderEffect, effect, size)->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
