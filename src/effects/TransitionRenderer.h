#pragma once
// QImage adapters of the transition renderer (TransitionCore.h): frames and placements on
// QImage pictures, for the editor, the preview and the command line.

#include "effects/TransitionCore.h"

#include <QImage>
#include <QSize>
#include <QtGlobal>

// A Format_RGB32 picture of size target: the picture placed as asked (PlacementRect) over
// background (a 0xAARRGGBB value), scaled smoothly. A null picture gives the background alone.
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
