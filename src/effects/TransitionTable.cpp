// The effect numbers: which family draws each one, with which parameters.

#include "effects/TransitionDraw.h"

#include <array>

namespace transition {

namespace {

using D = TDir;
using K = TCorner;

// Each entry pairs an effect number with the function that draws it and its parameters. The
// designated initialisers name only the fields an effect uses, so every other field keeps its
// default. Entries are grouped by family, not sorted. The numbers run from 1 to 118 and from 123
// to 127, which is the 123 entries the array size states; 0 and 119 to 122 have no entry. Adding
// an effect means raising the size along with the list, because extra initialisers do not compile.
constexpr std::array<TEffectEntry, 123> EffectTable = {{
    // Slide wiping
    {1, SlideStretch, {.Dir = D::Left}},
    {2, SlideStretch, {.Dir = D::Right}},
    {18, SlideStretch, {.Dir = D::Up}},
    {19, SlideStretch, {.Dir = D::Down}},
    {3, SlideExtend, {.Dir = D::Left}},
    {4, SlideExtend, {.Dir = D::Right}},
    {20, SlideExtend, {.Dir = D::Up}},
    {21, SlideExtend, {.Dir = D::Down}},
    // Regular wiping
    {5, Wipe, {.Dir = D::Left}},
    {6, Wipe, {.Dir = D::Right}},
    {23, Wipe, {.Dir = D::Up}},
    {22, Wipe, {.Dir = D::Down}},
    {7, WipeStretch, {.Dir = D::Left}},
    {8, WipeStretch, {.Dir = D::Right}},
    {24, WipeStretch, {.Dir = D::Up}},
    {25, WipeStretch, {.Dir = D::Down}},
    {15, Scroll, {.Dir = D::Left}},
    {14, Scroll, {.Dir = D::Right}},
    {32, Scroll, {.Dir = D::Up}},
    {31, Scroll, {.Dir = D::Down}},
    // Expand show
    {12, ExpandPlain, {.Axis = TAxis::Horizontal, .Opening = TOpening::In}},
    {11, ExpandPlain, {.Axis = TAxis::Horizontal, .Opening = TOpening::Out}},
    {29, ExpandPlain, {.Axis = TAxis::Vertical, .Opening = TOpening::In}},
    {28, ExpandPlain, {.Axis = TAxis::Vertical, .Opening = TOpening::Out}},
    {9, ExpandStretch, {.Axis = TAxis::Horizontal, .Opening = TOpening::In}},
    {10, ExpandStretch, {.Axis = TAxis::Horizontal, .Opening = TOpening::Out}},
    {26, ExpandStretch, {.Axis = TAxis::Vertical, .Opening = TOpening::In}},
    {27, ExpandStretch, {.Axis = TAxis::Vertical, .Opening = TOpening::Out}},
    {13, CoverIn, {.Axis = TAxis::Horizontal}},
    {30, CoverIn, {.Axis = TAxis::Vertical}},
    {51, FourSides, {.Opening = TOpening::In, .Fill = TFill::Stretch}},
    {52, FourSides, {.Opening = TOpening::Out, .Fill = TFill::Stretch}},
    {54, FourSides, {.Opening = TOpening::In, .Fill = TFill::Plain}},
    {53, FourSides, {.Opening = TOpening::Out, .Fill = TFill::Plain}},
    {55, CornersCross, {.Fill = TFill::Plain}},
    {56, CornersCross, {.Fill = TFill::Stretch}},
    {57, OblongCross, {}},
    // Splash show
    {16, Splash, {.Dir = D::Left}},
    {17, Splash, {.Dir = D::Right}},
    {33, Splash, {.Dir = D::Up}},
    {34, Splash, {.Dir = D::Down}},
    // Corner slide
    {35, CornerSlide, {.Corner = K::TopLeft, .CornerKind = TCornerKind::Stretch}},
    {36, CornerSlide, {.Corner = K::BottomLeft, .CornerKind = TCornerKind::Stretch}},
    {37, CornerSlide, {.Corner = K::BottomRight, .CornerKind = TCornerKind::Stretch}},
    {38, CornerSlide, {.Corner = K::TopRight, .CornerKind = TCornerKind::Stretch}},
    {39, CornerSlide, {.Corner = K::TopLeft, .CornerKind = TCornerKind::Extend}},
    {40, CornerSlide, {.Corner = K::BottomLeft, .CornerKind = TCornerKind::Extend}},
    {41, CornerSlide, {.Corner = K::BottomRight, .CornerKind = TCornerKind::Extend}},
    {42, CornerSlide, {.Corner = K::TopRight, .CornerKind = TCornerKind::Extend}},
    {43, CornerSlide, {.Corner = K::TopLeft, .CornerKind = TCornerKind::Plain}},
    {44, CornerSlide, {.Corner = K::BottomLeft, .CornerKind = TCornerKind::Plain}},
    {45, CornerSlide, {.Corner = K::BottomRight, .CornerKind = TCornerKind::Plain}},
    {46, CornerSlide, {.Corner = K::TopRight, .CornerKind = TCornerKind::Plain}},
    {47, CornerSlide, {.Corner = K::TopLeft, .CornerKind = TCornerKind::Shrink}},
    {48, CornerSlide, {.Corner = K::BottomLeft, .CornerKind = TCornerKind::Shrink}},
    {49, CornerSlide, {.Corner = K::BottomRight, .CornerKind = TCornerKind::Shrink}},
    {50, CornerSlide, {.Corner = K::TopRight, .CornerKind = TCornerKind::Shrink}},
    // Blind show
    {60, Blinds, {.Dir = D::Left, .Fill = TFill::Plain}},
    {61, Blinds, {.Dir = D::Right, .Fill = TFill::Plain}},
    {71, Blinds, {.Dir = D::Up, .Fill = TFill::Plain}},
    {72, Blinds, {.Dir = D::Down, .Fill = TFill::Plain}},
    {62, Blinds, {.Dir = D::Left, .Fill = TFill::Stretch}},
    {63, Blinds, {.Dir = D::Right, .Fill = TFill::Stretch}},
    {73, Blinds, {.Dir = D::Up, .Fill = TFill::Stretch}},
    {74, Blinds, {.Dir = D::Down, .Fill = TFill::Stretch}},
    {64, BlindCross, {.Axis = TAxis::Horizontal}},
    {75, BlindCross, {.Axis = TAxis::Vertical}},
    // Arc wiping: a radius from upright turning right or left, from level turning down or up
    {58, Arc, {.Corner = K::BottomLeft, .StartAngle = 1.5 * Pi, .Turn = TTurn::Clockwise}},
    {59, Arc, {.Corner = K::BottomRight, .StartAngle = 1.5 * Pi, .Turn = TTurn::Anticlockwise}},
    {69, Arc, {.Corner = K::TopLeft, .StartAngle = 0.0, .Turn = TTurn::Clockwise}},
    {70, Arc, {.Corner = K::BottomLeft, .StartAngle = 2.0 * Pi, .Turn = TTurn::Anticlockwise}},
    {80, ArcCorner, {.Corner = K::BottomRight}},
    {81, ArcCorner, {.Corner = K::BottomLeft}},
    {82, ArcCorner, {.Corner = K::TopRight}},
    {83, ArcCorner, {.Corner = K::TopLeft}},
    {84, Circle, {.Opening = TOpening::Out}},
    {85, Circle, {.Opening = TOpening::In}},
    // Random wave
    {65, Wave, {.Wave = TWave::Left}},
    {66, Wave, {.Wave = TWave::Right}},
    {76, Wave, {.Wave = TWave::Up}},
    {77, Wave, {.Wave = TWave::Down}},
    {67, Wave, {.Wave = TWave::LeftRightOut}},
    {68, Wave, {.Wave = TWave::LeftRightIn}},
    {79, Wave, {.Wave = TWave::UpDownIn}},
    {78, Wave, {.Wave = TWave::UpDownOut}},
    {100, Wave, {.Wave = TWave::TopLeft}},
    {101, Wave, {.Wave = TWave::BottomLeft}},
    {102, Wave, {.Wave = TWave::TopRight}},
    {103, Wave, {.Wave = TWave::BottomRight}},
    {104, Wave, {.Wave = TWave::TopBottomLeft}},
    {105, Wave, {.Wave = TWave::TopBottomRight}},
    {106, Wave, {.Wave = TWave::LeftRightUp}},
    {107, Wave, {.Wave = TWave::LeftRightDown}},
    {108, Wave, {.Wave = TWave::CrossOut}},
    {109, Wave, {.Wave = TWave::RectangleIn}},
    // Box line
    {86, BoxLine, {.Fill = TFill::Plain, .BoxOrder = TBoxOrder::TopLeft}},
    {87, BoxLine, {.Fill = TFill::Plain, .BoxOrder = TBoxOrder::BottomLeft}},
    {88, BoxLine, {.Fill = TFill::Plain, .BoxOrder = TBoxOrder::TopRight}},
    {89, BoxLine, {.Fill = TFill::Plain, .BoxOrder = TBoxOrder::BottomRight}},
    {90, BoxLine, {.Fill = TFill::Stretch, .BoxOrder = TBoxOrder::TopLeft}},
    {91, BoxLine, {.Fill = TFill::Stretch, .BoxOrder = TBoxOrder::BottomLeft}},
    {92, BoxLine, {.Fill = TFill::Stretch, .BoxOrder = TBoxOrder::TopRight}},
    {93, BoxLine, {.Fill = TFill::Stretch, .BoxOrder = TBoxOrder::BottomRight}},
    {94, BoxLine, {.Fill = TFill::Stretch, .BoxOrder = TBoxOrder::TopBottomLeft}},
    {95, BoxLine, {.Fill = TFill::Stretch, .BoxOrder = TBoxOrder::TopBottomRight}},
    {96, BoxLine, {.Fill = TFill::Stretch, .BoxOrder = TBoxOrder::LeftRightUp}},
    {97, BoxLine, {.Fill = TFill::Stretch, .BoxOrder = TBoxOrder::LeftRightDown}},
    {98, BoxLine, {.Fill = TFill::Stretch, .BoxOrder = TBoxOrder::Cross}},
    {99, BoxLine, {.Fill = TFill::Plain, .BoxOrder = TBoxOrder::Alternation}},
    // Cross wiping
    {110, CrossCorner, {.Corner = K::TopLeft}},
    {111, CrossCorner, {.Corner = K::TopRight}},
    {112, CrossCorner, {.Corner = K::BottomLeft}},
    {113, CrossCorner, {.Corner = K::BottomRight}},
    {114, CrossCentre, {.Axis = TAxis::Horizontal}},
    {115, CrossCentre, {.Axis = TAxis::Vertical}},
    {116, WindMill, {}},
    // Miscellaneous
    {117, Triangle, {}},
    {118, Flash, {}},
    {127, Dissolve, {}},
    // Swarm show
    {123, Swarm, {.Dir = D::Left}},
    {124, Swarm, {.Dir = D::Right}},
    {125, Swarm, {.Dir = D::Up}},
    {126, Swarm, {.Dir = D::Down}},
}};

// The highest effect number. EffectIndex has one slot for each number from 0 up to it, 128 slots
// in all, so a higher number must raise this value before it can be listed.
constexpr int MaxEffect = 127;

// Entry of every effect number 0 ... MaxEffect (nullptr where there is none).
constexpr std::array<const TEffectEntry*, MaxEffect + 1> EffectIndex = [] {
    // Value-initialised, so every slot starts as nullptr and only numbers found in the table are
    // filled. The nullptr test below relies on this to catch a number that is listed twice.
    std::array<const TEffectEntry*, MaxEffect + 1> index{};
    // The lambda runs while the constexpr initialiser is evaluated. A throw reached here is not a
    // constant expression, so compilation fails instead of the program failing at run time. Taking
    // the addresses of EffectTable elements is allowed here because the table has static storage.
    for (const TEffectEntry& entry : EffectTable) {
        // An effect number outside the index or listed twice stops the build here.
        if (entry.Effect < 0 || entry.Effect > MaxEffect || index[static_cast<std::size_t>(entry.Effect)])
            throw "bad effect table";
        // The slot points into EffectTable itself, which lives for the whole program, so callers
        // may keep the pointer they are given.
        index[static_cast<std::size_t>(entry.Effect)] = &entry;
    }
    // The finished index is fixed at compile time, so lookups need no set-up at start-up.
    return index;
}();

}  // namespace

// Looks an effect number up in constant time. Numbers below 0 or above MaxEffect give nullptr
// before any indexing. Gaps inside the range give the nullptr left in their slot: for example, 120
// gives nullptr, while 57 gives the OblongCross entry with default parameters.
const TEffectEntry* FindEffectEntry(int effect)
{
    // Tested before the cast, because a negative int converted to std::size_t would become a huge
    // index past the array.
    if (effect < 0 || effect > MaxEffect)
        return nullptr;
    // Any value that passes the range test is a valid index, so this read stays inside the array.
    return EffectIndex[static_cast<std::size_t>(effect)];
}

}  // namespace transition
