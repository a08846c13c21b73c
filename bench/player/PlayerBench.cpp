// The player's hot paths: preparing a 12-megapixel JPEG for a 1920x1080 screen (against
// libjpeg-turbo decoding the same file at half scale, what djpeg -scale 1/2 does), and the
// frame path of a transition (renderer, hand-over to a window's surface) at 1920x1080 and
// 3840x2160 on one core.

#include "BenchPictures.h"

#include "PlayerModes.h"
#include "TQtPictureDecoder.h"

#include "player/Composer.h"
#include "player/TScreenFrames.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <jpeglib.h>

namespace {

const std::vector<unsigned char>& Jpeg12MP()
{
    static const std::vector<unsigned char> bytes = [] {
        const QString path = qEnvironmentVariable("TAVOLIN_BENCH_JPEG");
        QTemporaryDir dir;
        const QString file = path.isEmpty() ? dir.filePath(QStringLiteral("photo.jpg")) : path;
        if (path.isEmpty())
            WritePhotoLikeJpeg(file, 4000, 3000);
        std::ifstream in(file.toStdString(), std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

// What djpeg -scale 1/2 does with the file, in memory: decode at half scale to RGB.
void BM_LibjpegHalfScale(benchmark::State& state)
{
    const auto& bytes = Jpeg12MP();
    std::vector<unsigned char> row;
    for (auto _ : state) {
        jpeg_decompress_struct info{};
        jpeg_error_mgr err{};
        info.err = jpeg_std_error(&err);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&info, TRUE);
        info.scale_num = 1;
        info.scale_denom = 2;
        jpeg_start_decompress(&info);
        row.resize(static_cast<std::size_t>(info.output_width) * info.output_components);
        JSAMPROW rows[1] = {row.data()};
        while (info.output_scanline < info.output_height)
            jpeg_read_scanlines(&info, rows, 1);
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(row.data());
    }
}
BENCHMARK(BM_LibjpegHalfScale)->Unit(benchmark::kMillisecond)->UseRealTime();

// The player's preparation of the same file: decode (reduced scale), fit, compose.
void BM_PrepareJpegFor1080p(benchmark::State& state)
{
    const auto& bytes = Jpeg12MP();
    TQtPictureDecoder decoder;
    const player::TImage background(1920, 1080);
    for (auto _ : state) {
        player::TImage picture;
        std::string error;
        if (!decoder.Decode(bytes, 1920, 1080, picture, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const player::TPicturePlan plan = player::PlanPicture(4000, 3000, 1920, 1080, {}, 0);
        player::TImage still = player::ComposeStill(background, &picture, plan, 0, std::string(), nullptr);
        benchmark::DoNotOptimize(still.Pixels.data());
    }
}
BENCHMARK(BM_PrepareJpegFor1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two halves of the preparation: decoding at the reduced scale, and fitting the
// decoded picture into a screen-sized frame.
void BM_DecodeJpegForScreen(benchmark::State& state)
{
    const auto& bytes = Jpeg12MP();
    for (auto _ : state) {
        player::TImage picture;
        std::string error;
        DecodeJpeg(bytes.data(), bytes.size(), 1920, 1080, picture, error);
        benchmark::DoNotOptimize(picture.Pixels.data());
    }
}
BENCHMARK(BM_DecodeJpegForScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FitIntoScreen(benchmark::State& state)
{
    player::TImage picture;
    std::string error;
    DecodeJpeg(Jpeg12MP().data(), Jpeg12MP().size(), 1920, 1080, picture, error);
    player::TImage frame(1920, 1080);
    const player::TPicturePlan plan = player::PlanPicture(4000, 3000, 1920, 1080, {}, 0);
    for (auto _ : state) {
        player::ScaleInto(picture.View(), frame.Edit(), plan.Rects[0]);
        benchmark::DoNotOptimize(frame.Pixels.data());
    }
}
BENCHMARK(BM_FitIntoScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame of a transition as the show makes it: the renderer's step into the frame on
// show, then the frame drawn onto a window surface of the same size.
void BM_FramePath(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    const int effect = TransitionEffects()[static_cast<std::size_t>(state.range(2))];
    player::TScreenFrames screen(w, h);
    player::TImage from(w, h), to(w, h);
    const QImage a = PhotoLikePicture(w, h, 1), b = PhotoLikePicture(w, h, 2);
    for (int y = 0; y < h; ++y) {
        std::memcpy(from.Pixels.data() + std::size_t(y) * w, a.constScanLine(y), std::size_t(w) * 4);
        std::memcpy(to.Pixels.data() + std::size_t(y) * w, b.constScanLine(y), std::size_t(w) * 4);
    }
    screen.SetBackground(from);
    screen.AddSlot(0, to);
    QImage surface(w, h, QImage::Format_RGB32);
    player::TShowView view;
    view.Phase = player::TShowPhase::Transition;
    view.Slot.Id = 0;
    view.Slot.Effect = effect;
    view.Slot.Seed = 7;
    view.Steps = 32;
    // One frame before timing, so that the first touch of the frame buffers' pages is not
    // counted as a frame's work (at 3840x2160 it costs more than many frames).
    view.Step = 1;
    screen.Present(view);
    {
        QPainter painter(&surface);
        painter.fillRect(surface.rect(), Qt::black);
    }
    int step = 2;
    for (auto _ : state) {
        view.Step = step;
        step = step % 31 + 1;
        screen.Present(view);
        const player::TImage& out = screen.Output();
        const QImage frame(reinterpret_cast<const uchar*>(out.Pixels.data()), w, h, qsizetype(w) * 4,
                           QImage::Format_RGB32);
        QPainter painter(&surface);
        painter.drawImage(0, 0, frame);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FramePath)
    ->ArgsProduct({{1920}, {1080}, {0, 4, 40, 80, 120}})
    ->Args({3840, 2160, 0})
    ->Args({3840, 2160, 40})
    ->Args({3840, 2160, 120})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    KeepFrameMemory();  // as the player program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // --write-jpeg PATH [WxH]: writes the test photograph for the comparison scripts.
    if (argc >= 3 && std::string(argv[1]) == "--write-jpeg") {
        int w = 4000, h = 3000;
        if (argc >= 4)
            std::sscanf(argv[3], "%dx%d", &w, &h);
        return WritePhotoLikeJpeg(QString::fromLocal8Bit(argv[2]), w, h) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
