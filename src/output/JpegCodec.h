#pragma once
// JPEG through libjpeg-turbo: baseline colour encoding from 24-bit pixels, and a full
// decode that tells whether bytes are a readable JPEG picture.

#include <QByteArray>
#include <QImage>

#include <optional>

inline constexpr int PackedJpegQuality = 90;

// Encodes the picture as a baseline (not progressive) colour JPEG at the given quality.
// Transparent parts are laid over white first. Empty when the picture is null or the
// encoder fails.
QByteArray EncodeJpeg(const QImage& picture, int quality);

// Decodes the whole JPEG held in data and returns its size; nothing when the data is not
// a JPEG picture the decoder can read.
std::optional<QSize> DecodeJpegSize(const QByteArray& data);

// The picture as 24-bit RGB with transparent parts composed over white.
QImage FlattenToRgb888(const QImage& picture);
