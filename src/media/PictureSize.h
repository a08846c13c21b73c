#pragma once
// The pixel size of a picture file for the media list. JPEG files and uncompressed
// bitmaps are measured from their headers, after the checks that find a cut-off file
// (a JPEG must reach its end marker, a bitmap must hold all its rows); every other
// picture, and any header these fast paths do not know, is loaded whole by the picture
// loader, so what is accepted is what the loader can show.

#include <QSize>
#include <QString>

#include <optional>

// Nothing, with error set to one line, when the picture cannot be loaded.
std::optional<QSize> ReadPictureSize(const QString& path, QString* error = nullptr);
