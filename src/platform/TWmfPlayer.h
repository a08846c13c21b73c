#pragma once
// Player of Windows metafiles (WMF, with or without the placeable header) onto an image
// of the picture's own size: 96 pixels per inch of the placeable header's box, or the
// window extent of a plain metafile. The common drawing records are played; records that
// need a real device (palettes, regions, raster operations on the destination) are skipped.

#include "platform/TPictureBytes.h"

#include <QImage>
#include <QString>

// True when the bytes start like a WMF file.
bool LooksLikeWmf(const TByteView& file);

// Renders the metafile over a white background. Returns a null image and sets reason to
// a short text (without the file name) when the data is damaged.
QImage ReadWmf(const TByteView& file, QString& reason);
