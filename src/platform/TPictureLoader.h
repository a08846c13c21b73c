#pragma once
// One loader for every picture kind the media list accepts (.bmp .rle .dib .jpg .jpeg
// .wmf .emf .tiff .tif .psd .gif), used by inspection, preview, background and builders.

#include <QImage>
#include <QString>

// Decodes the picture at path. Returns a null image and sets error (when given) to a
// one-line reason when the file is missing or cannot be decoded.
QImage LoadPicture(const QString& path, QString* error = nullptr);
