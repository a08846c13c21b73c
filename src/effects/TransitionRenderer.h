#pragma once
// Renders one frame of a picture transition. Pure functions: no state, no threads, no
// painter; callers (the preview view, the players, the tests) own every buffer.
//
// Direction words in effect captions name the direction the change travels: "Left"
// moves leftwards (the new picture enters at the right edge), "Up" moves upwards.
// Corner words name the corner the change starts from ("Shrink" effects shrink the old
// picture into that corner).

#include <QImage>
#include <QSize>
#include <QtGlobal>

#include <array>

// Steps of a transition when the caller does not choose another count.
inline constexpr int DefaultTransitionSteps = 32;

// True for the 123 effect numbers of the effect table.
bool IsValidEffect(int effect);

// The 123 effect numbers in the order of the effect table.
const std::array<int, 123>& TransitionEffects();

// How PlacePicture puts a picture of another size onto the target canvas.
enum class TPlacement {
    Centre,   // at its own size, centred (cropped when larger than the target)
    Fit,      // scaled with its proportions kept to the largest size that fits, centred
    Stretch,  // scaled to the target's size
};

// A Format_RGB32 picture of size target: the picture placed as asked over background
// (a 0xAARRGGBB value). A null picture gives the background alone.
QImage PlacePicture(const QImage& picture, const QSize& target, TPlacement placement, QRgb background = 0xFF000000u);

// Renders frame step of stepCount (0 <= step <= stepCount, stepCount >= 1) of effect
// from picture from to picture to into out. from and to must have the same size and the
// same 32-bit format (Format_RGB32, Format_ARGB32 or Format_ARGB32_Premultiplied); out
// is reallocated to that size and format when it differs. Frame 0 equals from, frame
// stepCount equals to. seed drives the random effects (waves, dissolve, swarm): the same
// seed gives the same frames. Returns false, leaving out untouched, when an argument is
// not acceptable.
bool RenderTransition(int effect, const QImage& from, const QImage& to, int step, int stepCount, quint32 seed,
                      QImage& out);
