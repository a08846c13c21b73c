// Dissolve, swarm show and flash: effects that work on cells or on every pixel's bytes.

#include "effects/TransitionDraw.h"

#include <algorithm>
#include <cstdint>

namespace transition {

namespace {

// Side of the square cells the random effects work in: about 1/270 of the frame, a power of two.
int CellShift(const TCanvas& c)
{
    int shift = 0;
    while ((2 << shift) * 270 <= std::min(c.W, c.H))
        ++shift;
    return shift;
}

// The random lag of every cell of the swarm (how far it trails the front), kept between the
// frames of one transition: it depends only on the picture size, the seed and the direction.
struct TSwarmLags {
    int W = -1;
    int H = -1;
    std::uint32_t Seed = 0;
    bool Horizontal = false;
    int Shift = 0;
    int Columns = 0;       // cells per cell row
    std::vector<int> Lag;  // cell rows of Columns lags each
    const int* Row(int cy) const
    {
        return Lag.data() + static_cast<std::size_t>(cy) * static_cast<std::size_t>(Columns);
    }
};

const TSwarmLags& SwarmLags(const TCanvas& c, bool horizontal, int shift, int bandPx)
{
    thread_local TSwarmLags cache;
    if (cache.W == c.W && cache.H == c.H && cache.Seed == c.Seed && cache.Horizontal == horizontal &&
        cache.Shift == shift)
        return cache;
    cache.W = -1;  // left invalid should the allocation below throw
    const int columns = ((c.W - 1) >> shift) + 1;
    const int rows = ((c.H - 1) >> shift) + 1;
    cache.Lag.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    const auto band = static_cast<std::uint64_t>(bandPx);
    for (int cy = 0; cy < rows; ++cy) {
        int* lag = cache.Lag.data() + static_cast<std::size_t>(cy) * static_cast<std::size_t>(columns);
        for (int i = 0; i < columns; ++i) {
            const std::uint32_t hash =
                CellHash(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(cy), c.Seed ^ 0x5A5A5A5Au);
            lag[i] = static_cast<int>((static_cast<std::uint64_t>(hash >> 16) * band) >> 16);
        }
    }
    cache.H = c.H;
    cache.Seed = c.Seed;
    cache.Horizontal = horizontal;
    cache.Shift = shift;
    cache.Columns = columns;
    cache.W = c.W;
    return cache;
}

// Adds [from, to) to the sorted new-picture spans of a row, joining it to the last one when they touch.
inline void AddSpan(std::vector<TSpan>& spans, int from, int to)
{
    if (from >= to)
        return;
    if (!spans.empty() && spans.back().To == from)
        spans.back().To = to;
    else
        spans.push_back({from, to});
}

// out = (in * keep + white) / 256 per byte, in 16 bits: in * keep + white never passes 65280.
[[gnu::noinline]] void FadeRowToWhite(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, int n,
                                      std::uint16_t keep, std::uint16_t white)
{
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(
            static_cast<std::uint16_t>(static_cast<std::uint16_t>(in[i] * keep) + white) >> 8);
}

}  // namespace

// --- Dissolve: cells of the new picture appear one by one in a seeded random order.
void Dissolve(const TCanvas& c, const TEffectParams&)
{
    const int shift = CellShift(c);
    const int cellSize = 1 << shift;
    const auto threshold = static_cast<std::uint32_t>(std::min(c.P * 4294967296.0, 4294967295.0));
    std::vector<std::uint32_t> mask(static_cast<std::size_t>(c.W));
    int lastCellRow = -1;
    for (int y = 0; y < c.H; ++y) {
        const int cy = y >> shift;
        if (cy != lastCellRow) {
            // Cell by cell, each cell's choice written over its columns. (Left to itself the
            // compiler turns a loop over the cells' hashes into vector code without a 32-bit
            // multiply, and a loop over the pixels into vector gathers: both slower.)
            for (int x0 = 0, i = 0; x0 < c.W; x0 += cellSize, ++i) {
                const bool fresh =
                    CellHash(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(cy), c.Seed) < threshold;
                std::fill_n(mask.begin() + x0, std::min(cellSize, c.W - x0), fresh ? ~0u : 0u);
            }
            lastCellRow = cy;
        }
        c.SelectRow(y, mask.data());
    }
}

// --- Swarm show: a swarm of cells of the new picture flies ahead of a front crossing the frame.
void Swarm(const TCanvas& c, const TEffectParams& p)
{
    const TDir d = p.Dir;
    const int shift = CellShift(c);
    const bool horizontal = Horizontal(d);
    const bool fromFar = d == TDir::Left || d == TDir::Up;
    const int len = horizontal ? c.W : c.H;
    const double band = len / 3.0;
    // A cell is new once its distance from the entering edge plus a random lag is passed:
    // pixels 0 .. depth-1 from the entering edge of a cell are new, depth = front - lag.
    const int frontPx = Round(c.P * (len + band));
    const TSwarmLags& lags = SwarmLags(c, horizontal, shift, Round(band));
    const int cellSize = 1 << shift;
    const int columns = lags.Columns;
    thread_local std::vector<TSpan> spans;
    thread_local std::vector<int> depth;
    spans.reserve(static_cast<std::size_t>(columns));
    depth.resize(static_cast<std::size_t>(columns));
    for (int y0 = 0; y0 < c.H; y0 += cellSize) {
        const int y1 = std::min(y0 + cellSize, c.H);
        const int* lag = lags.Row(y0 >> shift);
        for (int i = 0; i < columns; ++i)
            depth[static_cast<std::size_t>(i)] = std::clamp(frontPx - lag[i], 0, len + 1);
        if (horizontal) {
            // The choice depends on the column only, so the spans serve the whole cell row.
            spans.clear();
            for (int i = 0; i < columns; ++i) {
                const int x0 = i << shift;
                const int x1 = std::min(x0 + cellSize, c.W);
                const int k = depth[static_cast<std::size_t>(i)];
                if (fromFar)
                    AddSpan(spans, std::max(x0, c.W - k), x1);
                else
                    AddSpan(spans, x0, std::min(x1, k));
            }
            for (int y = y0; y < y1; ++y)
                c.ComposeSortedRow(y, spans);
        } else {
            for (int y = y0; y < y1; ++y) {
                // Row y is passed in a cell whose depth goes beyond its distance from the edge.
                const int distance = fromFar ? c.H - 1 - y : y;
                spans.clear();
                for (int i = 0; i < columns; ++i)
                    if (depth[static_cast<std::size_t>(i)] > distance)
                        AddSpan(spans, i << shift, std::min((i + 1) << shift, c.W));
                c.ComposeSortedRow(y, spans);
            }
        }
    }
}

// --- Flash: the old picture brightens to white, then the new one emerges from the white.
void Flash(const TCanvas& c, const TEffectParams&)
{
    const bool first = c.P < 0.5;
    const int w = first ? Round(c.P * 2.0 * 256.0) : Round((1.0 - c.P) * 2.0 * 256.0);
    const auto keep = static_cast<std::uint16_t>(256 - w);
    const auto white = static_cast<std::uint16_t>(255 * w);
    const int n = c.W * 4;
    for (int y = 0; y < c.H; ++y)
        FadeRowToWhite(reinterpret_cast<const std::uint8_t*>(first ? c.A.Row(y) : c.B.Row(y)),
                       reinterpret_cast<std::uint8_t*>(c.Row(y)), n, keep, white);
}

}  // namespace transition
