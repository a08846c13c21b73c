#pragma once
// Building blocks of the transition renderer: row copies between 32-bit pictures,
// nearest-neighbour scaled copies and per-row interval composition. Internal to the
// effects library.

#include <QRect>
#include <QtGlobal>

#include <cstring>
#include <utility>
#include <vector>

namespace transition {

// A read-only 32-bit picture: first pixel and the distance between rows in pixels.
struct TPixels {
    const quint32* Bits = nullptr;
    qsizetype Stride = 0;
    const quint32* Row(int y) const { return Bits + y * Stride; }
};

// An x interval [From, To) of one row.
struct TSpan {
    int From;
    int To;
};

// The frame being drawn: the two pictures, the target and the transition's progress.
class TCanvas {
public:
    TCanvas(TPixels from, TPixels to, quint32* out, qsizetype outStride, int width, int height, double progress,
            quint32 seed)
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
    quint32* const Out;
    const qsizetype OutStride;
    const int W;
    const int H;
    const double P;  // 0 < P < 1
    const quint32 Seed;

    quint32* Row(int y) const { return Out + y * OutStride; }
    QRect Bounds() const { return QRect(0, 0, W, H); }

    // Copies src unchanged into rect r (clipped to the frame).
    void Copy(const TPixels& src, const QRect& r) const;
    // Copies src unchanged everywhere except inside the holes (clipped to area).
    void CopyExcept(const TPixels& src, const QRect& area, const std::vector<QRect>& holes) const;
    void CopyExcept(const TPixels& src, const QRect& hole) const { CopyExcept(src, Bounds(), {hole}); }
    // Maps srcRect of src onto dstRect (nearest pixel) and writes the part inside clip.
    void Blit(const TPixels& src, const QRect& srcRect, const QRect& dstRect, const QRect& clip) const;
    void Blit(const TPixels& src, const QRect& srcRect, const QRect& dstRect) const
    {
        Blit(src, srcRect, dstRect, dstRect);
    }
    // Row y: B inside the given spans (any order, may overlap or leave the frame), A elsewhere.
    void ComposeRow(int y, std::vector<TSpan>& spans) const;
    // Row y: B inside the given spans, which are sorted, apart and inside the frame; A elsewhere.
    void ComposeSortedRow(int y, const std::vector<TSpan>& spans) const;
    // Row y: B where mask[x] is all ones, A where it is 0 (a bitwise choice).
    void SelectRow(int y, const quint32* mask) const;
    // Row y: B where from[x] <= y < to[x] (or, with outside, where it is not), A elsewhere.
    void SelectRowBetween(int y, const int* from, const int* to, bool outside) const;
};

// Splits a 64-bit state into well-mixed 32-bit values (seeded random numbers).
inline quint32 Mix32(quint64 x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return static_cast<quint32>((x ^ (x >> 31)) >> 16);
}

// Cheap hash of a cell position, for per-pixel random thresholds.
inline quint32 CellHash(quint32 x, quint32 y, quint32 seed)
{
    quint32 h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ seed;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Smooth random offsets in [0, amplitude] for count positions (a ragged, wavy edge).
std::vector<int> WaveOffsets(int count, int amplitude, quint32 seed, quint32 salt);

}  // namespace transition
