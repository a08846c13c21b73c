/*
 * Pixel operations that the transition effects build frames from. A TCanvas writes rows of 32-bit
 * pixels taken from its two sources, A (the old picture) and B (the new one), or from any TPixels.
 * It can copy a rectangle, copy around holes, do a nearest-neighbour scaled blit, compose spans
 * per row, and select per pixel by mask. Copy, CopyExcept and Blit clip to Bounds();
 * ComposeSortedRow, SelectRow and SelectRowBetween take their inputs as given. WaveOffsets
 * produces seeded wavy edge offsets.
 */
#include "effects/TransitionCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace transition {

TRect TRect::Intersected(const TRect& other) const
{
    // An empty rectangle on either side gives an empty result.
    if (Empty() || other.Empty())
        return {};
    const int x0 = std::max(X, other.X), x1 = std::min(Right(), other.Right());
    const int y0 = std::max(Y, other.Y), y1 = std::min(Bottom(), other.Bottom());
    // Rectangles that only touch also give an empty result. For example, (0,0,10,10) and
    // (10,0,5,5) meet at x=10, so x1 <= x0.
    if (x1 <= x0 || y1 <= y0)
        return {};
    return TRect(x0, y0, x1 - x0, y1 - y0);
}

void TCanvas::Copy(const TPixels& src, const TRect& r) const
{
    // Only the destination is clipped; the same coordinates are read from src, so src must cover
    // at least the canvas area.
    const TRect c = r.Intersected(Bounds());
    if (c.Empty())
        return;
    const std::size_t bytes = static_cast<std::size_t>(c.Width) * sizeof(std::uint32_t);
    for (int y = c.Y; y < c.Bottom(); ++y)
        std::memcpy(Row(y) + c.X, src.Row(y) + c.X, bytes);
}

void TCanvas::CopyExcept(const TPixels& src, const TRect& area, const std::vector<TRect>& holes) const
{
    const TRect a = area.Intersected(Bounds());
    if (a.Empty())
        return;
    // For each row, the holes crossing it become spans clipped to the area and sorted by start.
    // The gaps between those spans are copied from src.
    std::vector<TSpan> cut;
    cut.reserve(holes.size());
    for (int y = a.Y; y < a.Bottom(); ++y) {
        cut.clear();
        for (const TRect& h : holes)
            if (!h.Empty() && y >= h.Y && y < h.Bottom())
                cut.push_back({std::max(h.X, a.X), std::min(h.Right(), a.Right())});
        std::sort(cut.begin(), cut.end(), [](const TSpan& l, const TSpan& r) { return l.From < r.From; });
        int x = a.X;
        std::uint32_t* out = Row(y);
        const std::uint32_t* in = src.Row(y);
        for (const TSpan& s : cut) {
            if (s.From > x)
                std::memcpy(out + x, in + x, static_cast<std::size_t>(s.From - x) * sizeof(std::uint32_t));
            // Taking the max keeps x from moving back when holes overlap or one lies inside
            // another. With holes [2,8) and [4,6), x ends at 8.
            x = std::max(x, s.To);
        }
        if (x < a.Right())
            std::memcpy(out + x, in + x, static_cast<std::size_t>(a.Right() - x) * sizeof(std::uint32_t));
    }
}

void TCanvas::Blit(const TPixels& src, const TRect& srcRect, const TRect& dstRect, const TRect& clip) const
{
    // Empty rectangles make the call a no-op; this also keeps dw and dh nonzero for the divisions
    // below.
    if (srcRect.Empty() || dstRect.Empty())
        return;
    const TRect c = dstRect.Intersected(clip).Intersected(Bounds());
    if (c.Empty())
        return;
    const int sw = srcRect.Width, sh = srcRect.Height;
    const int dw = dstRect.Width, dh = dstRect.Height;
    // Equal sizes need no scaling: each row is a straight copy shifted by the offset from the
    // destination rectangle to the source rectangle.
    if (sw == dw && sh == dh) {
        const int dx = srcRect.X - dstRect.X;
        const int dy = srcRect.Y - dstRect.Y;
        const std::size_t bytes = static_cast<std::size_t>(c.Width) * sizeof(std::uint32_t);
        for (int y = c.Y; y < c.Bottom(); ++y)
            std::memcpy(Row(y) + c.X, src.Row(y + dy) + c.X + dx, bytes);
        return;
    }
    // Source column of every written column, sampled at pixel centres.
    thread_local std::vector<int> columns;
    // The column table is thread_local, so repeated blits on one thread reuse its storage and
    // separate threads do not share it.
    columns.resize(static_cast<std::size_t>(c.Width));
    for (int x = c.X; x < c.Right(); ++x) {
        // Picks the nearest source column for the centre of each destination column:
        // (2i+1)*sw/(2dw). With sw=4 and dw=8, i=0 to 7 gives columns 0,0,1,1,2,2,3,3. The 64-bit
        // product avoids overflow on large images.
        const std::int64_t sx =
            (2 * static_cast<std::int64_t>(x - dstRect.X) + 1) * sw / (2 * static_cast<std::int64_t>(dw));
        columns[static_cast<std::size_t>(x - c.X)] = srcRect.X + static_cast<int>(sx);
    }
    const int* col = columns.data();
    const int n = c.Width;
    int lastSy = -1;
    std::uint32_t* lastRow = nullptr;
    for (int y = c.Y; y < c.Bottom(); ++y) {
        const std::int64_t syOff =
            (2 * static_cast<std::int64_t>(y - dstRect.Y) + 1) * sh / (2 * static_cast<std::int64_t>(dh));
        const int sy = srcRect.Y + static_cast<int>(syOff);
        std::uint32_t* out = Row(y) + c.X;
        if (sy == lastSy) {
            // Enlarged vertically: the row repeats the one above.
            std::memcpy(out, lastRow, static_cast<std::size_t>(n) * sizeof(std::uint32_t));
            continue;
        }
        const std::uint32_t* in = src.Row(sy);
        // When only the height differs, each source row is copied with the same column shift as
        // the unscaled path.
        if (sw == dw) {
            std::memcpy(out, in + c.X + (srcRect.X - dstRect.X), static_cast<std::size_t>(n) * sizeof(std::uint32_t));
        } else {
            for (int i = 0; i < n; ++i)
                out[i] = in[col[i]];
        }
        lastSy = sy;
        lastRow = out;
    }
}

void TCanvas::ComposeRow(int y, std::vector<TSpan>& spans) const
{
    // Spans are clamped into 0 to W and sorted, so callers may pass spans that run off the canvas,
    // overlap, or are empty. Empty and reversed spans are skipped below.
    for (TSpan& s : spans) {
        s.From = std::clamp(s.From, 0, W);
        s.To = std::clamp(s.To, 0, W);
    }
    std::sort(spans.begin(), spans.end(), [](const TSpan& l, const TSpan& r) { return l.From < r.From; });
    std::uint32_t* out = Row(y);
    const std::uint32_t* a = A.Row(y);
    const std::uint32_t* b = B.Row(y);
    int x = 0;
    for (const TSpan& s : spans) {
        if (s.To <= s.From)
            continue;
        if (s.From > x) {
            std::memcpy(out + x, a + x, static_cast<std::size_t>(s.From - x) * sizeof(std::uint32_t));
            x = s.From;
        }
        // Where spans overlap, pixels already written from B are not rewritten. Spans [2,6) and
        // [4,9) write A over 0 to 2, then B over 2 to 9 once.
        if (s.To > x) {
            std::memcpy(out + x, b + x, static_cast<std::size_t>(s.To - x) * sizeof(std::uint32_t));
            x = s.To;
        }
    }
    if (x < W)
        std::memcpy(out + x, a + x, static_cast<std::size_t>(W - x) * sizeof(std::uint32_t));
}

// Unchecked variant of ComposeRow. Spans must already lie within 0 to W, be sorted, not overlap,
// and have From <= To, or the copy lengths go negative.
void TCanvas::ComposeSortedRow(int y, const std::vector<TSpan>& spans) const
{
    std::uint32_t* out = Row(y);
    const std::uint32_t* a = A.Row(y);
    const std::uint32_t* b = B.Row(y);
    int x = 0;
    for (const TSpan& s : spans) {
        std::memcpy(out + x, a + x, static_cast<std::size_t>(s.From - x) * sizeof(std::uint32_t));
        std::memcpy(out + s.From, b + s.From, static_cast<std::size_t>(s.To - s.From) * sizeof(std::uint32_t));
        x = s.To;
    }
    std::memcpy(out + x, a + x, static_cast<std::size_t>(W - x) * sizeof(std::uint32_t));
}

void TCanvas::SelectRow(int y, const std::uint32_t* mask) const
{
    std::uint32_t* __restrict out = Row(y);
    const std::uint32_t* __restrict a = A.Row(y);
    const std::uint32_t* __restrict b = B.Row(y);
    const std::uint32_t* __restrict m = mask;
    const int n = W;  // a local count lets the loop be vectorised
    // Each mask word that is all ones takes B and each all-zero word takes A; any other value
    // mixes bits from both pixels.
    for (int x = 0; x < n; ++x)
        out[x] = (a[x] & ~m[x]) | (b[x] & m[x]);
}

void TCanvas::SelectRowBetween(int y, const int* from, const int* to, TBetween between) const
{
    std::uint32_t* __restrict out = Row(y);
    const std::uint32_t* __restrict a = A.Row(y);
    const std::uint32_t* __restrict b = B.Row(y);
    const int* __restrict lo = from;
    const int* __restrict hi = to;
    const std::uint32_t flip = between == TBetween::Outside ? ~0u : 0u;
    const int n = W;
    for (int x = 0; x < n; ++x) {
        // Builds the mask without a branch: the comparison gives 0 or 1, and 0u - 1 is all ones.
        // Outside inverts the mask, so B shows outside [from[x], to[x]) in that column instead of
        // inside it.
        const std::uint32_t m = (0u - static_cast<std::uint32_t>((y >= lo[x]) & (y < hi[x]))) ^ flip;
        out[x] = (a[x] & ~m) | (b[x] & m);
    }
}

std::vector<int> WaveOffsets(int count, int amplitude, std::uint32_t seed, std::uint32_t salt)
{
    // A negative count gives an empty vector, and an amplitude of zero or less gives count zeros.
    std::vector<int> offsets(static_cast<std::size_t>(std::max(count, 0)));
    if (count <= 0 || amplitude <= 0)
        return offsets;
    // Random heights at knots, joined by cosine curves, with a little ripple on top.
    const int spacing = std::max(2, count / 8);
    // There is one knot per spacing plus two, so index k+1 below always exists. For count 100:
    // spacing is 12 and knots is 10, so i=99 uses k=8 and k+1=9.
    const int knots = count / spacing + 2;
    std::vector<double> height(static_cast<std::size_t>(knots));
    // The seed fills the high half and the salt the low half of the value every random draw below
    // is derived from.
    const std::uint64_t base = (static_cast<std::uint64_t>(seed) << 32) | salt;
    for (int k = 0; k < knots; ++k) {
        // Crests and troughs take turns, each at a random height, so the edge always waves.
        const double r = Mix32(base * 31 + static_cast<std::uint64_t>(k)) / 4294967296.0;
        // With r in [0,1), odd knots lie at 0.55 or above and even knots below 0.45, so
        // neighbouring knots always differ by more than 0.1.
        height[static_cast<std::size_t>(k)] = (k % 2) ? 0.55 + 0.45 * r : 0.45 * r;
    }
    const double ripple = 0.06;
    for (int i = 0; i < count; ++i) {
        const int k = i / spacing;
        const double t = static_cast<double>(i - k * spacing) / spacing;
        // The cosine ease runs from 0 to 1 across one spacing, so the curve flattens out at each
        // knot.
        const double s = (1.0 - std::cos(t * 3.14159265358979)) / 2.0;
        const double h0 = height[static_cast<std::size_t>(k)], h1 = height[static_cast<std::size_t>(k + 1)];
        const double jitter = (Mix32(base * 131 + 7919u * static_cast<std::uint64_t>(i)) & 0xFFFF) / 65536.0;
        const double v = (1.0 - ripple) * (h0 + (h1 - h0) * s) + ripple * jitter;
        // The clamp keeps every offset within 0 to amplitude.
        offsets[static_cast<std::size_t>(i)] = std::clamp(static_cast<int>(v * amplitude), 0, amplitude);
    }
    return offsets;
}

}  // namespace transition
