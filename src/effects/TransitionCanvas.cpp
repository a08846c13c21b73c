#include "effects/TransitionCanvas.h"

#include <algorithm>
#include <cmath>

namespace transition {

void TCanvas::Copy(const TPixels& src, const QRect& r) const
{
    const QRect c = r.intersected(Bounds());
    if (c.isEmpty())
        return;
    const std::size_t bytes = static_cast<std::size_t>(c.width()) * sizeof(quint32);
    for (int y = c.top(); y <= c.bottom(); ++y)
        std::memcpy(Row(y) + c.left(), src.Row(y) + c.left(), bytes);
}

void TCanvas::CopyExcept(const TPixels& src, const QRect& area, const std::vector<QRect>& holes) const
{
    const QRect a = area.intersected(Bounds());
    if (a.isEmpty())
        return;
    std::vector<TSpan> cut;
    cut.reserve(holes.size());
    for (int y = a.top(); y <= a.bottom(); ++y) {
        cut.clear();
        for (const QRect& h : holes)
            if (!h.isEmpty() && y >= h.top() && y <= h.bottom())
                cut.push_back({std::max(h.left(), a.left()), std::min(h.right() + 1, a.right() + 1)});
        std::sort(cut.begin(), cut.end(), [](const TSpan& l, const TSpan& r) { return l.From < r.From; });
        int x = a.left();
        quint32* out = Row(y);
        const quint32* in = src.Row(y);
        for (const TSpan& s : cut) {
            if (s.From > x)
                std::memcpy(out + x, in + x, static_cast<std::size_t>(s.From - x) * sizeof(quint32));
            x = std::max(x, s.To);
        }
        if (x <= a.right())
            std::memcpy(out + x, in + x, static_cast<std::size_t>(a.right() + 1 - x) * sizeof(quint32));
    }
}

void TCanvas::Blit(const TPixels& src, const QRect& srcRect, const QRect& dstRect, const QRect& clip) const
{
    if (srcRect.isEmpty() || dstRect.isEmpty())
        return;
    const QRect c = dstRect.intersected(clip).intersected(Bounds());
    if (c.isEmpty())
        return;
    const int sw = srcRect.width(), sh = srcRect.height();
    const int dw = dstRect.width(), dh = dstRect.height();
    if (sw == dw && sh == dh) {
        const int dx = srcRect.left() - dstRect.left();
        const int dy = srcRect.top() - dstRect.top();
        const std::size_t bytes = static_cast<std::size_t>(c.width()) * sizeof(quint32);
        for (int y = c.top(); y <= c.bottom(); ++y)
            std::memcpy(Row(y) + c.left(), src.Row(y + dy) + c.left() + dx, bytes);
        return;
    }
    // Source column of every written column, sampled at pixel centres.
    thread_local std::vector<int> columns;
    columns.resize(static_cast<std::size_t>(c.width()));
    for (int x = c.left(); x <= c.right(); ++x) {
        const qint64 sx = (2 * static_cast<qint64>(x - dstRect.left()) + 1) * sw / (2 * static_cast<qint64>(dw));
        columns[static_cast<std::size_t>(x - c.left())] = srcRect.left() + static_cast<int>(sx);
    }
    const int* col = columns.data();
    const int n = c.width();
    int lastSy = -1;
    quint32* lastRow = nullptr;
    for (int y = c.top(); y <= c.bottom(); ++y) {
        const qint64 syOff = (2 * static_cast<qint64>(y - dstRect.top()) + 1) * sh / (2 * static_cast<qint64>(dh));
        const int sy = srcRect.top() + static_cast<int>(syOff);
        quint32* out = Row(y) + c.left();
        if (sy == lastSy) {
            // Enlarged vertically: the row repeats the one above.
            std::memcpy(out, lastRow, static_cast<std::size_t>(n) * sizeof(quint32));
            continue;
        }
        const quint32* in = src.Row(sy);
        if (sw == dw) {
            std::memcpy(out, in + c.left() + (srcRect.left() - dstRect.left()),
                        static_cast<std::size_t>(n) * sizeof(quint32));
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
    for (TSpan& s : spans) {
        s.From = std::clamp(s.From, 0, W);
        s.To = std::clamp(s.To, 0, W);
    }
    std::sort(spans.begin(), spans.end(), [](const TSpan& l, const TSpan& r) { return l.From < r.From; });
    quint32* out = Row(y);
    const quint32* a = A.Row(y);
    const quint32* b = B.Row(y);
    int x = 0;
    for (const TSpan& s : spans) {
        if (s.To <= s.From)
            continue;
        if (s.From > x) {
            std::memcpy(out + x, a + x, static_cast<std::size_t>(s.From - x) * sizeof(quint32));
            x = s.From;
        }
        if (s.To > x) {
            std::memcpy(out + x, b + x, static_cast<std::size_t>(s.To - x) * sizeof(quint32));
            x = s.To;
        }
    }
    if (x < W)
        std::memcpy(out + x, a + x, static_cast<std::size_t>(W - x) * sizeof(quint32));
}

void TCanvas::ComposeSortedRow(int y, const std::vector<TSpan>& spans) const
{
    quint32* out = Row(y);
    const quint32* a = A.Row(y);
    const quint32* b = B.Row(y);
    int x = 0;
    for (const TSpan& s : spans) {
        std::memcpy(out + x, a + x, static_cast<std::size_t>(s.From - x) * sizeof(quint32));
        std::memcpy(out + s.From, b + s.From, static_cast<std::size_t>(s.To - s.From) * sizeof(quint32));
        x = s.To;
    }
    std::memcpy(out + x, a + x, static_cast<std::size_t>(W - x) * sizeof(quint32));
}

void TCanvas::SelectRow(int y, const quint32* mask) const
{
    quint32* __restrict out = Row(y);
    const quint32* __restrict a = A.Row(y);
    const quint32* __restrict b = B.Row(y);
    const quint32* __restrict m = mask;
    const int n = W;  // a local count lets the loop be vectorised
    for (int x = 0; x < n; ++x)
        out[x] = (a[x] & ~m[x]) | (b[x] & m[x]);
}

void TCanvas::SelectRowBetween(int y, const int* from, const int* to, bool outside) const
{
    quint32* __restrict out = Row(y);
    const quint32* __restrict a = A.Row(y);
    const quint32* __restrict b = B.Row(y);
    const int* __restrict lo = from;
    const int* __restrict hi = to;
    const quint32 flip = outside ? ~0u : 0u;
    const int n = W;
    for (int x = 0; x < n; ++x) {
        const quint32 m = (0u - static_cast<quint32>((y >= lo[x]) & (y < hi[x]))) ^ flip;
        out[x] = (a[x] & ~m) | (b[x] & m);
    }
}

std::vector<int> WaveOffsets(int count, int amplitude, quint32 seed, quint32 salt)
{
    std::vector<int> offsets(static_cast<std::size_t>(std::max(count, 0)));
    if (count <= 0 || amplitude <= 0)
        return offsets;
    // Random heights at knots, joined by cosine curves, with a little ripple on top.
    const int spacing = std::max(2, count / 8);
    const int knots = count / spacing + 2;
    std::vector<double> height(static_cast<std::size_t>(knots));
    const quint64 base = (static_cast<quint64>(seed) << 32) | salt;
    for (int k = 0; k < knots; ++k) {
        // Crests and troughs take turns, each at a random height, so the edge always waves.
        const double r = Mix32(base * 31 + static_cast<quint64>(k)) / 4294967296.0;
        height[static_cast<std::size_t>(k)] = (k % 2) ? 0.55 + 0.45 * r : 0.45 * r;
    }
    const double ripple = 0.06;
    for (int i = 0; i < count; ++i) {
        const int k = i / spacing;
        const double t = static_cast<double>(i - k * spacing) / spacing;
        const double s = (1.0 - std::cos(t * 3.14159265358979)) / 2.0;
        const double h0 = height[static_cast<std::size_t>(k)], h1 = height[static_cast<std::size_t>(k + 1)];
        const double jitter = (Mix32(base * 131 + 7919u * static_cast<quint64>(i)) & 0xFFFF) / 65536.0;
        const double v = (1.0 - ripple) * (h0 + (h1 - h0) * s) + ripple * jitter;
        offsets[static_cast<std::size_t>(i)] = std::clamp(static_cast<int>(v * amplitude), 0, amplitude);
    }
    return offsets;
}

}  // namespace transition
