/*
 * Checks a caller's frames and arguments, then passes one frame of a transition to the drawing
 * function of the effect's table entry; it also lists the effect numbers and works out the timing
 * and placement rectangles. RenderTransitionFrame makes every check before it writes anything, so
 * a rejected call leaves out untouched. Steps 0 and stepCount are plain row copies of the end
 * pictures. Any other step builds a TCanvas whose progress is step / stepCount and calls the
 * entry's Draw with its Params.
 */
#include "effects/TransitionCore.h"

#include "effects/EffectNodes.h"
#include "effects/TransitionDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

using transition::TCanvas;
using transition::TPixels;

namespace {

// A frame the renderer can walk: pixels, a size, rows at least a row apart, and the last
// row's offset within reach of the address arithmetic.
template <typename View> bool Usable(const View& v)
{
    if (v.Bits == nullptr || v.Width < 1 || v.Height < 1)
        return false;
    const std::ptrdiff_t reach = v.Stride < 0 ? -v.Stride : v.Stride;
    // The absolute stride covers bottom-up frames. It must be at least a row wide so that rows
    // never share pixels, and Height * |Stride| is held to a quarter of the ptrdiff_t maximum,
    // which keeps the byte offset of any row representable.
    return reach >= v.Width && reach <= std::numeric_limits<std::ptrdiff_t>::max() / 4 / v.Height;
}

// The first and one past the last pixel a frame covers in memory.
template <typename View> std::pair<const std::uint32_t*, const std::uint32_t*> Extent(const View& v)
{
    const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(v.Height - 1) * v.Stride;
    // With a negative stride the last row lies first in memory. For example, Height 3, Stride -10,
    // Width 8 gives last = -20 and the extent [Bits-20, Bits+8).
    return {v.Bits + std::min<std::ptrdiff_t>(0, last), v.Bits + std::max<std::ptrdiff_t>(0, last) + v.Width};
}

template <typename A, typename B> bool Overlap(const A& a, const B& b)
{
    const auto [a0, a1] = Extent(a);
    const auto [b0, b1] = Extent(b);
    // std::less gives a total order even on pointers into unrelated buffers, where the built-in <
    // gives no such guarantee.
    const std::less<const std::uint32_t*> before;
    // Half-open ranges intersect when each starts before the other ends, so extents that only
    // touch do not count.
    return before(a0, b1) && before(b0, a1);
}

void CopyFrame(TConstFrameView from, TFrameView out)
{
    // Only Width pixels of each row are copied, so any padding past Width in out is left as it
    // was.
    const std::size_t bytes = static_cast<std::size_t>(from.Width) * sizeof(std::uint32_t);
    for (int y = 0; y < from.Height; ++y)
        std::memcpy(out.Bits + y * out.Stride, from.Bits + y * from.Stride, bytes);
}

// Windows' MulDiv: number * numerator / denominator rounded half away from zero; -1 when
// the denominator is 0 or the result does not fit.
int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const long long product = static_cast<long long>(number) * numerator;
    long long q = product / denominator;
    const long long r = product % denominator;
    // A remainder of at least half the divisor rounds away from zero. MulDiv(5, 1, 2) gives 3 and
    // MulDiv(-5, 1, 2) gives -3.
    if (2 * std::llabs(r) >= std::llabs(static_cast<long long>(denominator)))
        q += ((product < 0) != (denominator < 0)) ? -1 : 1;
    if (q > std::numeric_limits<std::int32_t>::max() || q < std::numeric_limits<std::int32_t>::min())
        return -1;
    return static_cast<int>(q);
}

// Half of the room left beside a length, rounded down (negative when the length is larger).
int HalfRoom(int target, int length)
{
    // Floor rather than integer division. HalfRoom(10, 13) is -2, where (10 - 13) / 2 would give
    // -1.
    return static_cast<int>(std::floor((target - length) / 2.0));
}

}  // namespace

const std::array<int, 123>& TransitionEffects()
{
    static const std::array<int, 123> effects = [] {
        std::array<int, 123> list{};
        std::size_t i = 0;
        // Nodes whose Effect is not positive are skipped, and the rest keep the table's order.
        for (const TEffectNode& node : EffectNodes)
            if (node.Effect > 0)
                list[i++] = node.Effect;
        return list;
    }();
    return effects;
}

bool IsValidEffect(int effect)
{
    const auto& list = TransitionEffects();
    return std::find(list.begin(), list.end(), effect) != list.end();
}

bool RenderTransitionFrame(int effect, TConstFrameView from, TConstFrameView to, int step, int stepCount,
                           std::uint32_t seed, TFrameView out)
{
    const transition::TEffectEntry* entry = transition::FindEffectEntry(effect);
    if (entry == nullptr || stepCount < 1 || step < 0 || step > stepCount)
        return false;
    if (!Usable(from) || !Usable(to) || !Usable(out))
        return false;
    if (from.Width != to.Width || from.Height != to.Height || out.Width != from.Width || out.Height != from.Height)
        return false;
    if (Overlap(out, from) || Overlap(out, to))
        return false;
    // The end steps never reach an effect, so a drawing function only ever sees a progress
    // strictly between 0 and 1.
    if (step == 0) {
        CopyFrame(from, out);
        return true;
    }
    if (step == stepCount) {
        CopyFrame(to, out);
        return true;
    }
    const TCanvas canvas(TPixels{from.Bits, from.Stride}, TPixels{to.Bits, to.Stride}, out.Bits, out.Stride, from.Width,
                         from.Height, static_cast<double>(step) / stepCount, seed);
    entry->Draw(canvas, entry->Params);
    return true;
}

TTransitionTiming TransitionTiming(int effectDelay_ms, int steps)
{
    // A step count below 1 becomes 1, and the delay is clamped, so 0 ms becomes 1 and 5000 ms
    // becomes 1000.
    return {std::max(1, steps), std::clamp(effectDelay_ms, MinStepDelay_ms, MaxStepDelay_ms)};
}

TPictureRect PlacementRect(int pictureWidth, int pictureHeight, int targetWidth, int targetHeight, TPlacement placement)
{
    if (pictureWidth <= 0 || pictureHeight <= 0 || targetWidth <= 0 || targetHeight <= 0)
        return {0, 0, 0, 0};
    switch (placement) {
    case TPlacement::Centre:
        return {HalfRoom(targetWidth, pictureWidth), HalfRoom(targetHeight, pictureHeight), pictureWidth,
                pictureHeight};
    case TPlacement::Fit: {
        int width = pictureWidth;
        int height = pictureHeight;
        // Example: a 400x300 picture on a 200x200 target gives width 200 and height MulDiv(300,
        // 200, 400) = 150, placed at (0, 25).
        if (pictureWidth != targetWidth) {
            width = targetWidth;
            height = MulDiv(pictureHeight, targetWidth, pictureWidth);
        }
        // Example: a 100x400 picture on a 200x200 target first gives 200x800; that is too tall, so
        // it becomes 50x200 at (75, 0).
        if (height > targetHeight) {
            width = MulDiv(width, targetHeight, height);
            height = targetHeight;
        }
        return {HalfRoom(targetWidth, width), HalfRoom(targetHeight, height), width, height};
    }
    case TPlacement::Stretch:
        break;
    }
    // Stretch, and any placement value the switch does not list, returns the whole target.
    return {0, 0, targetWidth, targetHeight};
}
