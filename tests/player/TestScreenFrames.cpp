// The frames of one screen through a show: the frame on show follows each view, a
// transition runs from whatever was on show when it began (the background, a still, or the
// background that was replaced while it ran), and a view that changes nothing is refused.

#include "player/TScreenFrames.h"

#include <gtest/gtest.h>

using namespace player;

namespace {

constexpr int W = 32, H = 24;

TImage Pattern(int seed)
{
    TImage image(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            image.Pixels[std::size_t(y) * W + std::size_t(x)] = 0xFF000000u |
                std::uint32_t((x * 7 + seed * 40) % 256) << 16 | std::uint32_t((y * 9 + seed) % 256) << 8 |
                std::uint32_t(seed * 60 % 256);
    return image;
}

TShowView View(TShowPhase phase, int slot = -1, int step = 0)
{
    TShowView view;
    view.Phase = phase;
    view.Slot.Id = slot;
    view.Slot.Effect = TransitionEffects()[17];
    view.Slot.Seed = 5;
    view.Step = step;
    view.Steps = 4;
    return view;
}

// The transition frame drawn on its own.
std::vector<std::uint32_t, TUncleared<std::uint32_t>> Step(const TImage& from, const TImage& to, int step)
{
    TImage out(W, H);
    EXPECT_TRUE(RenderTransitionFrame(TransitionEffects()[17], from.View(), to.View(), step, 4, 5, out.Edit()));
    return out.Pixels;
}

TEST(ScreenFrames, FrameOnShowFollowsTheViews)
{
    const TImage background = Pattern(1), first = Pattern(2), second = Pattern(3), later = Pattern(4);
    TScreenFrames frames(background);
    EXPECT_EQ(frames.Output().Pixels, background.Pixels);
    EXPECT_TRUE(frames.Present(View(TShowPhase::Starting)));
    EXPECT_FALSE(frames.Present(View(TShowPhase::Starting)));
    EXPECT_EQ(frames.Output().Pixels, background.Pixels);

    // Not ready yet: nothing changes.
    EXPECT_FALSE(frames.Present(View(TShowPhase::Transition, 1, 1)));
    frames.AddSlot(1, first);
    ASSERT_TRUE(frames.Present(View(TShowPhase::Transition, 1, 1)));
    EXPECT_EQ(frames.Output().Pixels, Step(background, first, 1));
    EXPECT_FALSE(frames.Present(View(TShowPhase::Transition, 1, 1)));
    ASSERT_TRUE(frames.Present(View(TShowPhase::Transition, 1, 2)));
    EXPECT_EQ(frames.Output().Pixels, Step(background, first, 2));
    EXPECT_EQ(frames.Background().Pixels, background.Pixels);

    // A new background while the transition runs: the transition keeps its beginning.
    frames.SetBackground(later);
    EXPECT_EQ(frames.Output().Pixels, later.Pixels);
    ASSERT_TRUE(frames.Present(View(TShowPhase::Transition, 1, 3)));
    EXPECT_EQ(frames.Output().Pixels, Step(background, first, 3));
    EXPECT_NE(Step(background, first, 3), Step(later, first, 3));  // the effect shows where it began

    ASSERT_TRUE(frames.Present(View(TShowPhase::Showing, 1)));
    EXPECT_EQ(frames.Output().Pixels, first.Pixels);
    EXPECT_FALSE(frames.Present(View(TShowPhase::Showing, 1)));

    // From a still to the next.
    frames.AddSlot(2, second);
    ASSERT_TRUE(frames.Present(View(TShowPhase::Transition, 2, 1)));
    EXPECT_EQ(frames.Output().Pixels, Step(first, second, 1));

    // Back to the background, and a transition from it again.
    ASSERT_TRUE(frames.Present(View(TShowPhase::Empty)));
    EXPECT_EQ(frames.Output().Pixels, later.Pixels);
    ASSERT_TRUE(frames.Present(View(TShowPhase::Transition, 2, 2)));
    EXPECT_EQ(frames.Output().Pixels, Step(later, second, 2));

    // Drawing over the frame on show, then the background again.
    ASSERT_TRUE(frames.Present(View(TShowPhase::Starting)));
    frames.Canvas().Bits[0] = 0xFF123456u;
    EXPECT_EQ(frames.Output().Pixels[0], 0xFF123456u);
    ASSERT_TRUE(frames.Present(View(TShowPhase::Empty)));
    EXPECT_EQ(frames.Output().Pixels, later.Pixels);
}

TEST(ScreenFrames, BlackStartAndBackgroundsOfAnotherSizeAreIgnored)
{
    TScreenFrames frames(W, H);
    EXPECT_EQ(frames.Output().Pixels, TImage(W, H).Pixels);
    frames.SetBackground(TImage(W + 1, H, 0xFFFFFFFFu));
    frames.AddSlot(1, TImage(W, H + 1, 0xFFFFFFFFu));
    EXPECT_FALSE(frames.HasSlot(1));
    EXPECT_EQ(frames.Background().Pixels, TImage(W, H).Pixels);
    EXPECT_EQ(frames.Output().Pixels, TImage(W, H).Pixels);
}

}  // namespace
