/*
 * Checks the transition renderer against every effect number it reports, using gtest parameterised
 * tests named from the effect table's captions. Each frame is rendered into a target prefilled
 * with a sentinel colour, so any pixel the renderer leaves unwritten shows up in the result. The
 * per-effect tests cover the end frames, steady growth of the new picture over solid colours, seed
 * determinism and a mixed halfway frame. The plain tests cover pairwise distinctness of effects,
 * the set of valid numbers, refusal of bad arguments, allocation of the target and the three
 * placements of PlacePicture.
 */
#include "effects/TransitionRenderer.h"

#include "TestPictures.h"
#include "effects/EffectNodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The two solid source colours and the prefill must all differ, so that counting one colour never
// counts another.
constexpr QRgb ColorA = 0xFF204080u;
constexpr QRgb ColorB = 0xFFE0C010u;
constexpr QRgb Sentinel = 0xFF13F713u;

// The effects that blend the two pictures instead of moving or uncovering them.
const std::set<int> BlendingEffects = {118};  // Flash
// The effects driven by the seed.
const std::set<int> RandomEffects = {65,  66,  76,  77,  67,  68,  79,  78,  100, 101, 102, 103,
                                     104, 105, 106, 107, 108, 109, 127, 123, 124, 125, 126};

// Compares raw row bytes, width times 4 per row, so both images must use 32-bit pixels; any
// padding after a row is ignored, and differing sizes are unequal at once.
bool SamePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), static_cast<std::size_t>(a.width()) * 4) != 0)
            return false;
    return true;
}

// Counts exact 32-bit values, alpha included, by reading each scan line as QRgb, so the image must
// be in a 32-bit format.
long CountColor(const QImage& image, QRgb color)
{
    long n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            n += row[x] == color;
    }
    return n;
}

// gtest accepts only letters, digits and underscores in a parameter name, so every other character
// of the group caption, node caption and number becomes an underscore; the number keeps two
// effects with equal captions apart.
std::string EffectName(int effect)
{
    const int row = EffectNodeRow(effect);
    std::string name =
        std::string(EffectGroupCaption(row)) + " " + EffectNodes[row].Caption + " (" + std::to_string(effect) + ")";
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

// The target already has the sources' size and format, and a refused call fails the test through
// EXPECT_TRUE.
QImage Render(int effect, const QImage& a, const QImage& b, int step, int steps, quint32 seed)
{
    QImage out(a.size(), a.format());
    out.fill(Sentinel);
    EXPECT_TRUE(RenderTransition(effect, a, b, step, steps, seed, out));
    return out;
}

class EveryEffect : public ::testing::TestWithParam<int> {};

TEST_P(EveryEffect, FirstFrameIsTheOldPictureAndLastTheNew)
{
    const int effect = GetParam();
    // One size has odd sides, so the end frames must be exact even when the area does not divide
    // evenly.
    for (const QSize size : {QSize(97, 61), QSize(160, 120)}) {
        const QImage a = DetailedPictureA(size.width(), size.height());
        const QImage b = DetailedPictureB(size.width(), size.height());
        // Step 0 of 16 must give the old picture exactly and step 16 of 16 the new one, so step
        // equal to steps is a valid final step.
        EXPECT_TRUE(SamePixels(Render(effect, a, b, 0, 16, 7), a)) << size.width();
        EXPECT_TRUE(SamePixels(Render(effect, a, b, 16, 16, 7), b)) << size.width();
    }
}

TEST_P(EveryEffect, NewColourOnlyGrowsAndEveryPixelIsDrawn)
{
    const int effect = GetParam();
    // A blending effect mixes the two colours, so its pixels may be neither ColorA nor ColorB; it
    // is only required to draw every pixel and to end fully as ColorB.
    const bool blends = BlendingEffects.count(effect) > 0;
    // Sizes down to 1 x 1 check that tiny targets are still covered completely.
    for (const QSize size : {QSize(153, 113), QSize(64, 200), QSize(3, 2), QSize(1, 1)}) {
        const QImage a = SolidPicture(size.width(), size.height(), ColorA);
        const QImage b = SolidPicture(size.width(), size.height(), ColorB);
        const int steps = 24;
        long previous = 0;
        for (int step = 0; step <= steps; ++step) {
            const QImage frame = Render(effect, a, b, step, steps, 99);
            const long count = CountColor(frame, ColorB);
            // Pixels that are neither solid colour; a pixel still holding Sentinel would also
            // count here.
            const long others = static_cast<long>(size.width()) * size.height() - count - CountColor(frame, ColorA);
            EXPECT_EQ(CountColor(frame, Sentinel), 0)
                << "step " << step << " size " << size.width() << "x" << size.height();
            if (!blends) {
                EXPECT_EQ(others, 0) << "step " << step;
                // Once a pixel takes the new colour the count may not fall, across the 25 frames
                // from step 0 to step 24.
                EXPECT_GE(count, previous) << "step " << step << " size " << size.width() << "x" << size.height();
            }
            previous = count;
        }
        // previous holds the step-24 count, so the last frame must be all ColorB: for 3 x 2 that
        // is 6 pixels.
        EXPECT_EQ(previous, static_cast<long>(size.width()) * size.height());
    }
}

TEST_P(EveryEffect, SameSeedGivesTheSameFrames)
{
    const int effect = GetParam();
    const QImage a = DetailedPictureA(120, 90);
    const QImage b = DetailedPictureB(120, 90);
    // Two renders with seed 1234 at steps 1, 4 and 7 of 10 must match pixel for pixel.
    for (int step = 1; step < 10; step += 3)
        EXPECT_TRUE(SamePixels(Render(effect, a, b, step, 10, 1234), Render(effect, a, b, step, 10, 1234))) << step;
    // Only effects in RandomEffects may change with the seed, and each of them must change between
    // seeds 1 and 2 at step 5.
    const bool differs = !SamePixels(Render(effect, a, b, 5, 10, 1), Render(effect, a, b, 5, 10, 2));
    EXPECT_EQ(differs, RandomEffects.count(effect) > 0);
}

TEST_P(EveryEffect, HalfwayFrameShowsBothPictures)
{
    const int effect = GetParam();
    const QImage a = DetailedPictureA(160, 120);
    const QImage b = DetailedPictureB(160, 120);
    // Step 8 of 16 must show neither source alone.
    const QImage half = Render(effect, a, b, 8, 16, 5);
    EXPECT_FALSE(SamePixels(half, a));
    EXPECT_FALSE(SamePixels(half, b));
}

// Runs the four per-effect tests once for each number TransitionEffects returns.
INSTANTIATE_TEST_SUITE_P(Transition, EveryEffect, ::testing::ValuesIn(TransitionEffects()),
                         [](const ::testing::TestParamInfo<int>& info) { return EffectName(info.param); });

}  // namespace

TEST(Transition, HalfwayFramesOfAnyTwoEffectsDiffer)
{
    for (int pair = 0; pair < 2; ++pair) {
        // The second pair swaps the pictures and uses an odd size.
        const QImage a = pair == 0 ? DetailedPictureA(160, 120) : DetailedPictureB(153, 113);
        const QImage b = pair == 0 ? DetailedPictureB(160, 120) : DetailedPictureA(153, 113);
        std::vector<QImage> frames;
        for (int effect : TransitionEffects())
            frames.push_back(Render(effect, a, b, 16, 32, 3));
        const long pixels = static_cast<long>(a.width()) * a.height();
        const auto& effects = TransitionEffects();
        // Every pair of effects must differ in more than a fiftieth of the pixels: above 384 of
        // 19200 at 160 x 120, above 345 of 17289 at 153 x 113.
        for (std::size_t i = 0; i < frames.size(); ++i) {
            for (std::size_t j = i + 1; j < frames.size(); ++j) {
                long different = 0;
                for (int y = 0; y < a.height(); ++y) {
                    const auto* ri = reinterpret_cast<const QRgb*>(frames[i].constScanLine(y));
                    const auto* rj = reinterpret_cast<const QRgb*>(frames[j].constScanLine(y));
                    for (int x = 0; x < a.width(); ++x)
                        different += ri[x] != rj[x];
                }
                // Not a stray line: a visible part of the frame.
                EXPECT_GT(different, pixels / 50) << effects[i] << " vs " << effects[j];
            }
        }
    }
}

TEST(Transition, EffectNumbersMatchTheTable)
{
    // The table holds 123 effects, the first 1 and the last 126; 119 to 122 are gaps among valid
    // numbers, while 128 and 255 lie beyond them.
    EXPECT_EQ(TransitionEffects().size(), 123u);
    EXPECT_EQ(TransitionEffects().front(), 1);
    EXPECT_EQ(TransitionEffects().back(), 126);
    for (int bad : {-1, 0, 119, 120, 121, 122, 128, 255})
        EXPECT_FALSE(IsValidEffect(bad)) << bad;
    for (int good : {1, 57, 118, 123, 127})
        EXPECT_TRUE(IsValidEffect(good)) << good;
}

TEST(Transition, RefusesBadArgumentsAndLeavesTheTargetAlone)
{
    const QImage a = DetailedPictureA(40, 30);
    const QImage b = DetailedPictureB(40, 30);
    struct Case {
        const char* Why;
        int Effect, Step, Steps;
        QImage From, To;
    };
    // Step 5 of 4 is refused, while 4 of 4 would be the last frame.
    const Case cases[] = {
        {"unknown effect", 120, 1, 4, a, b},
        {"step after the end", 5, 5, 4, a, b},
        {"negative step", 5, -1, 4, a, b},
        {"no steps", 5, 0, 0, a, b},
        {"sizes differ", 5, 1, 4, a, DetailedPictureB(41, 30)},
        {"formats differ", 5, 1, 4, a, b.convertToFormat(QImage::Format_ARGB32_Premultiplied)},
        {"not 32-bit", 5, 1, 4, a.convertToFormat(QImage::Format_RGB888), b.convertToFormat(QImage::Format_RGB888)},
        {"null picture", 5, 1, 4, QImage(), QImage()},
    };
    for (const Case& c : cases) {
        // The 7 x 7 target differs in size from the sources, so a refused call must neither resize
        // nor draw into it: all 49 pixels stay Sentinel.
        QImage out = SolidPicture(7, 7, Sentinel);
        EXPECT_FALSE(RenderTransition(c.Effect, c.From, c.To, c.Step, c.Steps, 0, out)) << c.Why;
        EXPECT_EQ(out.size(), QSize(7, 7)) << c.Why;
        EXPECT_EQ(CountColor(out, Sentinel), 49) << c.Why;
    }
}

TEST(Transition, AllocatesTheTargetAndKeepsPremultipliedPictures)
{
    const QImage a = DetailedPictureA(50, 40).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = DetailedPictureB(50, 40).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A null target is allocated by the renderer with the sources' size and format.
    QImage out;
    ASSERT_TRUE(RenderTransition(84, a, b, 3, 6, 0, out));
    EXPECT_EQ(out.size(), a.size());
    EXPECT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
    // The sources are untouched (no shared buffer written through).
    EXPECT_TRUE(SamePixels(a, DetailedPictureA(50, 40).convertToFormat(QImage::Format_ARGB32_Premultiplied)));
}

TEST(PlacePicture, CentresFitsAndStretches)
{
    const QImage red = SolidPicture(40, 30, qRgb(255, 0, 0));
    const QSize target(153, 113);
    struct Case {
        TPlacement Placement;
        QRect Covered;
    };
    // Centre puts the 40 x 30 picture unscaled at ((153-40)/2, (113-30)/2) = (56, 41); Fit scales
    // by the smaller ratio, 113/30, to 150 x 113 and centres it one column in; Stretch covers the
    // whole target.
    const Case cases[] = {
        {TPlacement::Centre, QRect(56, 41, 40, 30)},
        {TPlacement::Fit, QRect(1, 0, 150, 113)},
        {TPlacement::Stretch, QRect(0, 0, 153, 113)},
    };
    for (const Case& c : cases) {
        const QImage placed = PlacePicture(red, target, c.Placement, qRgb(0, 0, 255));
        ASSERT_EQ(placed.size(), target);
        // Every placement gives an RGB32 picture, whatever the source format.
        EXPECT_EQ(placed.format(), QImage::Format_RGB32);
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x)
                ASSERT_EQ(placed.pixel(x, y), c.Covered.contains(x, y) ? qRgb(255, 0, 0) : qRgb(0, 0, 255))
                    << x << "," << y << " placement " << static_cast<int>(c.Placement);
    }
    // With no picture and no fill colour given, all 25 pixels come out opaque black.
    EXPECT_EQ(CountColor(PlacePicture(QImage(), QSize(5, 5), TPlacement::Fit), 0xFF000000u), 25);
    // A larger picture is cropped around its centre.
    const QImage big = DetailedPictureA(20, 20);
    // Centre on a smaller target keeps the middle: (20-10)/2 = 5, so the corner shows the source's
    // pixel (5, 5).
    EXPECT_EQ(PlacePicture(big, QSize(10, 10), TPlacement::Centre).pixel(0, 0), big.pixel(5, 5));
}
