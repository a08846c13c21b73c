#pragma once
// The transition renderer on plain 32-bit frames: standard C++ only, no toolkit, so that
// every player can draw the transitions. Pure functions: no state shared between calls
// that a caller could see, no threads; callers own every buffer.
//
// Pixels are 32-bit words 0xAARRGGBB (the layout of QImage's Format_RGB32 and ARGB32); the
// renderer moves words and never looks inside them, except the flash effect, which blends
// every byte (alpha too) towards 0xFF.
//
// Direction words in effect captions name the direction the change travels: "Left"
// moves leftwards (the new picture enters at the right edge), "Up" moves upwards.
// Corner words name the corner the change starts from ("Shrink" effects shrink the old
// picture into that corner).

#include <array>
#include <cstddef>
#include <cstdint>

// A frame to draw into: the first pixel of the top row, the size, and the distance from
// one row to the next in pixels (at least Width; negative for frames stored bottom-up,
// Bits then pointing at the top row, which is the last one in memory).
struct TFrameView {
    std::uint32_t* Bits;
    int Width;
    int Height;
    std::ptrdiff_t Stride;
};

// A frame to read from, laid out as TFrameView.
struct TConstFrameView {
    const std::uint32_t* Bits;
    int Width;
    int Height;
    std::ptrdiff_t Stride;
};

// Steps of a transition when the caller does not choose another count.
inline constexpr int DefaultTransitionSteps = 32;

// True for the 123 effect numbers of the effect table.
bool IsValidEffect(int effect);

// The 123 effect numbers in the order of the effect table.
const std::array<int, 123>& TransitionEffects();

// Draws frame step of stepCount (0 <= step <= stepCount, stepCount >= 1) of effect from
// frame from to frame to into out. The three frames have the same size and out shares no
// pixel with the other two. Frame 0 equals from, frame stepCount equals to. seed drives
// the random effects (waves, dissolve, swarm): the same seed gives the same frames.
// Returns false, leaving out untouched, when an argument is not acceptable.
bool RenderTransitionFrame(int effect, TConstFrameView from, TConstFrameView to, int step, int stepCount,
                           std::uint32_t seed, TFrameView out);

// The pace of one transition: how many frames it has and the least time between two.
struct TTransitionTiming {
    int Steps;
    int StepDelay_ms;
    bool operator==(const TTransitionTiming&) const = default;
};

inline constexpr int MinStepDelay_ms = 1;
inline constexpr int MaxStepDelay_ms = 1000;

// The pace of a transition played with a project's effect delay (milliseconds between two
// steps; limited to MinStepDelay_ms ... MaxStepDelay_ms) and a step count (at least 1).
TTransitionTiming TransitionTiming(int effectDelay_ms, int steps = DefaultTransitionSteps);

// How a picture of another size is put onto a target frame.
enum class TPlacement {
    Centre,   // at its own size, centred (cropped when larger than the target)
    Fit,      // scaled with its proportions kept to the largest size that fits, centred
    Stretch,  // scaled to the target's size
};

// A rectangle in a target frame's coordinates; it may reach outside the target.
struct TPictureRect {
    int X;
    int Y;
    int Width;
    int Height;
    bool operator==(const TPictureRect&) const = default;
};

// Where a picture of pictureWidth x pictureHeight goes on a target of targetWidth x
// targetHeight. Fit scales to the target width and then, when too tall, to the target
// height, every scaling a multiply-then-divide rounded half away from zero; the rectangle
// is centred with its offsets rounded down. A picture or target without pixels gives an
// empty rectangle at the origin. Scaling the pixels into the rectangle is the caller's.
TPictureRect PlacementRect(int pictureWidth, int pictureHeight, int targetWidth, int targetHeight,
                           TPlacement placement);
