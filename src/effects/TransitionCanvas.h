#pragma once
// Building blocks of the transition renderer: row copies between 32-bit frames,
// nearest-neighbour scaled copies and per-row interval composition. Internal to the
// effects library.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace transition {

// A rectangle of whole pixels: the top-left pixel and the size. A rectangle without width
// or height holds no pixel.
struct TRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;

    constexpr TRect() = default;
    constexpr TRect(int x, int y, int width, int height)
        : X(x)
        , Y(y)
        , Width(width)
        , Height(height)
    {}

    constexpr int Right() const { return X + Width; }    // the first column after the rectangle
    constexpr int Bottom() const { return Y + Height; }  // the first row below the rectangle
    constexpr bool Empty() const { return Width <= 0 || Height <= 0; }
    constexpr TRect Translated(int dx, int dy) const { return TRect(X + dx, Y + dy, Width, Height); }
    // The pixels in both rectangles (empty when there are none).
    TRect Intersected(const TRect& other) const;
};

// A read-only 32-bit frame: first pixel of the top row and the distance between rows in pixels.
struct TPixels {
    const std::uint32_t* Bits = nullptr;
    std::ptrdiff_t Stride = 0;
    const std::uint32_t* Row(int y) const { return Bits + y * Stride; }
};

// An x interval [From, To) of one row.
struct TSpan {
    int From;
    int To;
};

// The frame being drawn: the two pictures, the target and the transition's progress.
class TCanvas {
public:
    TCanvas(TPixels from, TPixels to, std::uint32_t* out, std::ptrdiff_t outStride, int width, int height,
            double progress, std::uint32_t seed)
        : A(from)
        , B(to)
        , Out(out)
        , OutStride(outStride)
        , W(width)
        , H(height)
        , P(progress)
        , Seed(seed)
    {}

    const TPixels A;
    const TPixels B;
    std::uint32_t* const Out;
    const std::ptrdiff_t OutStride;
    const int W;
    const int H;
    const double P;  // 0 < P < 1
    const std::uint32_t Seed;

    std::uint32_t* Row(int y) const { return Out + y * OutStride; }
    TRect Bounds() const { return TRect(0, 0, W, H); }

    // Copies src unchanged into rect r (clipped to the frame).
    void Copy(const TPixels& src, const TRect& r) const;
    // Copies src unchanged everywhere except inside the holes (clipped to area).
    void CopyExcept(const TPixels& src, const TRect& area, const std::vector<TRect>& holes) const;
    void CopyExcept(const TPixels& src, const TRect& hole) const { CopyExcept(src, Bounds(), {hole}); }
    // Maps srcRect of src onto dstRect (nearest pixel) and writes the part inside clip.
    void Blit(const TPixels& src, const TRect& srcRect, const TRect& dstRect, const TRect& clip) const;
    void Blit(const TPixels& src, const TRect& srcRect, const TRect& dstRect) const
    {
        Blit(src, srcRect, dstRect, dstRect);
    }
    // Row y: B inside the given spans (any order, may overlap or leave the frame), A elsewhere.
    void ComposeRow(int y, std::vector<TSpan>& spans) const;
    // Row y: B inside the given spans, which are sorted, apart and inside the frame; A elsewhere.
    void ComposeSortedRow(int y, const std::vector<TSpan>& spans) const;
    // Row y: B where mask[x] is all ones, A where it is 0 (a bitwise choice).
    void SelectRow(int y, const std::uint32_t* mask) const;
    // Which rows SelectRowBetween takes from B.
    enum class TBetween { Inside, Outside };
    // Row y: B where from[x] <= y < to[x] (or, with Outside, where it is not), A elsewhere.
    void SelectRowBetween(int y, const int* from, const int* to, TBetween between) const;
};

// Splits a 64-bit state into well-mixed 32-bit values (seeded random numbers).
inline std::uint32_t Mix32(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>((x ^ (x >> 31)) >> 16);
}

// Cheap hash of a cell position, for per-pixel random thresholds.
inline std::uint32_t CellHash(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    std::uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ seed;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Smooth random offsets in [0, amplitude] for count positions (a ragged, wavy edge).
std::vector<int> WaveOffsets(int count, int amplitude, std::uint32_t seed, std::uint32_t salt);

}  // namespace transition
