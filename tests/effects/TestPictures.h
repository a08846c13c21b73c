#pragma once
// Pictures for the transition tests: two detailed ones whose every region looks different,
// and solid ones.

#include <QImage>

#include <cmath>

inline QImage SolidPicture(int w, int h, QRgb color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Gradients crossed with a fine chequer and a per-pixel scramble: no two places alike.
inline QImage DetailedPictureA(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const unsigned n = static_cast<unsigned>(x * 73856093u ^ y * 19349663u);
            row[x] = qRgb((x * 255) / std::max(1, w - 1), (y * 255) / std::max(1, h - 1),
                          (((x / 3) + (y / 3)) % 2) * 128 + static_cast<int>(n % 97));
        }
    }
    return image;
}

// Rings around an off-centre point with a different scramble.
inline QImage DetailedPictureB(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double d = std::hypot(x - w * 0.3, y - h * 0.7);
            const unsigned n = static_cast<unsigned>(x * 2654435761u ^ y * 40503u);
            row[x] = qRgb(static_cast<int>(d * 7) % 256, static_cast<int>(n % 211), (x * y) % 256);
        }
    }
    return image;
}
