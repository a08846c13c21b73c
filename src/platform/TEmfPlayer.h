#pragma once
// Player of enhanced metafiles (EMF) onto an image of the picture's own size: the
// header's frame (hundredths of a millimetre) at 96 pixels per inch. The common drawing
// records are played (shapes, paths, pens, brushes, fonts, text, bitmaps, mapping modes
// and world transforms); EMF+ comments and device-bound records are skipped.

#include "platform/TPictureBytes.h"

#include <QImage>
#include <QString>

// True when the bytes start like an EMF file.
bool LooksLikeEmf(const TByteView& file);

// Renders the metafile over a white background. Returns a null image and sets reason to
// a short text (without the file name) when the data is damaged.
QImage ReadEmf(const TByteView& file, QString& reason);
