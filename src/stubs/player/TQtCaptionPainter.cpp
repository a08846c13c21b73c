/*
 * Turns the caption font into a Qt font whose pixel size follows the screen height. It measures
 * text with room for an outline, and draws it as a path stroked in the outline colour and then
 * filled in the text colour. A mutex serializes measuring and drawing across threads.
 */
#include "TQtCaptionPainter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The screen height, in lines, at which the font's point size is used unchanged.
constexpr double kReferenceHeight = 768.0;

}  // namespace

// The size is clamped to 1..500 points. Style bits 1, 2, 4 and 8 turn on bold, italic, underline
// and strike-out.
TQtCaptionPainter::TQtCaptionPainter(const player::TPlayerFont& font)
    : m_font(QString::fromStdString(font.Name))
    , m_points(std::clamp(font.Size, 1, 500))
{
    m_font.setBold(font.Style & 1);
    m_font.setItalic(font.Style & 2);
    m_font.setUnderline(font.Style & 4);
    m_font.setStrikeOut(font.Style & 8);
    m_font.setStyleHint(QFont::SansSerif);
    const std::uint32_t pixel = player::PixelOfColor(font.Color);
    m_color = QColor::fromRgb(pixel);
    // A dark outline for light text and a light one for dark text.
    m_outline = qGray(pixel) >= 128 ? QColor(0, 0, 0, 220) : QColor(255, 255, 255, 220);
}

QFont TQtCaptionPainter::FontFor(int screenHeight) const
{
    QFont font = m_font;
    // Points at 96 dots per inch, as on the screens the fonts were chosen for; larger on
    // screens of more than 768 lines, and smaller only in windows below 480 lines (the
    // preview of a settings dialog).
    const double h = std::max(1, screenHeight);
    // Example: 12 points on a 1080-line screen gives scale 1080/768 = 1.406, and 12*96/72*1.406 =
    // 22.5 pixels, rounded to 23. On a 600-line screen the scale is 1, giving 16 pixels. In a
    // 240-line preview it is 0.5, giving 8 pixels.
    const double scale = h < 480.0 ? h / 480.0 : std::max(1.0, h / kReferenceHeight);
    const double pixels = m_points * 96.0 / 72.0 * scale;
    font.setPixelSize(std::max(4, static_cast<int>(std::lround(pixels))));
    return font;
}

int TQtCaptionPainter::OutlineWidth(int screenHeight) const
{
    // One tenth of the pixel size, but at least 1: a 23-pixel font gets an outline of 2.
    return std::max(1, FontFor(screenHeight).pixelSize() / 10);
}

player::TTextSize TQtCaptionPainter::Measure(const std::string& text, int screenHeight)
{
    std::lock_guard lock(m_mutex);
    const QFontMetricsF metrics(FontFor(screenHeight));
    // The stroke is twice the outline wide, so it spreads one outline width past the glyphs. The
    // padding of two outline widths on each side leaves room for it.
    const int pad = 2 * OutlineWidth(screenHeight);
    const QRectF bounds = metrics.boundingRect(QString::fromStdString(text));
    // The wider of the ink bounds and the advance is used, so neither italic overhang nor trailing
    // spaces are cut off.
    return {
        static_cast<int>(std::ceil(std::max(bounds.width(), metrics.horizontalAdvance(QString::fromStdString(text))))) +
            2 * pad,
        static_cast<int>(std::ceil(metrics.height())) + 2 * pad};
}

void TQtCaptionPainter::Draw(TFrameView frame, TPictureRect box, const std::string& text, int screenHeight)
{
    std::lock_guard lock(m_mutex);
    // Wraps the frame's pixels in place. Stride counts pixels, hence the factor of 4 to get bytes
    // per line.
    QImage target(reinterpret_cast<uchar*>(frame.Bits), frame.Width, frame.Height,
                  static_cast<qsizetype>(frame.Stride) * 4, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Clipped to the box, so nothing is drawn past the area Measure reserved.
    painter.setClipRect(QRect(box.X, box.Y, box.Width, box.Height));
    const QFont font = FontFor(screenHeight);
    const QFontMetricsF metrics(font);
    const int outline = OutlineWidth(screenHeight);
    const int pad = 2 * outline;
    QPainterPath path;
    // The baseline sits at the box top plus the padding plus the ascent, the same layout Measure
    // assumed.
    path.addText(QPointF(box.X + pad, box.Y + pad + metrics.ascent()), font, QString::fromStdString(text));
    QPen pen(m_outline, 2.0 * outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // The stroke is drawn first and the fill second, so the fill covers the stroke's inner half
    // and the outline shows only around the glyphs.
    painter.strokePath(path, pen);
    painter.fillPath(path, m_color);
}
