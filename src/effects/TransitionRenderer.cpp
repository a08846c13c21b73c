#include "effects/TransitionRenderer.h"

#include "effects/EffectNodes.h"
#include "effects/TransitionCanvas.h"
#include "system/UnitGlobe.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

using transition::TCanvas;
using transition::TPixels;
using transition::TSpan;

namespace {

constexpr double Pi = 3.14159265358979323846;

// Direction of travel of a change that crosses the picture.
enum class TDir { Left, Right, Up, Down };
// Corner a change starts from.
enum class TCorner { TopLeft, BottomLeft, BottomRight, TopRight };

int Round(double v)
{
    return static_cast<int>(std::lround(v));
}

bool Horizontal(TDir d)
{
    return d == TDir::Left || d == TDir::Right;
}

// The part of the frame, n pixels deep, at the edge the change enters from.
QRect EnteredPart(const TCanvas& c, TDir d, int n)
{
    switch (d) {
    case TDir::Left:
        return QRect(c.W - n, 0, n, c.H);
    case TDir::Right:
        return QRect(0, 0, n, c.H);
    case TDir::Up:
        return QRect(0, c.H - n, c.W, n);
    case TDir::Down:
        return QRect(0, 0, c.W, n);
    }
    return {};
}

// The rest of the frame beside EnteredPart.
QRect RemainingPart(const TCanvas& c, TDir d, int n)
{
    switch (d) {
    case TDir::Left:
        return QRect(0, 0, c.W - n, c.H);
    case TDir::Right:
        return QRect(n, 0, c.W - n, c.H);
    case TDir::Up:
        return QRect(0, 0, c.W, c.H - n);
    case TDir::Down:
        return QRect(0, n, c.W, c.H - n);
    }
    return {};
}

// The whole frame moved by n pixels in direction d.
QRect Shifted(const TCanvas& c, TDir d, int n)
{
    switch (d) {
    case TDir::Left:
        return c.Bounds().translated(-n, 0);
    case TDir::Right:
        return c.Bounds().translated(n, 0);
    case TDir::Up:
        return c.Bounds().translated(0, -n);
    case TDir::Down:
        return c.Bounds().translated(0, n);
    }
    return {};
}

int Depth(const TCanvas& c, TDir d, double p)
{
    return Round(p * (Horizontal(d) ? c.W : c.H));
}

// A w x h rectangle in corner k of the frame.
QRect InCorner(const TCanvas& c, TCorner k, int w, int h)
{
    switch (k) {
    case TCorner::TopLeft:
        return QRect(0, 0, w, h);
    case TCorner::BottomLeft:
        return QRect(0, c.H - h, w, h);
    case TCorner::BottomRight:
        return QRect(c.W - w, c.H - h, w, h);
    case TCorner::TopRight:
        return QRect(c.W - w, 0, w, h);
    }
    return {};
}

QRect Centred(const TCanvas& c, int w, int h)
{
    return QRect((c.W - w) / 2, (c.H - h) / 2, w, h);
}

// --- Regular wiping: the new picture is uncovered by an edge crossing the frame.
void Wipe(const TCanvas& c, TDir d)
{
    const int n = Depth(c, d, c.P);
    c.Copy(c.B, EnteredPart(c, d, n));
    c.Copy(c.A, RemainingPart(c, d, n));
}

// --- Regular wiping, stretch: the whole new picture squeezed into the uncovered part.
void WipeStretch(const TCanvas& c, TDir d)
{
    const int n = Depth(c, d, c.P);
    c.Blit(c.B, c.Bounds(), EnteredPart(c, d, n));
    c.Copy(c.A, RemainingPart(c, d, n));
}

// --- Regular wiping, scroll: the new picture pushes the old one out of the frame.
void Scroll(const TCanvas& c, TDir d)
{
    const int len = Horizontal(d) ? c.W : c.H;
    const int n = Depth(c, d, c.P);
    c.Blit(c.B, c.Bounds(), Shifted(c, d, n - len), EnteredPart(c, d, n));
    c.Blit(c.A, c.Bounds(), Shifted(c, d, n), RemainingPart(c, d, n));
}

// --- Slide wiping, stretch: the new picture grows in squeezed while the old one is squeezed out.
void SlideStretch(const TCanvas& c, TDir d)
{
    const int n = Depth(c, d, c.P);
    c.Blit(c.B, c.Bounds(), EnteredPart(c, d, n));
    c.Blit(c.A, c.Bounds(), RemainingPart(c, d, n));
}

// --- Slide wiping, extend: the new picture slides in over the old one, which stays put.
void SlideExtend(const TCanvas& c, TDir d)
{
    const int len = Horizontal(d) ? c.W : c.H;
    const int n = Depth(c, d, c.P);
    c.Blit(c.B, c.Bounds(), Shifted(c, d, n - len), EnteredPart(c, d, n));
    c.Copy(c.A, RemainingPart(c, d, n));
}

// --- Splash show: a wipe whose front splashes the new picture's edge line ahead of it.
void Splash(const TCanvas& c, TDir d)
{
    const int len = Horizontal(d) ? c.W : c.H;
    const int n = Depth(c, d, c.P);
    // The covered depth (uncovered part plus splash) only grows, whatever the rounding.
    const int covered = std::min(len, Round(c.P * len + std::min(c.P, 1.0 - c.P) * len / 3.0));
    const int splash = std::max(0, covered - n);
    c.Copy(c.B, EnteredPart(c, d, n));
    // The line of the new picture at the front, smeared over the splash band.
    QRect line, band;
    switch (d) {
    case TDir::Left:
        line = QRect(std::min(c.W - n, c.W - 1), 0, 1, c.H);
        band = QRect(c.W - n - splash, 0, splash, c.H);
        break;
    case TDir::Right:
        line = QRect(std::max(n - 1, 0), 0, 1, c.H);
        band = QRect(n, 0, splash, c.H);
        break;
    case TDir::Up:
        line = QRect(0, std::min(c.H - n, c.H - 1), c.W, 1);
        band = QRect(0, c.H - n - splash, c.W, splash);
        break;
    case TDir::Down:
        line = QRect(0, std::max(n - 1, 0), c.W, 1);
        band = QRect(0, n, c.W, splash);
        break;
    }
    c.Blit(c.B, line, band);
    c.Copy(c.A, RemainingPart(c, d, n + splash));
}

// --- Expand show, in/out: the new picture opens from the centre line or closes in from both edges.
void ExpandPlain(const TCanvas& c, bool horizontal, bool out)
{
    const int len = horizontal ? c.W : c.H;
    auto rect = [&](int from, int to) {
        return horizontal ? QRect(from, 0, to - from, c.H) : QRect(0, from, c.W, to - from);
    };
    if (out) {
        const int n = Round(c.P * len);
        const int from = (len - n) / 2;
        c.Copy(c.A, rect(0, from));
        c.Copy(c.B, rect(from, from + n));
        c.Copy(c.A, rect(from + n, len));
    } else {
        const int n = std::min(Round(c.P * len / 2.0), len / 2);
        c.Copy(c.B, rect(0, n));
        c.Copy(c.A, rect(n, len - n));
        c.Copy(c.B, rect(len - n, len));
    }
}

// --- Expand show, stretch in/out: as above with the new picture (or its halves) squeezed in.
void ExpandStretch(const TCanvas& c, bool horizontal, bool out)
{
    const int len = horizontal ? c.W : c.H;
    auto rect = [&](int from, int to) {
        return horizontal ? QRect(from, 0, to - from, c.H) : QRect(0, from, c.W, to - from);
    };
    if (out) {
        const int n = Round(c.P * len);
        const int from = (len - n) / 2;
        c.Copy(c.A, rect(0, from));
        c.Blit(c.B, c.Bounds(), rect(from, from + n));
        c.Copy(c.A, rect(from + n, len));
    } else {
        const int half = len / 2;
        const int n = std::min(Round(c.P * len / 2.0), half);
        c.Blit(c.B, rect(0, half), rect(0, n));
        c.Copy(c.A, rect(n, len - n));
        c.Blit(c.B, rect(half, len), rect(len - n, len));
    }
}

// --- Expand show, cover in: the two halves of the new picture slide in from both edges.
void CoverIn(const TCanvas& c, bool horizontal)
{
    const int len = horizontal ? c.W : c.H;
    const int half = len / 2;
    const int n = std::min(Round(c.P * len / 2.0), half);
    auto rect = [&](int from, int to) {
        return horizontal ? QRect(from, 0, to - from, c.H) : QRect(0, from, c.W, to - from);
    };
    auto moved = [&](int by) { return horizontal ? c.Bounds().translated(by, 0) : c.Bounds().translated(0, by); };
    c.Blit(c.B, c.Bounds(), moved(n - half), rect(0, n));
    c.Copy(c.A, rect(n, len - n));
    c.Blit(c.B, c.Bounds(), moved(len - n - half), rect(len - n, len));
}

// --- Expand show, four sides: a centred rectangle grows (out) or shrinks (in); stretch scales, extend crops.
void FourSides(const TCanvas& c, bool stretch, bool out)
{
    const double f = out ? c.P : 1.0 - c.P;
    const QRect r = Centred(c, Round(f * c.W), Round(f * c.H));
    const TPixels& inside = out ? c.B : c.A;
    const TPixels& outside = out ? c.A : c.B;
    if (stretch)
        c.Blit(inside, c.Bounds(), r);
    else
        c.Copy(inside, r);
    c.CopyExcept(outside, r);
}

// --- Expand show, corners cross in: the new picture grows from the four corners, leaving a shrinking cross.
void CornersCross(const TCanvas& c, bool stretch)
{
    const int hw = c.W / 2, hh = c.H / 2;
    const int w = std::min(Round(c.P * c.W / 2.0), hw), h = std::min(Round(c.P * c.H / 2.0), hh);
    const QRect corners[4] = {InCorner(c, TCorner::TopLeft, w, h), InCorner(c, TCorner::TopRight, w, h),
                              InCorner(c, TCorner::BottomLeft, w, h), InCorner(c, TCorner::BottomRight, w, h)};
    const QRect quarters[4] = {QRect(0, 0, hw, hh), QRect(hw, 0, c.W - hw, hh), QRect(0, hh, hw, c.H - hh),
                               QRect(hw, hh, c.W - hw, c.H - hh)};
    for (int i = 0; i < 4; ++i) {
        if (stretch)
            c.Blit(c.B, quarters[i], corners[i]);
        else
            c.Copy(c.B, corners[i]);
    }
    c.CopyExcept(c.A, c.Bounds(), {corners[0], corners[1], corners[2], corners[3]});
}

// --- Expand show, oblong cross in: arms come in from the four edges along the centre lines and thicken.
void OblongCross(const TCanvas& c)
{
    const double cx = c.W / 2.0, cy = c.H / 2.0;
    const double reach = std::min(1.0, 2.0 * c.P);
    const int reachX = Round(reach * cx), reachY = Round(reach * cy);
    const double halfBarH = c.P * c.H / 2.0, halfBarV = c.P * c.W / 2.0;
    const int vFrom = Round(cx - halfBarV), vTo = Round(cx + halfBarV);
    std::vector<TSpan> spans;
    for (int y = 0; y < c.H; ++y) {
        spans.clear();
        if (std::abs(y + 0.5 - cy) < halfBarH) {
            spans.push_back({0, reachX});
            spans.push_back({c.W - reachX, c.W});
        }
        if (y < reachY || y >= c.H - reachY)
            spans.push_back({vFrom, vTo});
        c.ComposeRow(y, spans);
    }
}

// --- Corner slide: the new picture grows from a corner: stretched, sliding in (extend), uncovered,
// --- or the old picture shrinks into the corner over the new one (shrink).
enum class TCornerKind { Stretch, Extend, Plain, Shrink };
void CornerSlide(const TCanvas& c, TCornerKind kind, TCorner k)
{
    if (kind == TCornerKind::Shrink) {
        const QRect r = InCorner(c, k, Round((1.0 - c.P) * c.W), Round((1.0 - c.P) * c.H));
        c.Blit(c.A, c.Bounds(), r);
        c.CopyExcept(c.B, r);
        return;
    }
    const int w = Round(c.P * c.W), h = Round(c.P * c.H);
    const QRect r = InCorner(c, k, w, h);
    switch (kind) {
    case TCornerKind::Stretch:
        c.Blit(c.B, c.Bounds(), r);
        break;
    case TCornerKind::Plain:
        c.Copy(c.B, r);
        break;
    case TCornerKind::Extend: {
        // The new picture's far corner travels with the growing rectangle.
        const int dx = (k == TCorner::TopLeft || k == TCorner::BottomLeft) ? w - c.W : c.W - w;
        const int dy = (k == TCorner::TopLeft || k == TCorner::TopRight) ? h - c.H : c.H - h;
        c.Blit(c.B, c.Bounds(), c.Bounds().translated(dx, dy), r);
        break;
    }
    case TCornerKind::Shrink:
        break;
    }
    c.CopyExcept(c.A, r);
}

int StripSize(const TCanvas& c)
{
    return std::max(4, Round(std::min(c.W, c.H) / 12.0));
}

// --- Blind show, line/flex: the frame is cut into strips, each wiped in the same direction;
// --- flex squeezes each strip of the new picture into its uncovered part.
void Blinds(const TCanvas& c, TDir d, bool flex)
{
    const int s = StripSize(c);
    const bool vertical = Horizontal(d);  // strips across the direction of travel
    const int len = vertical ? c.W : c.H;
    for (int from = 0; from < len; from += s) {
        const int size = std::min(s, len - from);
        const int n = Round(c.P * size);
        QRect strip, shown;
        switch (d) {
        case TDir::Left:
            strip = QRect(from, 0, size, c.H);
            shown = QRect(from + size - n, 0, n, c.H);
            break;
        case TDir::Right:
            strip = QRect(from, 0, size, c.H);
            shown = QRect(from, 0, n, c.H);
            break;
        case TDir::Up:
            strip = QRect(0, from, c.W, size);
            shown = QRect(0, from + size - n, c.W, n);
            break;
        case TDir::Down:
            strip = QRect(0, from, c.W, size);
            shown = QRect(0, from, c.W, n);
            break;
        }
        if (flex)
            c.Blit(c.B, strip, shown);
        else
            c.Copy(c.B, shown);
        c.CopyExcept(c.A, strip, {shown});
    }
}

// --- Blind show, cross: interleaved strips wiped from opposite edges, like two combs meshing.
void BlindCross(const TCanvas& c, bool horizontalStrips)
{
    const int s = StripSize(c);
    const int len = horizontalStrips ? c.H : c.W;
    const int across = horizontalStrips ? c.W : c.H;
    const int n = Round(c.P * across);
    for (int from = 0, i = 0; from < len; from += s, ++i) {
        const int size = std::min(s, len - from);
        const bool fromStart = (i % 2) == 0;
        const int b0 = fromStart ? 0 : across - n, b1 = fromStart ? n : across;
        QRect strip = horizontalStrips ? QRect(0, from, c.W, size) : QRect(from, 0, size, c.H);
        QRect shown = horizontalStrips ? QRect(b0, from, b1 - b0, size) : QRect(from, b0, size, b1 - b0);
        c.Copy(c.B, shown);
        c.CopyExcept(c.A, strip, {shown});
    }
}

// Intersection of row y with the sector around (px, py) that starts at angle a0 and turns
// by sweep (radians, at most pi) clockwise on screen. Empty spans have From >= To.
TSpan SectorSpan(const TCanvas& c, int y, double px, double py, double a0, double sweep)
{
    const double vy = y + 0.5 - py;
    double lo = -1e18, hi = 1e18;
    // Keeps points v with cross(d, v) * sign >= 0, i.e. a*vx + b >= 0.
    auto limit = [&](double dx, double dy, double sign) {
        const double a = -dy * sign, b = dx * vy * sign;
        if (std::abs(a) < 1e-12) {
            if (b < 0)
                hi = -1e18;
            return;
        }
        const double t = -b / a;
        if (a > 0)
            lo = std::max(lo, t);
        else
            hi = std::min(hi, t);
    };
    limit(std::cos(a0), std::sin(a0), 1.0);
    limit(std::cos(a0 + sweep), std::sin(a0 + sweep), -1.0);
    if (lo > hi)
        return {0, 0};
    const double from = std::ceil(std::clamp(lo + px - 0.5, -1.0, c.W + 1.0));
    const double to = std::floor(std::clamp(hi + px - 0.5, -2.0, static_cast<double>(c.W))) + 1.0;
    return {static_cast<int>(from), static_cast<int>(to)};
}

// --- Arc wiping, directions: a radius sweeps a quarter turn around a corner, uncovering the new picture.
void Arc(const TCanvas& c, double px, double py, double start, double sweepTotal, bool clockwise)
{
    const double sweep = c.P * sweepTotal;
    const double a0 = clockwise ? start : start - sweep;
    std::vector<TSpan> spans;
    for (int y = 0; y < c.H; ++y) {
        spans.clear();
        if (sweep > 0)
            spans.push_back(SectorSpan(c, y, px, py, a0, sweep));
        c.ComposeRow(y, spans);
    }
}

// --- Arc wiping, corners: a quarter circle of the new picture spreads out from a corner.
void ArcCorner(const TCanvas& c, TCorner k)
{
    const bool left = k == TCorner::TopLeft || k == TCorner::BottomLeft;
    const bool top = k == TCorner::TopLeft || k == TCorner::TopRight;
    const double r = c.P * (std::hypot(c.W, c.H) + 1.0);
    std::vector<TSpan> spans;
    for (int y = 0; y < c.H; ++y) {
        spans.clear();
        const double dy = top ? y + 0.5 : c.H - y - 0.5;
        const double d2 = r * r - dy * dy;
        if (d2 > 0) {
            const int reach = static_cast<int>(std::floor(std::sqrt(d2) - 0.5)) + 1;
            spans.push_back(left ? TSpan{0, reach} : TSpan{c.W - reach, c.W});
        }
        c.ComposeRow(y, spans);
    }
}

// --- Arc wiping, round: a circle of the new picture opens from the centre (out) or the old one closes (in).
void Round(const TCanvas& c, bool out)
{
    const double cx = c.W / 2.0, cy = c.H / 2.0;
    const double full = std::hypot(cx, cy) + 1.0;
    const double r = (out ? c.P : 1.0 - c.P) * full;
    std::vector<TSpan> spans;
    for (int y = 0; y < c.H; ++y) {
        spans.clear();
        const double dy = y + 0.5 - cy;
        const double d2 = r * r - dy * dy;
        int from = 0, to = 0;
        if (d2 > 0) {
            const double dx = std::sqrt(d2);
            from = static_cast<int>(std::ceil(cx - dx - 0.5));
            to = static_cast<int>(std::floor(cx + dx - 0.5)) + 1;
        }
        if (out) {
            spans.push_back({from, to});
        } else if (to > from) {
            spans.push_back({0, from});
            spans.push_back({to, c.W});
        } else {
            spans.push_back({0, c.W});
        }
        c.ComposeRow(y, spans);
    }
}

// --- Random wave: a ragged, wavy front crosses the frame (seeded), from edges, centre lines or corners.
enum class TWave {
    Left,
    Right,
    Up,
    Down,
    LeftRightOut,
    LeftRightIn,
    UpDownIn,
    UpDownOut,
    TopLeft,
    BottomLeft,
    TopRight,
    BottomRight,
    TopBottomLeft,
    TopBottomRight,
    LeftRightUp,
    LeftRightDown,
    CrossOut,
    RectangleIn
};

void Wave(const TCanvas& c, TWave kind)
{
    using transition::WaveOffsets;
    const int ampX = std::max(2, c.W / 5), ampY = std::max(2, c.H / 5);
    const double cx = c.W / 2.0, cy = c.H / 2.0;
    const double p = c.P;
    std::vector<TSpan> spans;
    std::vector<quint32> mask(static_cast<std::size_t>(c.W));
    switch (kind) {
    case TWave::Left:
    case TWave::Right:
    case TWave::LeftRightOut:
    case TWave::LeftRightIn: {
        // Fronts move along rows; the ragged edge runs down the frame.
        const bool centre = kind == TWave::LeftRightOut || kind == TWave::LeftRightIn;
        const double travel = centre ? cx + ampX : c.W + ampX;
        const auto n = WaveOffsets(c.H, ampX, c.Seed, static_cast<quint32>(kind));
        for (int y = 0; y < c.H; ++y) {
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
            default:
                spans.push_back({0, pos});
                spans.push_back({c.W - pos, c.W});
                break;
            }
            c.ComposeRow(y, spans);
        }
        return;
    }
    case TWave::TopLeft:
    case TWave::BottomLeft:
    case TWave::TopRight:
    case TWave::BottomRight:
    case TWave::TopBottomLeft:
    case TWave::TopBottomRight: {
        // Diagonal fronts measured along rows: x + (distance of the row from the start) * W / H.
        const double slope = static_cast<double>(c.W) / c.H;
        const bool chevron = kind == TWave::TopBottomLeft || kind == TWave::TopBottomRight;
        const double travel = (chevron ? c.W + cx : 2.0 * c.W) + ampX;
        const auto n = WaveOffsets(c.H, ampX, c.Seed, static_cast<quint32>(kind));
        const bool fromLeft = kind == TWave::TopLeft || kind == TWave::BottomLeft || kind == TWave::TopBottomLeft;
        for (int y = 0; y < c.H; ++y) {
            double rowDistance;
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
        return;
    }
    case TWave::Up:
    case TWave::Down:
    case TWave::UpDownIn:
    case TWave::UpDownOut:
    case TWave::LeftRightUp:
    case TWave::LeftRightDown: {
        // Fronts move along columns: a per-column threshold row.
        const auto n = WaveOffsets(c.W, ampY, c.Seed, static_cast<quint32>(kind));
        const double slope = static_cast<double>(c.H) / c.W;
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
            c.SelectRowBetween(y, lo.data(), hi.data(), kind == TWave::UpDownIn);
        return;
    }
    case TWave::CrossOut:
    case TWave::RectangleIn: {
        const auto nRow = WaveOffsets(c.H, ampX, c.Seed, static_cast<quint32>(kind));
        const auto nRow2 = WaveOffsets(c.H, ampX, c.Seed, static_cast<quint32>(kind) + 100u);
        const auto nCol = WaveOffsets(c.W, ampY, c.Seed, static_cast<quint32>(kind) + 200u);
        const auto nCol2 = WaveOffsets(c.W, ampY, c.Seed, static_cast<quint32>(kind) + 300u);
        std::vector<int> lo(static_cast<std::size_t>(c.W)), hi(static_cast<std::size_t>(c.W));
        const bool cross = kind == TWave::CrossOut;
        for (int x = 0; x < c.W; ++x) {
            const auto i = static_cast<std::size_t>(x);
            if (cross) {
                // Horizontal arm: rows near the centre line.
                const int pos = Round(p * (cy + ampY)) - nCol[i];
                lo[i] = Round(cy - pos), hi[i] = Round(cy + pos);
            } else {
                // Top and bottom fronts: rows outside [lo, hi) are new.
                lo[i] = Round(p * (cy + ampY)) - nCol[i];
                hi[i] = c.H - (Round(p * (cy + ampY)) - nCol2[i]);
            }
        }
        const int* l = lo.data();
        const int* h = hi.data();
        quint32* m = mask.data();
        for (int y = 0; y < c.H; ++y) {
            const auto i = static_cast<std::size_t>(y);
            int from, to;
            if (cross) {
                const int pos = Round(p * (cx + ampX)) - nRow[i];
                from = Round(cx - pos), to = Round(cx + pos);
                for (int x = 0; x < c.W; ++x)
                    m[x] = 0u - static_cast<quint32>(((y >= l[x]) & (y < h[x])) | ((x >= from) & (x < to)));
            } else {
                from = Round(p * (cx + ampX)) - nRow[i];
                to = c.W - (Round(p * (cx + ampX)) - nRow2[i]);
                for (int x = 0; x < c.W; ++x)
                    m[x] = 0u - static_cast<quint32>((y < l[x]) | (y >= h[x]) | (x < from) | (x >= to));
            }
            c.SelectRow(y, m);
        }
        return;
    }
    }
}

// --- Box line: the frame is a grid of boxes, filled one line of boxes after another from the
// --- named corners (or the centre cross, or alternately as a chequerboard); flex squeezes each
// --- box of the new picture into its growing part.
enum class TBoxOrder {
    TopLeft,
    BottomLeft,
    TopRight,
    BottomRight,
    TopBottomLeft,
    TopBottomRight,
    LeftRightUp,
    LeftRightDown,
    Cross,
    Alternation
};
void BoxLine(const TCanvas& c, TBoxOrder order, bool flex)
{
    const int size = std::max(4, (std::min(c.W, c.H) + 7) / 8);
    const int cols = (c.W + size - 1) / size, rows = (c.H + size - 1) / size;
    auto orderOf = [&](int i, int j) {
        const int ri = rows - 1 - i, rj = cols - 1 - j;
        switch (order) {
        case TBoxOrder::TopLeft:
            return i + j;
        case TBoxOrder::BottomLeft:
            return ri + j;
        case TBoxOrder::TopRight:
            return i + rj;
        case TBoxOrder::BottomRight:
            return ri + rj;
        case TBoxOrder::TopBottomLeft:
            return std::min(i, ri) + j;
        case TBoxOrder::TopBottomRight:
            return std::min(i, ri) + rj;
        case TBoxOrder::LeftRightUp:
            return i + std::min(j, rj);
        case TBoxOrder::LeftRightDown:
            return ri + std::min(j, rj);
        case TBoxOrder::Cross:
            return std::min(std::abs(2 * i - (rows - 1)), std::abs(2 * j - (cols - 1)));
        case TBoxOrder::Alternation:
            return ((i + j) % 2) * rows + i;
        }
        return 0;
    };
    int maxOrder = 0;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            maxOrder = std::max(maxOrder, orderOf(i, j));
    const double duration = 0.35;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            const QRect box(j * size, i * size, std::min(size, c.W - j * size), std::min(size, c.H - i * size));
            const double start = maxOrder > 0 ? orderOf(i, j) * (1.0 - duration) / maxOrder : 0.0;
            const double q = std::clamp((c.P - start) / duration, 0.0, 1.0);
            const int w = Round(q * box.width()), h = Round(q * box.height());
            // The growing part starts at the box corner that faces where the change comes from.
            bool left = true, top = true;
            switch (order) {
            case TBoxOrder::BottomLeft:
                top = false;
                break;
            case TBoxOrder::TopRight:
                left = false;
                break;
            case TBoxOrder::BottomRight:
                top = false, left = false;
                break;
            case TBoxOrder::TopBottomLeft:
                top = 2 * i < rows;
                break;
            case TBoxOrder::TopBottomRight:
                top = 2 * i < rows, left = false;
                break;
            case TBoxOrder::LeftRightUp:
                left = 2 * j < cols;
                break;
            case TBoxOrder::LeftRightDown:
                left = 2 * j < cols, top = false;
                break;
            default:
                break;
            }
            QRect part;
            if (order == TBoxOrder::Cross || order == TBoxOrder::Alternation)
                part = QRect(box.left() + (box.width() - w) / 2, box.top() + (box.height() - h) / 2, w, h);
            else
                part = QRect(left ? box.left() : box.right() + 1 - w, top ? box.top() : box.bottom() + 1 - h, w, h);
            if (flex)
                c.Blit(c.B, box, part);
            else
                c.Copy(c.B, part);
            c.CopyExcept(c.A, box, {part});
        }
    }
}

// --- Cross wiping, corners: two fronts from the two edges at a corner, crossing as they go.
void CrossCorner(const TCanvas& c, TCorner k)
{
    const int w = Round(c.P * c.W), h = Round(c.P * c.H);
    const bool left = k == TCorner::TopLeft || k == TCorner::BottomLeft;
    const bool top = k == TCorner::TopLeft || k == TCorner::TopRight;
    std::vector<TSpan> spans;
    for (int y = 0; y < c.H; ++y) {
        spans.clear();
        const bool rowNew = top ? y < h : y >= c.H - h;
        if (rowNew)
            spans.push_back({0, c.W});
        else
            spans.push_back(left ? TSpan{0, w} : TSpan{c.W - w, c.W});
        c.ComposeRow(y, spans);
    }
}

// --- Cross wiping, centre cross: a bar opens from one centre line while fronts close in on the other axis.
void CrossCentre(const TCanvas& c, bool leftRight)
{
    const double cx = c.W / 2.0, cy = c.H / 2.0;
    std::vector<TSpan> spans;
    for (int y = 0; y < c.H; ++y) {
        spans.clear();
        if (leftRight) {
            if (std::abs(y + 0.5 - cy) < c.P * cy) {
                spans.push_back({0, c.W});
            } else {
                const int n = Round(c.P * cx);
                spans.push_back({0, n});
                spans.push_back({c.W - n, c.W});
            }
        } else {
            const int n = Round(c.P * c.H / 2.0);
            if (y < n || y >= c.H - n)
                spans.push_back({0, c.W});
            else
                spans.push_back({Round(cx - c.P * cx), Round(cx + c.P * cx)});
        }
        c.ComposeRow(y, spans);
    }
}

// --- Cross wiping, windmill: four blades turn around the centre, each sweeping a quarter.
void WindMill(const TCanvas& c)
{
    const double cx = c.W / 2.0, cy = c.H / 2.0;
    const double sweep = c.P * Pi / 2.0;
    std::vector<TSpan> spans;
    for (int y = 0; y < c.H; ++y) {
        spans.clear();
        for (int blade = 0; blade < 4; ++blade)
            spans.push_back(SectorSpan(c, y, cx, cy, blade * Pi / 2.0, sweep));
        c.ComposeRow(y, spans);
    }
}

// --- Triangle: a triangle of the new picture grows from the centre until it covers the frame.
void Triangle(const TCanvas& c)
{
    // Equilateral, pointing up, centred: apex 2s above the centre, base s below it.
    const double cx = c.W / 2.0, cy = c.H / 2.0;
    const double root3 = std::sqrt(3.0);
    const double full = std::max(cy + 1.0, (cy + root3 * cx) / 2.0 + 1.0) * 1.02;
    const double s = c.P * full;
    const double apex = cy - 2.0 * s, base = cy + s;
    std::vector<TSpan> spans;
    for (int y = 0; y < c.H; ++y) {
        spans.clear();
        const double yc = y + 0.5;
        if (yc >= apex && yc < base) {
            const double half = (yc - apex) / root3;
            spans.push_back(
                {static_cast<int>(std::ceil(cx - half - 0.5)), static_cast<int>(std::floor(cx + half - 0.5)) + 1});
        }
        c.ComposeRow(y, spans);
    }
}

// Side of the square cells the random effects work in: about 1/270 of the frame, a power of two.
int CellShift(const TCanvas& c)
{
    int shift = 0;
    while ((2 << shift) * 270 <= std::min(c.W, c.H))
        ++shift;
    return shift;
}

// --- Dissolve: cells of the new picture appear one by one in a seeded random order.
void Dissolve(const TCanvas& c)
{
    const int shift = CellShift(c);
    const auto threshold = static_cast<quint32>(std::min(c.P * 4294967296.0, 4294967295.0));
    const int cells = (c.W >> shift) + 1;
    std::vector<quint32> cellMask(static_cast<std::size_t>(cells));
    std::vector<quint32> mask(static_cast<std::size_t>(c.W));
    int lastCellRow = -1;
    for (int y = 0; y < c.H; ++y) {
        const int cy = y >> shift;
        if (cy != lastCellRow) {
            for (int i = 0; i < cells; ++i)
                cellMask[static_cast<std::size_t>(i)] =
                    transition::CellHash(static_cast<quint32>(i), static_cast<quint32>(cy), c.Seed) < threshold ? ~0u
                                                                                                                : 0u;
            for (int x = 0; x < c.W; ++x)
                mask[static_cast<std::size_t>(x)] = cellMask[static_cast<std::size_t>(x >> shift)];
            lastCellRow = cy;
        }
        c.SelectRow(y, mask.data());
    }
}

// --- Swarm show: a swarm of cells of the new picture flies ahead of a front crossing the frame.

// The random lag of every cell of the swarm (how far it trails the front), kept between the
// frames of one transition: it depends only on the picture size, the seed and the direction.
struct TSwarmLags {
    int W = -1;
    int H = -1;
    quint32 Seed = 0;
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
    const auto band = static_cast<quint64>(bandPx);
    for (int cy = 0; cy < rows; ++cy) {
        int* lag = cache.Lag.data() + static_cast<std::size_t>(cy) * static_cast<std::size_t>(columns);
        for (int i = 0; i < columns; ++i) {
            const quint32 hash =
                transition::CellHash(static_cast<quint32>(i), static_cast<quint32>(cy), c.Seed ^ 0x5A5A5A5Au);
            lag[i] = static_cast<int>((static_cast<quint64>(hash >> 16) * band) >> 16);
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

void Swarm(const TCanvas& c, TDir d)
{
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

// out = (in * keep + white) / 256 per byte, in 16 bits: in * keep + white never passes 65280.
[[gnu::noinline]] void FadeRowToWhite(const quint8* __restrict in, quint8* __restrict out, int n, quint16 keep,
                                      quint16 white)
{
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<quint8>(static_cast<quint16>(static_cast<quint16>(in[i] * keep) + white) >> 8);
}

// --- Flash: the old picture brightens to white, then the new one emerges from the white.
void Flash(const TCanvas& c)
{
    const bool first = c.P < 0.5;
    const int w = first ? Round(c.P * 2.0 * 256.0) : Round((1.0 - c.P) * 2.0 * 256.0);
    const auto keep = static_cast<quint16>(256 - w);
    const auto white = static_cast<quint16>(255 * w);
    const int n = c.W * 4;
    for (int y = 0; y < c.H; ++y)
        FadeRowToWhite(reinterpret_cast<const quint8*>(first ? c.A.Row(y) : c.B.Row(y)),
                       reinterpret_cast<quint8*>(c.Row(y)), n, keep, white);
}

void Render(const TCanvas& c, int effect)
{
    using K = TCornerKind;
    switch (effect) {
    // Slide wiping
    case 1:
        SlideStretch(c, TDir::Left);
        break;
    case 2:
        SlideStretch(c, TDir::Right);
        break;
    case 18:
        SlideStretch(c, TDir::Up);
        break;
    case 19:
        SlideStretch(c, TDir::Down);
        break;
    case 3:
        SlideExtend(c, TDir::Left);
        break;
    case 4:
        SlideExtend(c, TDir::Right);
        break;
    case 20:
        SlideExtend(c, TDir::Up);
        break;
    case 21:
        SlideExtend(c, TDir::Down);
        break;
    // Regular wiping
    case 5:
        Wipe(c, TDir::Left);
        break;
    case 6:
        Wipe(c, TDir::Right);
        break;
    case 23:
        Wipe(c, TDir::Up);
        break;
    case 22:
        Wipe(c, TDir::Down);
        break;
    case 7:
        WipeStretch(c, TDir::Left);
        break;
    case 8:
        WipeStretch(c, TDir::Right);
        break;
    case 24:
        WipeStretch(c, TDir::Up);
        break;
    case 25:
        WipeStretch(c, TDir::Down);
        break;
    case 15:
        Scroll(c, TDir::Left);
        break;
    case 14:
        Scroll(c, TDir::Right);
        break;
    case 32:
        Scroll(c, TDir::Up);
        break;
    case 31:
        Scroll(c, TDir::Down);
        break;
    // Expand show
    case 12:
        ExpandPlain(c, true, false);
        break;
    case 11:
        ExpandPlain(c, true, true);
        break;
    case 29:
        ExpandPlain(c, false, false);
        break;
    case 28:
        ExpandPlain(c, false, true);
        break;
    case 9:
        ExpandStretch(c, true, false);
        break;
    case 10:
        ExpandStretch(c, true, true);
        break;
    case 26:
        ExpandStretch(c, false, false);
        break;
    case 27:
        ExpandStretch(c, false, true);
        break;
    case 13:
        CoverIn(c, true);
        break;
    case 30:
        CoverIn(c, false);
        break;
    case 51:
        FourSides(c, true, false);
        break;
    case 52:
        FourSides(c, true, true);
        break;
    case 54:
        FourSides(c, false, false);
        break;
    case 53:
        FourSides(c, false, true);
        break;
    case 55:
        CornersCross(c, false);
        break;
    case 56:
        CornersCross(c, true);
        break;
    case 57:
        OblongCross(c);
        break;
    // Splash show
    case 16:
        Splash(c, TDir::Left);
        break;
    case 17:
        Splash(c, TDir::Right);
        break;
    case 33:
        Splash(c, TDir::Up);
        break;
    case 34:
        Splash(c, TDir::Down);
        break;
    // Corner slide
    case 35:
        CornerSlide(c, K::Stretch, TCorner::TopLeft);
        break;
    case 36:
        CornerSlide(c, K::Stretch, TCorner::BottomLeft);
        break;
    case 37:
        CornerSlide(c, K::Stretch, TCorner::BottomRight);
        break;
    case 38:
        CornerSlide(c, K::Stretch, TCorner::TopRight);
        break;
    case 39:
        CornerSlide(c, K::Extend, TCorner::TopLeft);
        break;
    case 40:
        CornerSlide(c, K::Extend, TCorner::BottomLeft);
        break;
    case 41:
        CornerSlide(c, K::Extend, TCorner::BottomRight);
        break;
    case 42:
        CornerSlide(c, K::Extend, TCorner::TopRight);
        break;
    case 43:
        CornerSlide(c, K::Plain, TCorner::TopLeft);
        break;
    case 44:
        CornerSlide(c, K::Plain, TCorner::BottomLeft);
        break;
    case 45:
        CornerSlide(c, K::Plain, TCorner::BottomRight);
        break;
    case 46:
        CornerSlide(c, K::Plain, TCorner::TopRight);
        break;
    case 47:
        CornerSlide(c, K::Shrink, TCorner::TopLeft);
        break;
    case 48:
        CornerSlide(c, K::Shrink, TCorner::BottomLeft);
        break;
    case 49:
        CornerSlide(c, K::Shrink, TCorner::BottomRight);
        break;
    case 50:
        CornerSlide(c, K::Shrink, TCorner::TopRight);
        break;
    // Blind show
    case 60:
        Blinds(c, TDir::Left, false);
        break;
    case 61:
        Blinds(c, TDir::Right, false);
        break;
    case 71:
        Blinds(c, TDir::Up, false);
        break;
    case 72:
        Blinds(c, TDir::Down, false);
        break;
    case 62:
        Blinds(c, TDir::Left, true);
        break;
    case 63:
        Blinds(c, TDir::Right, true);
        break;
    case 73:
        Blinds(c, TDir::Up, true);
        break;
    case 74:
        Blinds(c, TDir::Down, true);
        break;
    case 64:
        BlindCross(c, true);
        break;
    case 75:
        BlindCross(c, false);
        break;
    // Arc wiping (angles clockwise on screen from the +x axis)
    case 58:
        Arc(c, 0.0, c.H, 1.5 * Pi, Pi / 2.0, true);
        break;  // from upright, turning right
    case 59:
        Arc(c, c.W, c.H, 1.5 * Pi, Pi / 2.0, false);
        break;  // from upright, turning left
    case 69:
        Arc(c, 0.0, 0.0, 0.0, Pi / 2.0, true);
        break;  // from level, turning down
    case 70:
        Arc(c, 0.0, c.H, 2.0 * Pi, Pi / 2.0, false);
        break;  // from level, turning up
    case 80:
        ArcCorner(c, TCorner::BottomRight);
        break;
    case 81:
        ArcCorner(c, TCorner::BottomLeft);
        break;
    case 82:
        ArcCorner(c, TCorner::TopRight);
        break;
    case 83:
        ArcCorner(c, TCorner::TopLeft);
        break;
    case 84:
        Round(c, true);
        break;
    case 85:
        Round(c, false);
        break;
    // Random wave
    case 65:
        Wave(c, TWave::Left);
        break;
    case 66:
        Wave(c, TWave::Right);
        break;
    case 76:
        Wave(c, TWave::Up);
        break;
    case 77:
        Wave(c, TWave::Down);
        break;
    case 67:
        Wave(c, TWave::LeftRightOut);
        break;
    case 68:
        Wave(c, TWave::LeftRightIn);
        break;
    case 79:
        Wave(c, TWave::UpDownIn);
        break;
    case 78:
        Wave(c, TWave::UpDownOut);
        break;
    case 100:
        Wave(c, TWave::TopLeft);
        break;
    case 101:
        Wave(c, TWave::BottomLeft);
        break;
    case 102:
        Wave(c, TWave::TopRight);
        break;
    case 103:
        Wave(c, TWave::BottomRight);
        break;
    case 104:
        Wave(c, TWave::TopBottomLeft);
        break;
    case 105:
        Wave(c, TWave::TopBottomRight);
        break;
    case 106:
        Wave(c, TWave::LeftRightUp);
        break;
    case 107:
        Wave(c, TWave::LeftRightDown);
        break;
    case 108:
        Wave(c, TWave::CrossOut);
        break;
    case 109:
        Wave(c, TWave::RectangleIn);
        break;
    // Box line
    case 86:
        BoxLine(c, TBoxOrder::TopLeft, false);
        break;
    case 87:
        BoxLine(c, TBoxOrder::BottomLeft, false);
        break;
    case 88:
        BoxLine(c, TBoxOrder::TopRight, false);
        break;
    case 89:
        BoxLine(c, TBoxOrder::BottomRight, false);
        break;
    case 90:
        BoxLine(c, TBoxOrder::TopLeft, true);
        break;
    case 91:
        BoxLine(c, TBoxOrder::BottomLeft, true);
        break;
    case 92:
        BoxLine(c, TBoxOrder::TopRight, true);
        break;
    case 93:
        BoxLine(c, TBoxOrder::BottomRight, true);
        break;
    case 94:
        BoxLine(c, TBoxOrder::TopBottomLeft, true);
        break;
    case 95:
        BoxLine(c, TBoxOrder::TopBottomRight, true);
        break;
    case 96:
        BoxLine(c, TBoxOrder::LeftRightUp, true);
        break;
    case 97:
        BoxLine(c, TBoxOrder::LeftRightDown, true);
        break;
    case 98:
        BoxLine(c, TBoxOrder::Cross, true);
        break;
    case 99:
        BoxLine(c, TBoxOrder::Alternation, false);
        break;
    // Cross wiping
    case 110:
        CrossCorner(c, TCorner::TopLeft);
        break;
    case 111:
        CrossCorner(c, TCorner::TopRight);
        break;
    case 112:
        CrossCorner(c, TCorner::BottomLeft);
        break;
    case 113:
        CrossCorner(c, TCorner::BottomRight);
        break;
    case 114:
        CrossCentre(c, true);
        break;
    case 115:
        CrossCentre(c, false);
        break;
    case 116:
        WindMill(c);
        break;
    // Miscellaneous
    case 117:
        Triangle(c);
        break;
    case 118:
        Flash(c);
        break;
    case 127:
        Dissolve(c);
        break;
    // Swarm show
    case 123:
        Swarm(c, TDir::Left);
        break;
    case 124:
        Swarm(c, TDir::Right);
        break;
    case 125:
        Swarm(c, TDir::Up);
        break;
    case 126:
        Swarm(c, TDir::Down);
        break;
    default:
        break;
    }
}

bool Is32Bit(QImage::Format f)
{
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

void CopyWhole(const QImage& src, QImage& out)
{
    const std::size_t bytes = static_cast<std::size_t>(src.width()) * 4;
    for (int y = 0; y < src.height(); ++y)
        std::memcpy(out.scanLine(y), src.constScanLine(y), bytes);
}

}  // namespace

const std::array<int, 123>& TransitionEffects()
{
    static const std::array<int, 123> effects = [] {
        std::array<int, 123> list{};
        std::size_t i = 0;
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

QImage PlacePicture(const QImage& picture, const QSize& target, TPlacement placement, QRgb background)
{
    QImage canvas(target, QImage::Format_RGB32);
    if (canvas.isNull())
        return canvas;
    canvas.fill(background);
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return canvas;
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    switch (placement) {
    case TPlacement::Centre: {
        // Floor halves keep the placement the same for negative offsets (larger pictures).
        const int x = static_cast<int>(std::floor((target.width() - picture.width()) / 2.0));
        const int y = static_cast<int>(std::floor((target.height() - picture.height()) / 2.0));
        painter.drawImage(QPoint(x, y), picture);
        break;
    }
    case TPlacement::Fit:
        painter.drawImage(FitRect(picture.width(), picture.height(), target.width(), target.height()).toQRect(),
                          picture);
        break;
    case TPlacement::Stretch:
        painter.drawImage(QRect(QPoint(0, 0), target), picture);
        break;
    }
    return canvas;
}

bool RenderTransition(int effect, const QImage& from, const QImage& to, int step, int stepCount, quint32 seed,
                      QImage& out)
{
    if (!IsValidEffect(effect) || stepCount < 1 || step < 0 || step > stepCount)
        return false;
    if (from.isNull() || from.size() != to.size() || from.format() != to.format() || !Is32Bit(from.format()))
        return false;
    if (out.size() != from.size() || out.format() != from.format()) {
        QImage fresh(from.size(), from.format());
        if (fresh.isNull())
            return false;
        out = fresh;
    }
    // Reaches the pixels without detaching the callers' pictures.
    uchar* bits = out.bits();
    if (step == 0) {
        CopyWhole(from, out);
        return true;
    }
    if (step == stepCount) {
        CopyWhole(to, out);
        return true;
    }
    const TPixels a{reinterpret_cast<const quint32*>(from.constBits()), from.bytesPerLine() / 4};
    const TPixels b{reinterpret_cast<const quint32*>(to.constBits()), to.bytesPerLine() / 4};
    const TCanvas canvas(a, b, reinterpret_cast<quint32*>(bits), out.bytesPerLine() / 4, from.width(), from.height(),
                         static_cast<double>(step) / stepCount, seed);
    Render(canvas, effect);
    return true;
}
