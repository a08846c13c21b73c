#pragma once
// A photograph-like test picture (smooth shapes, fine grain) written as a JPEG, for the
// player's benchmarks.

#include <QImage>
#include <QString>

#include <cmath>
#include <cstdint>

inline QImage PhotoLikePicture(int width, int height, std::uint32_t seed = 1)
{
    QImage image(width, height, QImage::Format_RGB32);
    std::uint32_t x = 2463534242u ^ seed;
    for (int row = 0; row < height; ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int col = 0; col < width; ++col) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            const double u = double(col) / width;
            const double v = double(row) / height;
            const int grain = static_cast<int>(x & 15) - 8;
            const int r = static_cast<int>(128 + 90 * std::sin(6.0 * u + 3.0 * v + seed)) + grain;
            const int g = static_cast<int>(128 + 90 * std::sin(4.0 * v - 5.0 * u * v)) + grain;
            const int b = static_cast<int>(128 + 90 * std::cos(9.0 * u * u + 2.0 * v)) + grain;
            line[col] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return image;
}

// Writes the picture as a JPEG of quality 90 (the builders' quality); false on failure.
inline bool WritePhotoLikeJpeg(const QString& path, int width, int height, std::uint32_t seed = 1)
{
    return PhotoLikePicture(width, height, seed).save(path, "JPG", 90);
}
