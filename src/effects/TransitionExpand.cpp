// Expand show and corner slide: the new picture opens from the middle, closes in from the
// edges or grows from the corners.

#include "effects/TransitionDraw.h"

#include <algorithm>
#include <cmath>

namespace transition {

namespace {

// The band [from, to) across the frame along axis a (columns for Horizontal, rows for Vertical).
TRect Band(const TCanvas& c, TAxis a, int from, int to)
{
    return a == TAxis::Horizontal ? TRect(from, 0, to - from, c.H) : TRect(0, from, c.W, to - from);
}

int Length(const TCanvas& c, TAxis a)
{
    return a == TAxis::Horizontal ? c.W : c.H;
}

TRect Centred(const TCanvas& c, int w, int h)
{
    return TRect((c.W - w) / 2, (c.H - h) / 2, w, h);
}

}  // namespace

// --- Expand show, in/out: the new picture opens from the centre line or closes in from both edges.
void ExpandPlain(const TCanvas& c, const TEffectParams& p)
{
    const int len = Length(c, p.Axis);
    if (p.Opening == TOpening::Out) {
        const int n = Round(c.P * len);
        const int from = (len - n) / 2;
        c.Copy(c.A, Band(c, p.Axis, 0, from));
        c.Copy(c.B, Band(c, p.Axis, from, from + n));
        c.Copy(c.A, Band(c, p.Axis, from + n, len));
    } else {
        const int n = std::min(Round(c.P * len / 2.0), len / 2);
        c.Copy(c.B, Band(c, p.Axis, 0, n));
        c.Copy(c.A, Band(c, p.Axis, n, len - n));
        c.Copy(c.B, Band(c, p.Axis, len - n, len));
    }
}

// --- Expand show, stretch in/out: as above with the new picture (or its halves) squeezed in.
void ExpandStretch(const TCanvas& c, const TEffectParams& p)
{
    const int len = Length(c, p.Axis);
    if (p.Opening == TOpening::Out) {
        const int n = Round(c.P * len);
        const int from = (len - n) / 2;
        c.Copy(c.A, Band(c, p.Axis, 0, from));
        c.Blit(c.B, c.Bounds(), Band(c, p.Axis, from, from + n));
        c.Copy(c.A, Band(c, p.Axis, from + n, len));
    } else {
        const int half = len / 2;
        const int n = std::min(Round(c.P * len / 2.0), half);
        c.Blit(c.B, Band(c, p.Axis, 0, half), Band(c, p.Axis, 0, n));
        c.Copy(c.A, Band(c, p.Axis, n, len - n));
        c.Blit(c.B, Band(c, p.Axis, half, len), Band(c, p.Axis, len - n, len));
    }
}

// --- Expand show, cover in: the two halves of the new picture slide in from both edges.
void CoverIn(const TCanvas& c, const TEffectParams& p)
{
    const bool horizontal = p.Axis == TAxis::Horizontal;
    const int len = Length(c, p.Axis);
    const int half = len / 2;
    const int n = std::min(Round(c.P * len / 2.0), half);
    auto moved = [&](int by) { return horizontal ? c.Bounds().Translated(by, 0) : c.Bounds().Translated(0, by); };
    c.Blit(c.B, c.Bounds(), moved(n - half), Band(c, p.Axis, 0, n));
    c.Copy(c.A, Band(c, p.Axis, n, len - n));
    c.Blit(c.B, c.Bounds(), moved(len - n - half), Band(c, p.Axis, len - n, len));
}

// --- Expand show, four sides: a centred rectangle grows (out) or shrinks (in); stretch scales, plain crops.
void FourSides(const TCanvas& c, const TEffectParams& p)
{
    const bool out = p.Opening == TOpening::Out;
    const double f = out ? c.P : 1.0 - c.P;
    const TRect r = Centred(c, Round(f * c.W), Round(f * c.H));
    const TPixels& inside = out ? c.B : c.A;
    const TPixels& outside = out ? c.A : c.B;
    if (p.Fill == TFill::Stretch)
        c.Blit(inside, c.Bounds(), r);
    else
        c.Copy(inside, r);
    c.CopyExcept(outside, r);
}

// --- Expand show, corners cross in: the new picture grows from the four corners, leaving a shrinking cross.
void CornersCross(const TCanvas& c, const TEffectParams& p)
{
    const int hw = c.W / 2, hh = c.H / 2;
    const int w = std::min(Round(c.P * c.W / 2.0), hw), h = std::min(Round(c.P * c.H / 2.0), hh);
    const TRect corners[4] = {InCorner(c, TCorner::TopLeft, w, h), InCorner(c, TCorner::TopRight, w, h),
                              InCorner(c, TCorner::BottomLeft, w, h), InCorner(c, TCorner::BottomRight, w, h)};
    const TRect quarters[4] = {TRect(0, 0, hw, hh), TRect(hw, 0, c.W - hw, hh), TRect(0, hh, hw, c.H - hh),
                               TRect(hw, hh, c.W - hw, c.H - hh)};
    for (int i = 0; i < 4; ++i) {
        if (p.Fill == TFill::Stretch)
            c.Blit(c.B, quarters[i], corners[i]);
        else
            c.Copy(c.B, corners[i]);
    }
    c.CopyExcept(c.A, c.Bounds(), {corners[0], corners[1], corners[2], corners[3]});
}

// --- Expand show, oblong cross in: arms come in from the four edges along the centre lines and thicken.
void OblongCross(const TCanvas& c, const TEffectParams&)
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

// --- Corner slide: the new picture grows from a corner: stretched, sliding in (extend), uncovered
// --- (plain), or the old picture shrinks into the corner over the new one (shrink).
void CornerSlide(const TCanvas& c, const TEffectParams& p)
{
    const TCorner k = p.Corner;
    if (p.CornerKind == TCornerKind::Shrink) {
        const TRect r = InCorner(c, k, Round((1.0 - c.P) * c.W), Round((1.0 - c.P) * c.H));
        c.Blit(c.A, c.Bounds(), r);
        c.CopyExcept(c.B, r);
        return;
    }
    const int w = Round(c.P * c.W), h = Round(c.P * c.H);
    const TRect r = InCorner(c, k, w, h);
    switch (p.CornerKind) {
    case TCornerKind::Stretch:
        c.Blit(c.B, c.Bounds(), r);
        break;
    case TCornerKind::Plain:
        c.Copy(c.B, r);
        break;
    case TCornerKind::Extend: {
        // The new picture's far corner travels with the growing rectangle.
        const int dx = LeftCorner(k) ? w - c.W : c.W - w;
        const int dy = TopCorner(k) ? h - c.H : c.H - h;
        c.Blit(c.B, c.Bounds(), c.Bounds().Translated(dx, dy), r);
        break;
    }
    case TCornerKind::Shrink:
        break;
    }
    c.CopyExcept(c.A, r);
}

}  // namespace transition
