// Random wave: a ragged, wavy front crosses the frame (seeded), from edges, centre lines or corners.

#include "effects/TransitionDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace transition {

namespace {

// The depth of the waves across and along rows, and the frame's centre.
struct TWaveShape {
    // The wave depth is a fifth of the frame side, but at least 2. For example, W = 640 gives AmpX
    // = 128, while W = 8 gives max(2, 1) = 2. The centre is kept as a double, so W = 641 gives Cx
    // = 320.5.
    explicit TWaveShape(const TCanvas& c)
        : AmpX(std::max(2, c.W / 5))
        , AmpY(std::max(2, c.H / 5))
        , Cx(c.W / 2.0)
        , Cy(c.H / 2.0)
    {}
    const int AmpX, AmpY;
    const double Cx, Cy;
};

// Left, Right, LeftRightOut, LeftRightIn.
void WaveAlongRows(const TCanvas& c, TWave kind)
{
    // A structured binding takes the members in their declared order: AmpX, AmpY, Cx, Cy.
    // Reordering the fields of TWaveShape would silently swap these names in all four functions.
    const auto [ampX, ampY, cx, cy] = TWaveShape(c);
    const double p = c.P;
    std::vector<TSpan> spans;
    // Fronts move along rows; the ragged edge runs down the frame.
    const bool centre = kind == TWave::LeftRightOut || kind == TWave::LeftRightIn;
    // The extra ampX makes up for the per-row offset subtracted below. At p = 1, pos = W + ampX -
    // n[y] for the edge kinds, which reaches the far edge wherever n[y] <= ampX. The centre kinds
    // only need to cover half the frame, from cx.
    const double travel = centre ? cx + ampX : c.W + ampX;
    const auto n = WaveOffsets(c.H, ampX, c.Seed, static_cast<std::uint32_t>(kind));
    for (int y = 0; y < c.H; ++y) {
        // For example, with W = 640, ampX = 128, p = 0.5 and n[y] = 50, travel is 768, so pos =
        // 384 - 50 = 334; for Right, the span is [0, 334).
        const int pos = Round(p * travel) - n[static_cast<std::size_t>(y)];
        spans.clear();
        switch (kind) {
        case TWave::Left:
            spans.push_back({c.W - pos, c.W});
            break;
        case TWave::Right:
            spans.push_back({0, pos});
            break;
        case TWave::LeftRightOut:
            spans.push_back({Round(cx - pos), Round(cx + pos)});
            break;
        // This branch handles LeftRightIn: two fronts enter from both edges, each pos deep, and
        // meet at the centre.
        default:
            spans.push_back({0, pos});
            spans.push_back({c.W - pos, c.W});
            break;
        }
        c.ComposeRow(y, spans);
    }
}

// TopLeft, BottomLeft, TopRight, BottomRight, TopBottomLeft, TopBottomRight.
void WaveDiagonal(const TCanvas& c, TWave kind)
{
    const auto [ampX, ampY, cx, cy] = TWaveShape(c);
    const double p = c.P;
    std::vector<TSpan> spans;
    // Diagonal fronts measured along rows: x + (distance of the row from the start) * W / H.
    const double slope = static_cast<double>(c.W) / c.H;
    const bool chevron = kind == TWave::TopBottomLeft || kind == TWave::TopBottomRight;
    // For a chevron, rowDistance is at most cy, so the lag is at most cy * W / H = W / 2, and a
    // travel of W + cx + ampX is enough.
    const double travel = (chevron ? c.W + cx : 2.0 * c.W) + ampX;
    const auto n = WaveOffsets(c.H, ampX, c.Seed, static_cast<std::uint32_t>(kind));
    const bool fromLeft = kind == TWave::TopLeft || kind == TWave::BottomLeft || kind == TWave::TopBottomLeft;
    for (int y = 0; y < c.H; ++y) {
        double rowDistance;
        // rowDistance is 0.5 at the top and bottom rows and about cy at the middle row, so the
        // front leads at both edges and trails in the middle.
        if (chevron)
            rowDistance = cy - std::abs(y + 0.5 - cy);
        else if (kind == TWave::TopLeft || kind == TWave::TopRight)
            rowDistance = y + 0.5;
        else
            rowDistance = c.H - y - 0.5;
        const int pos = Round(p * travel - rowDistance * slope) - n[static_cast<std::size_t>(y)];
        spans.clear();
        if (fromLeft)
            spans.push_back({0, pos});
        else
            spans.push_back({c.W - pos, c.W});
        c.ComposeRow(y, spans);
    }
}

// Up, Down, UpDownIn, UpDownOut, LeftRightUp, LeftRightDown.
void WaveAlongColumns(const TCanvas& c, TWave kind)
{
    const auto [ampX, ampY, cx, cy] = TWaveShape(c);
    const double p = c.P;
    // Fronts move along columns: a per-column threshold row.
    const auto n = WaveOffsets(c.W, ampY, c.Seed, static_cast<std::uint32_t>(kind));
    const double slope = static_cast<double>(c.H) / c.W;
    // lo and hi hold one row range per column. They are filled once here, and then each row
    // compares its y with every column's range.
    std::vector<int> lo(static_cast<std::size_t>(c.W)), hi(static_cast<std::size_t>(c.W));
    for (int x = 0; x < c.W; ++x) {
        const auto i = static_cast<std::size_t>(x);
        switch (kind) {
        case TWave::Up: {
            const int pos = Round(p * (c.H + ampY)) - n[i];
            lo[i] = c.H - pos, hi[i] = c.H;
            break;
        }
        case TWave::Down: {
            const int pos = Round(p * (c.H + ampY)) - n[i];
            lo[i] = 0, hi[i] = pos;
            break;
        }
        case TWave::UpDownOut: {
            const int pos = Round(p * (cy + ampY)) - n[i];
            lo[i] = Round(cy - pos), hi[i] = Round(cy + pos);
            break;
        }
        case TWave::UpDownIn: {
            // Two fronts: kept as "outside [lo, hi)".
            const int pos = Round(p * (cy + ampY)) - n[i];
            // pos is both the depth reached from the top and the depth reached from the bottom.
            // Rows outside [pos, H - pos) are selected because the call below passes Outside for
            // this kind only.
            lo[i] = pos, hi[i] = c.H - pos;
            break;
        }
        case TWave::LeftRightUp: {
            // From the two top corners downwards.
            const double colDistance = cx - std::abs(x + 0.5 - cx);
            const int pos = Round(p * (c.H + cy + ampY) - colDistance * slope) - n[i];
            lo[i] = 0, hi[i] = pos;
            break;
        }
        default: {
            // From the two bottom corners upwards.
            const double colDistance = cx - std::abs(x + 0.5 - cx);
            const int pos = Round(p * (c.H + cy + ampY) - colDistance * slope) - n[i];
            lo[i] = c.H - pos, hi[i] = c.H;
            break;
        }
        }
    }
    for (int y = 0; y < c.H; ++y)
        c.SelectRowBetween(y, lo.data(), hi.data(),
                           kind == TWave::UpDownIn ? TCanvas::TBetween::Outside : TCanvas::TBetween::Inside);
}

// CrossOut, RectangleIn: fronts along rows and columns at once.
void WaveCross(const TCanvas& c, TWave kind)
{
    const auto [ampX, ampY, cx, cy] = TWaveShape(c);
    const double p = c.P;
    std::vector<std::uint32_t> mask(static_cast<std::size_t>(c.W));
    const auto nRow = WaveOffsets(c.H, ampX, c.Seed, static_cast<std::uint32_t>(kind));
    // Offsets are requested with the kind shifted by 0, 100, 200 and 300: nRow and nRow2 for the
    // left and right fronts, nCol and nCol2 for the top and bottom fronts. CrossOut uses only nRow
    // and nCol.
    const auto nRow2 = WaveOffsets(c.H, ampX, c.Seed, static_cast<std::uint32_t>(kind) + 100u);
    const auto nCol = WaveOffsets(c.W, ampY, c.Seed, static_cast<std::uint32_t>(kind) + 200u);
    const auto nCol2 = WaveOffsets(c.W, ampY, c.Seed, static_cast<std::uint32_t>(kind) + 300u);
    std::vector<int> lo(static_cast<std::size_t>(c.W)), hi(static_cast<std::size_t>(c.W));
    const bool cross = kind == TWave::CrossOut;
    for (int x = 0; x < c.W; ++x) {
        const auto i = static_cast<std::size_t>(x);
        if (cross) {
            // Horizontal arm: rows near the centre line.
            const int pos = Round(p * (cy + ampY)) - nCol[i];
            // For CrossOut, each column's [lo, hi) is the horizontal arm around the centre row.
            // The vertical arm is worked out per row below.
            lo[i] = Round(cy - pos), hi[i] = Round(cy + pos);
        } else {
            // Top and bottom fronts: rows outside [lo, hi) are new.
            lo[i] = Round(p * (cy + ampY)) - nCol[i];
            hi[i] = c.H - (Round(p * (cy + ampY)) - nCol2[i]);
        }
    }
    const int* l = lo.data();
    const int* h = hi.data();
    std::uint32_t* m = mask.data();
    for (int y = 0; y < c.H; ++y) {
        const auto i = static_cast<std::size_t>(y);
        int from, to;
        if (cross) {
            const int pos = Round(p * (cx + ampX)) - nRow[i];
            from = Round(cx - pos), to = Round(cx + pos);
            for (int x = 0; x < c.W; ++x)
                m[x] = 0u - static_cast<std::uint32_t>(((y >= l[x]) & (y < h[x])) | ((x >= from) & (x < to)));
        } else {
            from = Round(p * (cx + ampX)) - nRow[i];
            to = c.W - (Round(p * (cx + ampX)) - nRow2[i]);
            for (int x = 0; x < c.W; ++x)
                m[x] = 0u - static_cast<std::uint32_t>((y < l[x]) | (y >= h[x]) | (x < from) | (x >= to));
        }
        c.SelectRow(y, m);
    }
}

}  // namespace

// Sends each wave kind to the function for its front geometry. A TWave value not listed in the
// switch draws nothing.
void Wave(const TCanvas& c, const TEffectParams& params)
{
    const TWave kind = params.Wave;
    switch (kind) {
    case TWave::Left:
    case TWave::Right:
    case TWave::LeftRightOut:
    case TWave::LeftRightIn:
        WaveAlongRows(c, kind);
        break;
    case TWave::TopLeft:
    case TWave::BottomLeft:
    case TWave::TopRight:
    case TWave::BottomRight:
    case TWave::TopBottomLeft:
    case TWave::TopBottomRight:
        WaveDiagonal(c, kind);
        break;
    case TWave::Up:
    case TWave::Down:
    case TWave::UpDownIn:
    case TWave::UpDownOut:
    case TWave::LeftRightUp:
    case TWave::LeftRightDown:
        WaveAlongColumns(c, kind);
        break;
    case TWave::CrossOut:
    case TWave::RectangleIn:
        WaveCross(c, kind);
        break;
    }
}

}  // namespace transition
