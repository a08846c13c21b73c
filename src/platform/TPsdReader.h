#pragma once
// Reader of the merged (composite) image of a Photoshop document: bitmap, grayscale,
// duotone, indexed, RGB and CMYK colour modes, 1, 8 and 16 bits per channel, raw or
// PackBits-compressed. Layers are not read.

#include "platform/TPictureBytes.h"

#include <QImage>
#include <QString>

// Decodes the composite image. Returns a null image and sets reason to a short text
// (without the file name) when the data is not supported or damaged.
QImage ReadPsd(const TByteView& file, QString& reason);
