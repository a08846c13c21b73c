// The renderer's core on plain frames: only the core's own header, no Qt in this program.

#include "effects/TransitionCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Fill of every fresh TPicture; a pixel still holding it was never written by the renderer.
constexpr std::uint32_t Sentinel = 0xFF13F713u;

// A picture in a buffer of its own, rows one after another.
struct TPicture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;

    TPicture(int width, int height, std::uint32_t fill = Sentinel)
        : Width(width)
        , Height(height)
        , Pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill)
    {}
    std::uint32_t& At(int x, int y) { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
    std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
    // A view is a pointer, a width, a height and the distance in pixels from one row to the next;
    // a whole picture's rows lie Width apart.
    TFrameView View() { return {Pixels.data(), Width, Height, Width}; }
    TConstFrameView ConstView() const { return {Pixels.data(), Width, Height, Width}; }
    // The w x h part whose top-left pixel is (x, y).
    TFrameView Part(int x, int y, int w, int h) { return {&At(x, y), w, h, Width}; }
    // Uses pointer arithmetic because the const At returns a copy whose address cannot be taken.
    TConstFrameView ConstPart(int x, int y, int w, int h) const
    {
        return {Pixels.data() + static_cast<std::size_t>(y) * Width + x, w, h, Width};
    }
    // Compares the size and every pixel, which lets a test check that a buffer was left untouched.
    bool operator==(const TPicture&) const = default;
};

// Every pixel different from its neighbours and from the other picture's.
TPicture Pattern(int width, int height, std::uint32_t salt)
{
    // Every Sentinel pixel is overwritten with alpha 0xFF and 24 bits mixed from x, y and salt.
    TPicture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.At(x, y) = 0xFF000000u |
                ((static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                  salt * 83492791u) &
                 0x00FFFFFFu);
    return p;
}

// Draws one frame of a whole picture with seed 11 into a Sentinel-filled target; a refusal is
// recorded as a failure, but the target is still returned.
TPicture Render(int effect, const TPicture& from, const TPicture& to, int step, int steps)
{
    TPicture out(from.Width, from.Height);
    EXPECT_TRUE(RenderTransitionFrame(effect, from.ConstView(), to.ConstView(), step, steps, 11, out.View()))
        << "effect " << effect << " step " << step;
    return out;
}

TEST(TransitionCore, FirstFrameIsTheOldPictureAndLastTheNew)
{
    const TPicture a = Pattern(37, 23, 1);
    const TPicture b = Pattern(37, 23, 2);
    // For each listed effect, step 0 reproduces a and step 9 of 9 reproduces b, while step 4 must
    // differ from both.
    for (int effect : TransitionEffects()) {
        EXPECT_EQ(Render(effect, a, b, 0, 9), a) << effect;
        EXPECT_EQ(Render(effect, a, b, 9, 9), b) << effect;
        const TPicture half = Render(effect, a, b, 4, 9);
        EXPECT_NE(half, a) << effect;
        EXPECT_NE(half, b) << effect;
    }
}

TEST(TransitionCore, DrawsExactlyTheListedEffects)
{
    const TPicture a = Pattern(8, 6, 1);
    const TPicture b = Pattern(8, 6, 2);
    int drawn = 0;
    // Each number from -3 to 300 must be drawn exactly when IsValidEffect accepts it, and 123 of
    // them are.
    for (int effect = -3; effect <= 300; ++effect) {
        TPicture out(8, 6);
        const bool ok = RenderTransitionFrame(effect, a.ConstView(), b.ConstView(), 1, 2, 0, out.View());
        EXPECT_EQ(ok, IsValidEffect(effect)) << effect;
        drawn += ok;
    }
    EXPECT_EQ(drawn, 123);
}

TEST(TransitionCore, RefusesBadArgumentsAndLeavesTheTargetAlone)
{
    TPicture a = Pattern(12, 10, 1);
    TPicture b = Pattern(12, 10, 2);
    TPicture out(12, 10);
    TPicture wide(30, 10);
    TPicture tall = Pattern(12, 20, 5);  // holds an old picture and a target that overlap
    const TConstFrameView from = a.ConstView(), to = b.ConstView();
    const TFrameView target = out.View();
    struct Case {
        const char* Why;
        int Effect, Step, Steps;
        TConstFrameView From, To;
        TFrameView Out;
    };
    // Effect 120 is unlisted, and a stride of 11 under a width of 12 makes rows overlap. In the
    // last case the old picture is rows 0 to 9 of tall and the target is rows 5 to 14, so they
    // share rows 5 to 9.
    const Case cases[] = {
        {"unknown effect", 120, 1, 4, from, to, target},
        {"step after the end", 5, 5, 4, from, to, target},
        {"negative step", 5, -1, 4, from, to, target},
        {"no steps", 5, 0, 0, from, to, target},
        {"no pixels to read", 5, 1, 4, {nullptr, 12, 10, 12}, to, target},
        {"no pixels to write", 5, 1, 4, from, to, {nullptr, 12, 10, 12}},
        {"no width",
         5,
         1,
         4,
         {a.Pixels.data(), 0, 10, 12},
         {b.Pixels.data(), 0, 10, 12},
         {out.Pixels.data(), 0, 10, 12}},
        {"no height",
         5,
         1,
         4,
         {a.Pixels.data(), 12, 0, 12},
         {b.Pixels.data(), 12, 0, 12},
         {out.Pixels.data(), 12, 0, 12}},
        {"rows overlap", 5, 1, 4, {a.Pixels.data(), 12, 10, 11}, to, target},
        {"sizes differ", 5, 1, 4, from, {b.Pixels.data(), 11, 10, 12}, target},
        {"target of another size", 5, 1, 4, from, to, wide.View()},
        {"target is the old picture", 5, 1, 4, from, to, a.View()},
        {"target shares rows with the old picture", 5, 1, 4, tall.ConstPart(0, 0, 12, 10), to, tall.Part(0, 5, 12, 10)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(RenderTransitionFrame(c.Effect, c.From, c.To, c.Step, c.Steps, 0, c.Out)) << c.Why;
        // Each refusal must leave every buffer as it was made: out and wide all Sentinel, and the
        // patterns unchanged.
        EXPECT_EQ(out, TPicture(12, 10)) << c.Why;
        EXPECT_EQ(wide, TPicture(30, 10)) << c.Why;
        EXPECT_EQ(a, Pattern(12, 10, 1)) << c.Why;
        EXPECT_EQ(b, Pattern(12, 10, 2)) << c.Why;
        EXPECT_EQ(tall, Pattern(12, 20, 5)) << c.Why;
    }
}

// Frames that are parts of larger buffers (rows further apart than their width) give the
// same pixels as whole pictures, and nothing outside the target part is written.
TEST(TransitionCore, WorksOnPartsOfLargerBuffers)
{
    // The pictures sit at (5, 3) in a buffer 54 wide and at (2, 1) in one 50 wide, and the target
    // at (7, 2) in one 61 wide, so every view's stride exceeds its width of 41.
    const int w = 41, h = 27, left = 5, top = 3;
    const TPicture a = Pattern(w, h, 1);
    const TPicture b = Pattern(w, h, 2);
    TPicture bigA(w + 13, h + 7), bigB(w + 9, h + 5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bigA.At(x + left, y + top) = a.At(x, y);
            bigB.At(x + 2, y + 1) = b.At(x, y);
        }
    for (int effect : TransitionEffects()) {
        for (int step : {0, 3, 7, 10}) {
            TPicture bigOut(w + 20, h + 4);
            ASSERT_TRUE(RenderTransitionFrame(effect, bigA.ConstPart(left, top, w, h), bigB.ConstPart(2, 1, w, h), step,
                                              10, 11, bigOut.Part(7, 2, w, h)));
            const TPicture expected = Render(effect, a, b, step, 10);
            for (int y = 0; y < bigOut.Height; ++y)
                for (int x = 0; x < bigOut.Width; ++x) {
                    // Inside the target part, pixels must match the whole-picture render;
                    // everything outside must still be Sentinel.
                    const bool inside = x >= 7 && x < 7 + w && y >= 2 && y < 2 + h;
                    ASSERT_EQ(bigOut.At(x, y), inside ? expected.At(x - 7, y - 2) : Sentinel)
                        << "effect " << effect << " step " << step << " at " << x << "," << y;
                }
        }
    }
}

// Frames stored bottom-up (a negative stride from the top row) draw the same picture.
TEST(TransitionCore, WorksOnFramesStoredBottomUp)
{
    const int w = 30, h = 20;
    const TPicture a = Pattern(w, h, 3);
    const TPicture b = Pattern(w, h, 4);
    TPicture flippedA(w, h), flippedB(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            flippedA.At(x, h - 1 - y) = a.At(x, y);
            flippedB.At(x, h - 1 - y) = b.At(x, y);
        }
    for (int effect : {5, 22, 58, 84, 99, 108, 118, 125, 127}) {
        TPicture out(w, h);
        // Picture row y is stored in buffer row h - 1 - y; each view starts at buffer row h - 1
        // with stride -w, so view row y again lands on buffer row h - 1 - y.
        ASSERT_TRUE(RenderTransitionFrame(effect, {&flippedA.At(0, h - 1), w, h, -w},
                                          {&flippedB.At(0, h - 1), w, h, -w}, 6, 16, 11,
                                          {&out.At(0, h - 1), w, h, -w}));
        const TPicture expected = Render(effect, a, b, 6, 16);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(out.At(x, h - 1 - y), expected.At(x, y)) << effect << " at " << x << "," << y;
    }
}

TEST(TransitionCore, TimingKeepsTheDelayAndStepsInRange)
{
    struct Case {
        int Delay_ms, Steps;
        TTransitionTiming Expected;
    };
    // Results are {steps, delay}: the delay is clamped to 1..1000 ms and the steps to at least 1
    // with no upper bound. For example, -7 ms and 0 steps give {1, 1}, and 1001 ms gives 1000. The
    // first case thus shows DefaultTransitionSteps is 32.
    const Case cases[] = {
        {40, DefaultTransitionSteps, {32, 40}},
        {1, 8, {8, 1}},
        {1000, 1, {1, 1000}},
        {0, 32, {32, 1}},
        {-7, 0, {1, 1}},
        {1001, -3, {1, 1000}},
        {2147483647, 2147483647, {2147483647, 1000}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransitionTiming(c.Delay_ms, c.Steps), c.Expected) << c.Delay_ms << " ms, " << c.Steps << " steps";
    // The one-argument form takes DefaultTransitionSteps.
    EXPECT_EQ(TransitionTiming(40), (TTransitionTiming{DefaultTransitionSteps, 40}));
}

TEST(TransitionCore, PlacementRectangles)
{
    struct Case {
        int PictureW, PictureH, TargetW, TargetH;
        TPlacement Placement;
        TPictureRect Expected;
    };
    // Results are {x, y, w, h}. Centre keeps the picture's size and halves the leftover space
    // rounding down, even when it is negative: (153 - 40) / 2 = 56.5 gives 56, and (10 - 21) / 2 =
    // -5.5 gives -6. Fit keeps the aspect ratio: 10 x 100 on 100 x 100 is too tall at full width,
    // so it stays 10 x 100 at x = 45, and 200 x 50 becomes 100 x 25 at y = 37.
    const Case cases[] = {
        // Centred at its own size; a larger picture reaches out on every side.
        {40, 30, 153, 113, TPlacement::Centre, {56, 41, 40, 30}},
        {20, 20, 10, 10, TPlacement::Centre, {-5, -5, 20, 20}},
        {21, 11, 10, 10, TPlacement::Centre, {-6, -1, 21, 11}},
        // Scaled to the target width, then to the target height when too tall.
        {40, 30, 153, 113, TPlacement::Fit, {1, 0, 150, 113}},
        {10, 100, 100, 100, TPlacement::Fit, {45, 0, 10, 100}},
        {200, 50, 100, 100, TPlacement::Fit, {0, 37, 100, 25}},
        // 3 x 3 / 2 = 4.5 rounds away from zero to 5.
        {2, 3, 3, 10, TPlacement::Fit, {0, 2, 3, 5}},
        {100, 100, 100, 100, TPlacement::Fit, {0, 0, 100, 100}},
        {40, 30, 153, 113, TPlacement::Stretch, {0, 0, 153, 113}},
        // Nothing to place, or nowhere to place it.
        {0, 30, 153, 113, TPlacement::Fit, {0, 0, 0, 0}},
        {40, 30, 0, 113, TPlacement::Stretch, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlacementRect(c.PictureW, c.PictureH, c.TargetW, c.TargetH, c.Placement), c.Expected)
            << c.PictureW << "x" << c.PictureH << " on " << c.TargetW << "x" << c.TargetH << " placement "
            << static_cast<int>(c.Placement);
}

}  // namespace
