#pragma once
// Owned 32-bit pictures and the pixel work of the composer: fills, copies and a
// resampler that scales a picture into a rectangle of a frame. Pixels are 0xAARRGGBB
// words, the layout the transition renderer and the front ends use.

#include "effects/TransitionCore.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace player {

// Allocates pixel storage without clearing it: pictures are written whole before they are
// read, and clearing megabytes that are overwritten at once costs as much as the drawing.
template <typename T> struct TUncleared : std::allocator<T> {
    template <typename U> struct rebind {
        using other = TUncleared<U>;
    };
    TUncleared() = default;
    template <typename U> TUncleared(const TUncleared<U>&) {}
    template <typename U> void construct(U* p) { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// A picture that owns its pixels, rows packed one after the other.
struct TImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t, TUncleared<std::uint32_t>> Pixels;

    TImage() = default;
    TImage(int width, int height, std::uint32_t fill = 0xFF000000u);
    // A picture whose pixels the caller writes whole before anything reads them.
    static TImage Uncleared(int width, int height);

    bool Empty() const { return Width <= 0 || Height <= 0; }
    // For drawing into, and for reading from.
    TFrameView Edit() { return {Pixels.data(), Width, Height, Width}; }
    TConstFrameView View() const { return {Pixels.data(), Width, Height, Width}; }
    std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

inline TConstFrameView ConstView(TFrameView view)
{
    return {view.Bits, view.Width, view.Height, view.Stride};
}

// The part of r that lies inside a width x height frame.
TPictureRect ClipRect(TPictureRect r, int width, int height);

void FillRect(TFrameView frame, TPictureRect r, std::uint32_t color);
// Copies src with its top-left corner at (x, y), clipped to the frame.
void CopyInto(TConstFrameView src, TFrameView frame, int x, int y);
void CopyFrame(TConstFrameView src, TFrameView dst);

// Scales src into the rectangle r of frame (r may reach outside the frame; only the part
// inside is written). Shrinking averages the source pixels each target pixel covers;
// enlarging interpolates between the four nearest. Pixels are taken as they are (opaque
// or premultiplied), every channel alike.
void ScaleInto(TConstFrameView src, TFrameView frame, TPictureRect r);

// src at its own size repeated over the whole frame from the frame's origin.
void TileInto(TConstFrameView src, TFrameView frame);

// A picture's pixels over an opaque colour: transparent parts take that colour.
void Flatten(TImage& image, std::uint32_t under);

}  // namespace player
