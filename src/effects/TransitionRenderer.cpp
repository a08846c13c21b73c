/*
 * Adapts QImage pictures to the frame renderer. PlacePicture lays a picture onto a filled canvas
 * of a given size. RenderTransition checks its arguments, reuses or reallocates out, wraps the
 * pixel buffers of from, to and out as 32-bit frame views, and passes them to
 * RenderTransitionFrame. The views hold raw pointers into the images, so they are only meaningful
 * during that call.
 */
#include "effects/TransitionRenderer.h"

#include <QPainter>

namespace {

// Only these formats keep one 32-bit word per pixel, which is how the frame views index the
// buffers.
bool Is32Bit(QImage::Format f)
{
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

TConstFrameView ConstView(const QImage& image)
{
    // The stride is counted in pixels, as bytesPerLine divided by 4, and may be larger than the
    // width.
    return {reinterpret_cast<const std::uint32_t*>(image.constBits()), image.width(), image.height(),
            image.bytesPerLine() / 4};
}

}  // namespace

QImage PlacePicture(const QImage& picture, const QSize& target, TPlacement placement, QRgb background)
{
    QImage canvas(target, QImage::Format_RGB32);
    if (canvas.isNull())
        return canvas;
    canvas.fill(background);
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return canvas;
    const TPictureRect r = PlacementRect(picture.width(), picture.height(), target.width(), target.height(), placement);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // A centred picture is drawn at its own size; every other placement is drawn into the
    // rectangle PlacementRect computed.
    if (placement == TPlacement::Centre)
        painter.drawImage(QPoint(r.X, r.Y), picture);  // at its own size: no scaling at all
    else
        painter.drawImage(QRect(r.X, r.Y, r.Width, r.Height), picture);
    return canvas;
}

bool RenderTransition(int effect, const QImage& from, const QImage& to, int step, int stepCount, quint32 seed,
                      QImage& out)
{
    // Checked here as well, so that out is not reallocated for a call that fails.
    if (!IsValidEffect(effect) || stepCount < 1 || step < 0 || step > stepCount)
        return false;
    if (from.isNull() || from.size() != to.size() || from.format() != to.format() || !Is32Bit(from.format()))
        return false;
    // A matching out is reused, so a caller that renders many frames into one image does not
    // allocate for each frame.
    if (out.size() != from.size() || out.format() != from.format()) {
        QImage fresh(from.size(), from.format());
        // A failed allocation gives a null image, so the call returns false before out is touched.
        if (fresh.isNull())
            return false;
        out = fresh;
    }
    // bits() gives out a buffer of its own; the callers' pictures are read without detaching.
    const TFrameView target{reinterpret_cast<std::uint32_t*>(out.bits()), out.width(), out.height(),
                            out.bytesPerLine() / 4};
    return RenderTransitionFrame(effect, ConstView(from), ConstView(to), step, stepCount, seed, target);
}
