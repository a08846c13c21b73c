#pragma once
// The effect families of the transition renderer and what they share: the parameters an
// effect number sets (TEffectParams) and the geometry of edges and corners. Every family
// draws one frame onto a TCanvas from the parameters alone. Internal to the effects library.

#include "effects/TransitionCanvas.h"

#include <cmath>

namespace transition {

inline constexpr double Pi = 3.14159265358979323846;

// Direction of travel of a change that crosses the picture.
enum class TDir { Left, Right, Up, Down };
// Corner a change starts from (or turns around).
enum class TCorner { TopLeft, BottomLeft, BottomRight, TopRight };
// The axis a change moves along: Horizontal for "LeftRight" effects, Vertical for "UpDown".
enum class TAxis { Horizontal, Vertical };
// Whether the new picture opens out from the middle or closes in from the edges.
enum class TOpening { In, Out };
// Whether the new picture is cut to the part it covers or squeezed into it.
enum class TFill { Plain, Stretch };
// How a corner slide moves the pictures (see CornerSlide).
enum class TCornerKind { Stretch, Extend, Plain, Shrink };
// Which way a radius sweeps, on screen.
enum class TTurn { Clockwise, Anticlockwise };
// The fronts of a random wave (see Wave).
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
// The order in which the boxes of a box line fill (see BoxLine).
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

// What an effect number asks of its family; each family reads the fields it names.
struct TEffectParams {
    TDir Dir = TDir::Left;
    TAxis Axis = TAxis::Horizontal;
    TOpening Opening = TOpening::In;
    TFill Fill = TFill::Plain;
    TCorner Corner = TCorner::TopLeft;
    TCornerKind CornerKind = TCornerKind::Plain;
    TWave Wave = TWave::Left;
    TBoxOrder BoxOrder = TBoxOrder::TopLeft;
    double StartAngle = 0.0;  // radians, clockwise on screen from the +x axis
    TTurn Turn = TTurn::Clockwise;
};

using TDrawEffect = void (*)(const TCanvas&, const TEffectParams&);

// Slide and regular wiping, splash show (TransitionWipes.cpp); Dir.
void Wipe(const TCanvas& c, const TEffectParams& p);
void WipeStretch(const TCanvas& c, const TEffectParams& p);
void Scroll(const TCanvas& c, const TEffectParams& p);
void SlideStretch(const TCanvas& c, const TEffectParams& p);
void SlideExtend(const TCanvas& c, const TEffectParams& p);
void Splash(const TCanvas& c, const TEffectParams& p);

// Expand show and corner slide (TransitionExpand.cpp).
void ExpandPlain(const TCanvas& c, const TEffectParams& p);    // Axis, Opening
void ExpandStretch(const TCanvas& c, const TEffectParams& p);  // Axis, Opening
void CoverIn(const TCanvas& c, const TEffectParams& p);        // Axis
void FourSides(const TCanvas& c, const TEffectParams& p);      // Fill, Opening
void CornersCross(const TCanvas& c, const TEffectParams& p);   // Fill
void OblongCross(const TCanvas& c, const TEffectParams& p);
void CornerSlide(const TCanvas& c, const TEffectParams& p);  // CornerKind, Corner

// Blind show and box line (TransitionBlinds.cpp).
void Blinds(const TCanvas& c, const TEffectParams& p);      // Dir, Fill
void BlindCross(const TCanvas& c, const TEffectParams& p);  // Axis
void BoxLine(const TCanvas& c, const TEffectParams& p);     // BoxOrder, Fill

// Arc and cross wiping, triangle (TransitionArcs.cpp).
void Arc(const TCanvas& c, const TEffectParams& p);          // Corner (the pivot), StartAngle, Turn
void ArcCorner(const TCanvas& c, const TEffectParams& p);    // Corner
void Circle(const TCanvas& c, const TEffectParams& p);       // Opening
void CrossCorner(const TCanvas& c, const TEffectParams& p);  // Corner
void CrossCentre(const TCanvas& c, const TEffectParams& p);  // Axis
void WindMill(const TCanvas& c, const TEffectParams& p);
void Triangle(const TCanvas& c, const TEffectParams& p);

// Random wave (TransitionWaves.cpp); Wave.
void Wave(const TCanvas& c, const TEffectParams& p);

// Dissolve, swarm show and flash (TransitionCells.cpp).
void Dissolve(const TCanvas& c, const TEffectParams& p);
void Swarm(const TCanvas& c, const TEffectParams& p);  // Dir
void Flash(const TCanvas& c, const TEffectParams& p);

// The drawing function and parameters of an effect number; nullptr for a number that
// names no effect.
struct TEffectEntry {
    int Effect;
    TDrawEffect Draw;
    TEffectParams Params;
};
const TEffectEntry* FindEffectEntry(int effect);

// --- Geometry shared by the families.

inline int Round(double v)
{
    return static_cast<int>(std::lround(v));
}

inline bool Horizontal(TDir d)
{
    return d == TDir::Left || d == TDir::Right;
}

// The part of the frame, n pixels deep, at the edge the change enters from.
inline TRect EnteredPart(const TCanvas& c, TDir d, int n)
{
    switch (d) {
    case TDir::Left:
        return TRect(c.W - n, 0, n, c.H);
    case TDir::Right:
        return TRect(0, 0, n, c.H);
    case TDir::Up:
        return TRect(0, c.H - n, c.W, n);
    case TDir::Down:
        return TRect(0, 0, c.W, n);
    }
    return {};
}

// The rest of the frame beside EnteredPart.
inline TRect RemainingPart(const TCanvas& c, TDir d, int n)
{
    switch (d) {
    case TDir::Left:
        return TRect(0, 0, c.W - n, c.H);
    case TDir::Right:
        return TRect(n, 0, c.W - n, c.H);
    case TDir::Up:
        return TRect(0, 0, c.W, c.H - n);
    case TDir::Down:
        return TRect(0, n, c.W, c.H - n);
    }
    return {};
}

// A w x h rectangle in corner k of the frame.
inline TRect InCorner(const TCanvas& c, TCorner k, int w, int h)
{
    switch (k) {
    case TCorner::TopLeft:
        return TRect(0, 0, w, h);
    case TCorner::BottomLeft:
        return TRect(0, c.H - h, w, h);
    case TCorner::BottomRight:
        return TRect(c.W - w, c.H - h, w, h);
    case TCorner::TopRight:
        return TRect(c.W - w, 0, w, h);
    }
    return {};
}

inline bool LeftCorner(TCorner k)
{
    return k == TCorner::TopLeft || k == TCorner::BottomLeft;
}

inline bool TopCorner(TCorner k)
{
    return k == TCorner::TopLeft || k == TCorner::TopRight;
}

// Intersection of row y with the sector around (px, py) that starts at angle a0 and turns
// by sweep (radians, at most pi) clockwise on screen. Empty spans have From >= To.
TSpan SectorSpan(const TCanvas& c, int y, double px, double py, double a0, double sweep);

}  // namespace transition
