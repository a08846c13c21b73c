/*
 * Paints the stored background settings onto a paint device. Each setter changes one field and
 * calls Redraw, which paints through Draw and then calls OnRedrawn. Draw(QPainter&) dispatches on
 * the mode: a solid fill; a gradient, where DrawGradient calls one of the four FillBand members
 * per colour step and m_painter and m_brush carry the pass state; or a picture laid over black and
 * then stretched, centred or tiled. m_painter is set only while a gradient is drawn, so a FillBand
 * call at any other time paints nothing.
 */
#include "media/TBackground.h"

#include "platform/TPictureLoader.h"
#include "system/UnitGlobe.h"

#include <QImage>
#include <QPainter>

TBackground::TBackground(QPaintDevice* canvas, int areaWidth, int areaHeight)
    : m_canvas(canvas)
    , m_areaWidth(areaWidth)
    , m_areaHeight(areaHeight)
{}

QColor TBackground::ToQColor(quint32 color)
{
    // Red comes from the lowest byte: 0x0000FF gives pure red.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

void TBackground::SetMode(quint8 mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    Redraw();
}

void TBackground::SetSolidColor(quint32 color)
{
    if (color == m_solidColor)
        return;
    m_solidColor = color;
    Redraw();
}

void TBackground::SetBeginColor(quint32 color)
{
    if (color == m_beginColor)
        return;
    m_beginColor = color;
    Redraw();
}

void TBackground::SetEndColor(quint32 color)
{
    if (color == m_endColor)
        return;
    m_endColor = color;
    Redraw();
}

void TBackground::SetDirection(quint8 direction)
{
    if (direction == m_direction)
        return;
    m_direction = direction;
    Redraw();
}

void TBackground::SetImageFile(const QString& fileName)
{
    if (fileName == m_imageFile)  // exact, case-sensitive
        return;
    m_imageFile = fileName;
    Redraw();
}

void TBackground::SetFillType(quint8 fillType)
{
    if (fillType == m_fillType)
        return;
    m_fillType = fillType;
    Redraw();
}

void TBackground::SetArea(QPaintDevice* canvas, int areaWidth, int areaHeight)
{
    m_canvas = canvas;
    m_areaWidth = areaWidth;
    m_areaHeight = areaHeight;
}

void TBackground::Redraw()
{
    Draw();
    if (OnRedrawn)
        OnRedrawn();
}

void TBackground::FillBand(const QRect& r)
{
    if (m_painter)
        m_painter->fillRect(r, m_brush);
}

void TBackground::FillBandTopToBottom(int from, int to)
{
    // In DrawGradient only the first step (i = 0) passes 0..0, which becomes -1..0, a line outside
    // the area in all four directions.
    if (from == to)
        from = from - 1;
    FillBand(QRect(0, from, m_areaWidth, to - from));
}

void TBackground::FillBandLeftToRight(int from, int to)
{
    if (from == to)
        from = from - 1;
    FillBand(QRect(from, 0, to - from, m_areaHeight));
}

void TBackground::FillBandBottomToTop(int from, int to)
{
    if (from == to)
        from = from - 1;
    // Mirrors the top-to-bottom band from the bottom edge: with a height of 100, the band 10..20
    // becomes rows 80..89.
    FillBand(QRect(0, m_areaHeight - to, m_areaWidth, to - from));
}

void TBackground::FillBandRightToLeft(int from, int to)
{
    if (from == to)
        from = from - 1;
    FillBand(QRect(m_areaWidth - to, 0, to - from, m_areaHeight));
}

void TBackground::DrawGradient(int size, TBandProc band)
{
    if (size <= 0 || band == nullptr)
        return;
    // At most 255 intervals; i runs from 0 to n, so there are up to 256 colour steps.
    const int n = size >= 255 ? 255 : size;
    const int begin[3] = {static_cast<int>(m_beginColor & 0xFF), static_cast<int>((m_beginColor >> 8) & 0xFF),
                          static_cast<int>((m_beginColor >> 16) & 0xFF)};
    const int end[3] = {static_cast<int>(m_endColor & 0xFF), static_cast<int>((m_endColor >> 8) & 0xFF),
                        static_cast<int>((m_endColor >> 16) & 0xFF)};
    int prev = 0;
    for (int i = 0; i <= n; ++i) {
        int value[3];
        for (int c = 0; c < 3; ++c) {
            // Quotient first, then the product, truncated toward zero.
            const double step = static_cast<double>(end[c] - begin[c]) / n;
            value[c] = begin[c] + static_cast<int>(step * i);
        }
        m_brush = QColor(value[0], value[1], value[2]);
        // Band edges scale with size: size 510 and n = 255 give next = 2i, so each band is 2
        // pixels.
        const int next = static_cast<int>(static_cast<double>(size) / n * i);
        (this->*band)(prev, next);
        prev = next;
    }
}

QRect TBackground::ClipRect(QPainter& painter) const
{
    const QRect area(0, 0, m_areaWidth, m_areaHeight);
    // Without clipping the whole area is used; otherwise the clip's bounding box, limited to the
    // area.
    if (!painter.hasClipping())
        return area;
    return painter.clipBoundingRect().toAlignedRect().intersected(area);
}

bool TBackground::Draw(QString* error)
{
    // With nothing to paint on, the call counts as a success.
    if (m_canvas == nullptr || m_areaWidth <= 0 || m_areaHeight <= 0)
        return true;
    QPainter painter;
    if (!painter.begin(m_canvas)) {
        if (error)
            *error = QStringLiteral("The background surface cannot be painted on");
        return false;
    }
    return Draw(painter, error);
}

bool TBackground::Draw(QPainter& painter, QString* error)
{
    // save and restore keep a caller's painter (a paint handler's) as it was.
    painter.save();
    // Antialiasing is turned off so band edges stay sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    bool ok = true;
    const QRect area(0, 0, m_areaWidth, m_areaHeight);
    switch (m_mode) {
    case ModeSolid:
        painter.fillRect(area, ToQColor(m_solidColor));
        break;
    case ModeGradient:
        // Lets the FillBand members paint during this pass; it is cleared right after so that
        // later calls paint nothing.
        m_painter = &painter;
        switch (m_direction) {
        case LeftToRight:
            DrawGradient(m_areaWidth, &TBackground::FillBandLeftToRight);
            break;
        case RightToLeft:
            DrawGradient(m_areaWidth, &TBackground::FillBandRightToLeft);
            break;
        case TopToBottom:
            DrawGradient(m_areaHeight, &TBackground::FillBandTopToBottom);
            break;
        case BottomToTop:
            DrawGradient(m_areaHeight, &TBackground::FillBandBottomToTop);
            break;
        default:
            break;
        }
        m_painter = nullptr;
        break;
    case ModePicture: {
        const QRect clip = ClipRect(painter);
        // A missing picture file is painted black but is not an error; only a file that exists and
        // cannot be decoded makes the result false.
        if (m_imageFile.isEmpty() || !PathExists(m_imageFile)) {
            painter.fillRect(clip, Qt::black);
            break;
        }
        QString reason;
        const QImage picture = LoadPicture(m_imageFile, &reason);
        if (picture.isNull()) {
            painter.fillRect(clip, Qt::black);
            if (error)
                *error = reason.isEmpty() ? QStringLiteral("%1: the picture cannot be read").arg(m_imageFile) : reason;
            ok = false;
            break;
        }
        // The picture over opaque black, as a bitmap of its own size.
        QImage bitmap(picture.size(), QImage::Format_RGB32);
        // Filling with black first makes any transparent parts of the picture black on an opaque
        // RGB32 bitmap.
        bitmap.fill(Qt::black);
        {
            QPainter onBitmap(&bitmap);
            onBitmap.drawImage(0, 0, picture);
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        switch (m_fillType) {
        case FillStretch:
            // Stretches the bitmap to the whole area.
            painter.drawImage(area, bitmap);
            break;
        case FillCentre:
            // Blackens the clip first, because the rectangle from FitRect may not cover it.
            painter.fillRect(clip, Qt::black);
            painter.drawImage(FitRect(bitmap.width(), bitmap.height(), m_areaWidth, m_areaHeight).toQRect(), bitmap);
            break;
        case FillTile:
            // Tiles start at the area's top-left corner, whatever brush origin the painter had.
            painter.setBrushOrigin(0, 0);
            painter.fillRect(clip, QBrush(bitmap));
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    painter.restore();
    return ok;
}
