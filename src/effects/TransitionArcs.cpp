// Arc wiping, cross wiping and the triangle: fronts that turn, curve or slant.

#include "effects/TransitionDraw.h"

#include <algorithm>
#include <cmath>

namespace transition {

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

// --- Arc wiping, directions: a radius sweeps a quarter turn around a corner of the frame,
// --- starting at StartAngle, uncovering the new picture.
void Arc(const TCanvas& c, const TEffectParams& p)
{
    const double px = LeftCorner(p.Corner) ? 0.0 : c.W;
    const double py = TopCorner(p.Corner) ? 0.0 : c.H;
    const double sweep = c.P * (Pi / 2.0);
    const double a0 = p.Turn == TTurn::Clockwise ? p.StartAngle : p.StartAngle - sweep;
    std::vector<TSpan> spans;
    for (int y = 0; y < c.H; ++y) {
        spans.clear();
        if (sweep > 0)
            spans.push_back(SectorSpan(c, y, px, py, a0, sweep));
        c.ComposeRow(y, spans);
    }
}

// --- Arc wiping, corners: a quarter circle of the new picture spreads out from a corner.
void ArcCorner(const TCanvas& c, const TEffectParams& p)
{
    const bool left = LeftCorner(p.Corner);
    const bool top = TopCorner(p.Corner);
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
void Circle(const TCanvas& c, const TEffectParams& p)
{
    const bool out = p.Opening == TOpening::Out;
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

// --- Cross wiping, corners: two fronts from the two edges at a corner, crossing as they go.
void CrossCorner(const TCanvas& c, const TEffectParams& p)
{
    const int w = Round(c.P * c.W), h = Round(c.P * c.H);
    const bool left = LeftCorner(p.Corner);
    const bool top = TopCorner(p.Corner);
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

// --- Cross wiping, centre cross: a bar opens from one centre line while fronts close in
// --- along Axis.
void CrossCentre(const TCanvas& c, const TEffectParams& p)
{
    const double cx = c.W / 2.0, cy = c.H / 2.0;
    std::vector<TSpan> spans;
    for (int y = 0; y < c.H; ++y) {
        spans.clear();
        if (p.Axis == TAxis::Horizontal) {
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
void WindMill(const TCanvas& c, const TEffectParams&)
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
void Triangle(const TCanvas& c, const TEffectParams&)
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

}  // namespace transition
