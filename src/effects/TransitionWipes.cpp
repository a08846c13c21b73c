// Slide wiping, regular wiping and splash show: an edge crosses the frame in one direction.

#include "effects/TransitionDraw.h"

#include <algorithm>

namespace transition {

namespace {

// The whole frame moved by n pixels in direction d.
TRect Shifted(const TCanvas& c, TDir d, int n)
{
    switch (d) {
    case TDir::Left:
        return c.Bounds().Translated(-n, 0);
    case TDir::Right:
        return c.Bounds().Translated(n, 0);
    case TDir::Up:
        return c.Bounds().Translated(0, -n);
    case TDir::Down:
        return c.Bounds().Translated(0, n);
    }
    return {};
}

int Depth(const TCanvas& c, TDir d, double p)
{
    return Round(p * (Horizontal(d) ? c.W : c.H));
}

}  // namespace

// --- Regular wiping: the new picture is uncovered by an edge crossing the frame.
void Wipe(const TCanvas& c, const TEffectParams& p)
{
    const int n = Depth(c, p.Dir, c.P);
    c.Copy(c.B, EnteredPart(c, p.Dir, n));
    c.Copy(c.A, RemainingPart(c, p.Dir, n));
}

// --- Regular wiping, stretch: the whole new picture squeezed into the uncovered part.
void WipeStretch(const TCanvas& c, const TEffectParams& p)
{
    const int n = Depth(c, p.Dir, c.P);
    c.Blit(c.B, c.Bounds(), EnteredPart(c, p.Dir, n));
    c.Copy(c.A, RemainingPart(c, p.Dir, n));
}

// --- Regular wiping, scroll: the new picture pushes the old one out of the frame.
void Scroll(const TCanvas& c, const TEffectParams& p)
{
    const TDir d = p.Dir;
    const int len = Horizontal(d) ? c.W : c.H;
    const int n = Depth(c, d, c.P);
    c.Blit(c.B, c.Bounds(), Shifted(c, d, n - len), EnteredPart(c, d, n));
    c.Blit(c.A, c.Bounds(), Shifted(c, d, n), RemainingPart(c, d, n));
}

// --- Slide wiping, stretch: the new picture grows in squeezed while the old one is squeezed out.
void SlideStretch(const TCanvas& c, const TEffectParams& p)
{
    const int n = Depth(c, p.Dir, c.P);
    c.Blit(c.B, c.Bounds(), EnteredPart(c, p.Dir, n));
    c.Blit(c.A, c.Bounds(), RemainingPart(c, p.Dir, n));
}

// --- Slide wiping, extend: the new picture slides in over the old one, which stays put.
void SlideExtend(const TCanvas& c, const TEffectParams& p)
{
    const TDir d = p.Dir;
    const int len = Horizontal(d) ? c.W : c.H;
    const int n = Depth(c, d, c.P);
    c.Blit(c.B, c.Bounds(), Shifted(c, d, n - len), EnteredPart(c, d, n));
    c.Copy(c.A, RemainingPart(c, d, n));
}

// --- Splash show: a wipe whose front splashes the new picture's edge line ahead of it.
void Splash(const TCanvas& c, const TEffectParams& p)
{
    const TDir d = p.Dir;
    const int len = Horizontal(d) ? c.W : c.H;
    const int n = Depth(c, d, c.P);
    // The covered depth (uncovered part plus splash) only grows, whatever the rounding.
    const int covered = std::min(len, Round(c.P * len + std::min(c.P, 1.0 - c.P) * len / 3.0));
    const int splash = std::max(0, covered - n);
    c.Copy(c.B, EnteredPart(c, d, n));
    // The line of the new picture at the front, smeared over the splash band.
    TRect line, band;
    switch (d) {
    case TDir::Left:
        line = TRect(std::min(c.W - n, c.W - 1), 0, 1, c.H);
        band = TRect(c.W - n - splash, 0, splash, c.H);
        break;
    case TDir::Right:
        line = TRect(std::max(n - 1, 0), 0, 1, c.H);
        band = TRect(n, 0, splash, c.H);
        break;
    case TDir::Up:
        line = TRect(0, std::min(c.H - n, c.H - 1), c.W, 1);
        band = TRect(0, c.H - n - splash, c.W, splash);
        break;
    case TDir::Down:
        line = TRect(0, std::max(n - 1, 0), c.W, 1);
        band = TRect(0, n, c.W, splash);
        break;
    }
    c.Blit(c.B, line, band);
    c.Copy(c.A, RemainingPart(c, d, n + splash));
}

}  // namespace transition
