/*
 * Replays GDI-style drawing calls onto a QPainter. The canvas keeps its own device-context state
 * (pen, brush, font, current position, text and background settings) and a table of created
 * objects that records select into that state. SaveDC and RestoreDC move this state and the
 * painter's state in step. Between BeginPath and the path-ending calls, shapes are gathered into
 * Path instead of being drawn. Every shape is cut to a margin around the picture before drawing,
 * so huge coordinates cannot stall the painter. The device-independent bitmap helpers wrap header
 * and pixels in a bitmap file for Qt's reader, and RenderMetafile gives a player a white RGB32
 * image with a painter on it.
 */
#include "platform/TMetafileCanvas.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QtEndian>

#include <cmath>
#include <numbers>

namespace {

// Past this depth SaveDC does nothing, so Saved and the painter's save stack always have the same
// depth.
constexpr size_t kMaxSavedStates = 4096;
// The widest pen the painter takes.
constexpr double kMaxPenWidth = 32767;

// Pen styles and flags of the metafile formats.
constexpr uint32_t kPenStyleMask = 0x0F;
constexpr uint32_t kPenEndCapMask = 0x0F00;
constexpr uint32_t kPenJoinMask = 0xF000;

QPointF Centre(const QRectF& box)
{
    return box.center();
}

// The angle, in degrees counter-clockwise from the x axis as the picture shows it, of the
// line from the box centre to p.
double AngleOf(const QRectF& box, QPointF p)
{
    const QPointF c = Centre(box);
    // The y difference is negated because image y grows downwards, and scaling each difference by
    // the other side gives the ellipse's parametric angle, which is what arcTo takes. Example: box
    // 200 x 100 centred at 0,0, p = (100, -50), a corner: atan2(50 * 200, 100 * 100) = 45 degrees,
    // the point where the ellipse meets the line to that corner.
    return std::atan2(-(p.y() - c.y()) * box.width(), (p.x() - c.x()) * box.height()) * 180.0 / std::numbers::pi;
}

// The part of a closed polygon inside box (Sutherland-Hodgman): every edge inside box
// stays, and the new edges run along box.
QPolygonF ClipPolygon(const QPolygonF& polygon, const QRectF& box)
{
    QPolygonF out = polygon;
    // One Sutherland-Hodgman pass against one half-plane: each edge runs from the previous vertex
    // to b, wrapping from the last vertex to the first, and the previous pass's output is its
    // input.
    const auto clip = [&out](const auto& inside, const auto& cross) {
        const QPolygonF in = out;
        out.clear();
        for (qsizetype i = 0; i < in.size(); ++i) {
            const QPointF a = in[(i + in.size() - 1) % in.size()], b = in[i];
            if (inside(b)) {
                if (!inside(a))
                    out.append(cross(a, b));
                out.append(b);
            } else if (inside(a)) {
                out.append(cross(a, b));
            }
        }
    };
    // Where edge a-b meets the vertical line x. It is only called for edges whose ends lie on
    // opposite sides of that line, so b.x never equals a.x.
    const auto atX = [](double x) {
        return
            [x](QPointF a, QPointF b) { return QPointF(x, a.y() + (x - a.x()) / (b.x() - a.x()) * (b.y() - a.y())); };
    };
    const auto atY = [](double y) {
        return
            [y](QPointF a, QPointF b) { return QPointF(a.x() + (y - a.y()) / (b.y() - a.y()) * (b.x() - a.x()), y); };
    };
    const double left = box.left(), right = box.right(), top = box.top(), bottom = box.bottom();
    // The four passes run left, right, top, bottom; an empty polygon stays empty through all of
    // them.
    clip([left](QPointF p) { return p.x() >= left; }, atX(left));
    clip([right](QPointF p) { return p.x() <= right; }, atX(right));
    clip([top](QPointF p) { return p.y() >= top; }, atY(top));
    clip([bottom](QPointF p) { return p.y() <= bottom; }, atY(bottom));
    return out;
}

// The parts of an open polyline inside box (Liang-Barsky for each segment).
std::vector<QPolygonF> ClipPolyline(const QPolygonF& line, const QRectF& box)
{
    std::vector<QPolygonF> pieces;
    QPolygonF piece;
    const auto finish = [&] {
        if (piece.size() >= 2)
            pieces.push_back(piece);
        piece.clear();
    };
    // Liang-Barsky per segment: from and to are the visible part of the segment as fractions of d.
    // Example: a = (-10, 0), b = (10, 0), box x from 0 to 5: the left edge gives t = -10 / -20 =
    // 0.5, the right edge t = 15 / 20 = 0.75, so the part from (0, 0) to (5, 0) stays.
    for (qsizetype i = 1; i < line.size(); ++i) {
        const QPointF a = line[i - 1], d = line[i] - line[i - 1];
        double from = 0, to = 1;
        const double p[4] = {-d.x(), d.x(), -d.y(), d.y()};
        const double q[4] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(), box.bottom() - a.y()};
        bool visible = true;
        for (int k = 0; k < 4 && visible; ++k) {
            // A segment parallel to an edge is kept only when it lies on the inner side of that
            // edge.
            if (p[k] == 0) {
                visible = q[k] >= 0;
            } else {
                const double t = q[k] / p[k];
                // A negative p enters across this edge and raises from; a positive p leaves and
                // lowers to.
                if (p[k] < 0)
                    from = std::max(from, t);
                else
                    to = std::min(to, t);
                visible = from <= to;
            }
        }
        if (!visible) {
            finish();
            continue;
        }
        const QPointF start = a + d * from, end = a + d * to;
        // A visible part that starts where the last piece ended extends it; otherwise a new piece
        // begins.
        if (piece.isEmpty() || piece.last() != start) {
            finish();
            piece.append(start);
        }
        piece.append(end);
        // The segment leaves the box before its end, so whatever is visible next belongs to a new
        // piece.
        if (to < 1)
            finish();
    }
    finish();
    return pieces;
}

}  // namespace

TMetafileCanvas::TMetafileCanvas(QPainter& painter, int objectSlots)
    : P(painter)
{
    // A negative slot count gives an empty table, so every create and select call then does
    // nothing.
    Objects.resize(size_t(std::max(objectSlots, 0)));
    State.Pen = MakePen(0, 0, Qt::black);
    State.Brush = QBrush(Qt::white);
    State.Font.Face = QStringLiteral("DejaVu Sans");
}

TMetafileCanvas::~TMetafileCanvas()
{
    // Restores the painter once for each SaveDC that no RestoreDC undid, so the painter's save and
    // restore calls balance whatever the records did.
    for (size_t i = 0; i < Saved.size(); ++i)
        P.restore();
}

QPen TMetafileCanvas::MakePen(uint32_t style, double width, QColor colour)
{
    // Widths the painter refuses (negative, not a number, too wide) are kept out.
    const double usable = width > 0 ? std::min(width, kMaxPenWidth) : 0;
    QPen pen(colour);
    pen.setWidthF(usable);
    pen.setCosmetic(usable <= 0);
    // Zero width means a cosmetic pen one pixel wide at any scale.
    if (usable <= 0)
        pen.setWidth(1);
    // Example: style 0x2201 gives a dashed line (style 1), flat caps (0x200) and mitre joins
    // (0x2000).
    switch (style & kPenStyleMask) {
    case 1:
        pen.setStyle(Qt::DashLine);
        break;
    case 2:
        pen.setStyle(Qt::DotLine);
        break;
    case 3:
        pen.setStyle(Qt::DashDotLine);
        break;
    case 4:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    case 5:
        pen.setStyle(Qt::NoPen);
        break;
    default:
        pen.setStyle(Qt::SolidLine);
        break;
    }
    switch (style & kPenEndCapMask) {
    case 0x100:
        pen.setCapStyle(Qt::SquareCap);
        break;
    case 0x200:
        pen.setCapStyle(Qt::FlatCap);
        break;
    default:
        pen.setCapStyle(Qt::RoundCap);
        break;
    }
    switch (style & kPenJoinMask) {
    case 0x1000:
        pen.setJoinStyle(Qt::BevelJoin);
        break;
    case 0x2000:
        pen.setJoinStyle(Qt::MiterJoin);
        break;
    default:
        pen.setJoinStyle(Qt::RoundJoin);
        break;
    }
    return pen;
}

QBrush TMetafileCanvas::MakeBrush(uint32_t style, QColor colour, uint32_t hatch)
{
    switch (style) {
    case 1:  // BS_NULL
        return QBrush(Qt::NoBrush);
    case 2: {  // BS_HATCHED
        static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                      Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // A hatch index outside the six known patterns falls back to a solid brush; brush styles
        // other than null and hatched are drawn solid in the colour.
        return QBrush(colour, hatch < 6 ? kHatches[hatch] : Qt::SolidPattern);
    }
    case 0:
    default:
        return QBrush(colour);
    }
}

void TMetafileCanvas::CreateObject(TGdiObject object)
{
    // Takes the lowest empty slot; when every slot is used the object is dropped.
    for (auto& slot : Objects) {
        if (!slot) {
            slot = std::move(object);
            return;
        }
    }
}

void TMetafileCanvas::CreateObjectAt(uint32_t slot, TGdiObject object)
{
    // An existing object in the slot is replaced; an index outside the table drops the object.
    if (slot < Objects.size())
        Objects[slot] = std::move(object);
}

void TMetafileCanvas::SelectObject(uint32_t slot)
{
    // Empty or out-of-range slots leave the selection unchanged; the object's values are copied
    // into State, so deleting the slot later does not change what is selected.
    if (slot >= Objects.size() || !Objects[slot])
        return;
    const TGdiObject& object = *Objects[slot];
    if (const auto* pen = std::get_if<TGdiPen>(&object))
        State.Pen = pen->Pen;
    else if (const auto* brush = std::get_if<TGdiBrush>(&object))
        State.Brush = brush->Brush;
    else if (const auto* font = std::get_if<TGdiFont>(&object))
        State.Font = *font;
}

void TMetafileCanvas::SelectStockObject(uint32_t stock)
{
    switch (stock) {
    case 0:  // WHITE_BRUSH
        State.Brush = QBrush(Qt::white);
        break;
    case 1:  // LTGRAY_BRUSH
        State.Brush = QBrush(QColor(192, 192, 192));
        break;
    case 2:  // GRAY_BRUSH
        State.Brush = QBrush(QColor(128, 128, 128));
        break;
    case 3:  // DKGRAY_BRUSH
        State.Brush = QBrush(QColor(64, 64, 64));
        break;
    case 4:  // BLACK_BRUSH
        State.Brush = QBrush(Qt::black);
        break;
    case 5:  // NULL_BRUSH
        State.Brush = QBrush(Qt::NoBrush);
        break;
    case 6:  // WHITE_PEN
        State.Pen = MakePen(0, 0, Qt::white);
        break;
    case 7:  // BLACK_PEN
        State.Pen = MakePen(0, 0, Qt::black);
        break;
    case 8:  // NULL_PEN
        // Style 5 makes MakePen return a pen with Qt::NoPen.
        State.Pen = MakePen(5, 0, Qt::black);
        break;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
    case 17:  // fonts
        State.Font = TGdiFont{};
        State.Font.Face = QStringLiteral("DejaVu Sans");
        break;
    // Stock codes not listed change nothing.
    default:
        break;
    }
}

void TMetafileCanvas::DeleteObject(uint32_t slot)
{
    // The current selection is a copy, so drawing goes on with the deleted object's pen, brush or
    // font.
    if (slot < Objects.size())
        Objects[slot].reset();
}

void TMetafileCanvas::SaveDC()
{
    if (Saved.size() >= kMaxSavedStates)
        return;
    // The canvas state and the painter state, which holds the transform and clip, are pushed
    // together so RestoreDC can pop them in pairs.
    Saved.push_back(State);
    P.save();
}

void TMetafileCanvas::RestoreDC(int level)
{
    size_t pops = 0;
    // A negative level pops that many states; a positive level returns to the state saved at that
    // level, counting the first save as 1. Example: three saved, level 2 pops 2; level -10 pops
    // all 3; level 0, or a level above the depth, pops none.
    if (level < 0)
        pops = size_t(-int64_t(level));
    else if (level > 0 && size_t(level) <= Saved.size())
        pops = Saved.size() - size_t(level) + 1;
    pops = std::min(pops, Saved.size());
    for (size_t i = 0; i < pops; ++i) {
        State = Saved.back();
        Saved.pop_back();
        P.restore();
    }
}

QPen TMetafileCanvas::DevicePen() const
{
    QPen pen = State.Pen;
    const QTransform& t = P.transform();
    // scale is the longer of the transform's two axis vectors, the device pixels one logical unit
    // spans at most. Example: picture 800 x 600 gives limit 1600, and a 1000-unit pen at scale 2
    // becomes 800 units; at 1600 pixels it is then also wider than 800, so a dashed one draws
    // solid.
    const double scale = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
    const double limit = 2.0 * std::max(P.device()->width(), P.device()->height());
    // Once a pen is twice as wide as the picture, a line through the picture covers all of
    // it; wider pens only cost the painter time, without bound for dashed ones under a
    // stretched mapping.
    if (!pen.isCosmetic() && scale > 0 && pen.widthF() * scale > limit)
        pen.setWidthF(limit / scale);
    // Every dash of a pen wider than the picture covers most of it, and the painter fills
    // each dash on its own: such a pen draws solid, which looks the same.
    const double side = std::max(P.device()->width(), P.device()->height());
    if (pen.style() != Qt::SolidLine && pen.style() != Qt::NoPen && !pen.isCosmetic() && pen.widthF() * scale > side)
        pen.setStyle(Qt::SolidLine);
    return pen;
}

QPainterPath TMetafileCanvas::BoundedPath(const QPainterPath& path, TPathUse use) const
{
    // The painter's cost grows with the size of a shape in pixels up to millions of them,
    // wherever the picture lies. A shape reaching further than twice the picture's larger
    // side beyond it is cut there: a pen is never wider than that (DevicePen), so the cut
    // edges stay out of sight.
    const double width = P.device()->width(), height = P.device()->height();
    // Example: for an 800 x 600 picture the margin is 1602, so the box runs from -1602 to 2402
    // across and -1602 to 2202 down.
    const double margin = 2 * std::max(width, height) + 2;
    const QRectF box(-margin, -margin, width + 2 * margin, height + 2 * margin);
    const QTransform& t = P.transform();
    // A path inside the box is returned unchanged; callers compare the result with their path to
    // choose the plain, cheaper painter call.
    if (box.contains(t.mapRect(path.controlPointRect())))
        return path;
    bool invertible = false;
    const QTransform back = t.inverted(&invertible);
    // Without an inverse the cut device polygons cannot be brought back to logical units, so the
    // path is left as it is.
    if (!invertible)
        return path;
    QPainterPath bounded;
    bounded.setFillRule(path.fillRule());
    // Subpaths are flattened to device-space polygons, cut there and mapped back, so the painter's
    // transform is applied only once when the result is drawn.
    for (const QPolygonF& polygon : path.toSubpathPolygons(t)) {
        // For filling, every subpath is cut as a closed polygon; open lines to be stroked are cut
        // as polylines, so no closing edge appears.
        if (use == TPathUse::Fill || polygon.isClosed()) {
            const QPolygonF part = ClipPolygon(polygon, box);
            if (part.size() >= 2) {
                bounded.addPolygon(back.map(part));
                bounded.closeSubpath();
            }
        } else {
            for (const QPolygonF& piece : ClipPolyline(polygon, box))
                bounded.addPolygon(back.map(piece));
        }
    }
    return bounded;
}

void TMetafileCanvas::DrawShape(const QPainterPath& path, bool fill)
{
    // Inside a path bracket the shape only joins Path; the path-ending calls draw it.
    if (InPath) {
        Path.addPath(path);
        return;
    }
    // Filled shapes are closed; a line is stroked only.
    const QPainterPath bounded = BoundedPath(path, fill ? TPathUse::Fill : TPathUse::Stroke);
    P.setPen(DevicePen());
    P.setBrush(fill ? State.Brush : QBrush(Qt::NoBrush));
    P.drawPath(bounded);
}

void TMetafileCanvas::MoveTo(QPointF p)
{
    State.Position = p;
    if (InPath)
        Path.moveTo(p);
}

void TMetafileCanvas::LineTo(QPointF p)
{
    if (InPath) {
        // A path that is still empty is started at the current position, so the line runs from
        // there.
        if (Path.elementCount() == 0)
            Path.moveTo(State.Position);
        Path.lineTo(p);
    } else {
        QPainterPath line(State.Position);
        line.lineTo(p);
        const QPainterPath bounded = BoundedPath(line, TPathUse::Stroke);
        P.setPen(DevicePen());
        // Equal paths mean nothing was cut, so the plain line call is used.
        if (bounded == line)
            P.drawLine(State.Position, p);
        else
            P.drawPath(bounded);
    }
    State.Position = p;
}

void TMetafileCanvas::Polyline(const QPolygonF& points)
{
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    DrawShape(path, false);
}

void TMetafileCanvas::PolylineTo(const QPolygonF& points)
{
    for (const QPointF& p : points)
        LineTo(p);
}

void TMetafileCanvas::PolyBezier(const QPolygonF& points, bool fromCurrent)
{
    qsizetype i = 0;
    QPointF start = State.Position;
    if (!fromCurrent) {
        if (points.isEmpty())
            return;
        start = points[0];
        i = 1;
    }
    QPainterPath path;
    QPainterPath& target = InPath ? Path : path;
    // Without fromCurrent a new figure starts at the first point, even inside a path; with it, the
    // curves continue from the current position or the path's end.
    if (!fromCurrent || target.elementCount() == 0)
        target.moveTo(start);
    // Points are taken in groups of three; a trailing group of one or two is ignored. Example: 8
    // points without fromCurrent give curves from points 1 to 3 and 4 to 6, and point 7 is
    // dropped.
    for (; i + 2 < points.size(); i += 3)
        target.cubicTo(points[i], points[i + 1], points[i + 2]);
    if (fromCurrent)
        State.Position = target.currentPosition();
    if (InPath)
        return;
    const QPainterPath bounded = BoundedPath(path, TPathUse::Stroke);
    P.setPen(DevicePen());
    P.setBrush(Qt::NoBrush);
    P.drawPath(bounded);
}

void TMetafileCanvas::Polygon(const QPolygonF& points)
{
    // Fewer than two points draw nothing; the polygon is closed and filled with the current fill
    // rule.
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.setFillRule(FillRule());
    path.addPolygon(points);
    path.closeSubpath();
    DrawShape(path, true);
}

void TMetafileCanvas::PolyPolygon(const std::vector<QPolygonF>& polygons)
{
    QPainterPath path;
    path.setFillRule(FillRule());
    for (const QPolygonF& polygon : polygons) {
        // Polygons of fewer than two points are skipped; the others become closed subpaths of one
        // shape, so the fill rule acts across them all.
        if (polygon.size() < 2)
            continue;
        path.addPolygon(polygon);
        path.closeSubpath();
    }
    DrawShape(path, true);
}

void TMetafileCanvas::PolyPolyline(const std::vector<QPolygonF>& polylines)
{
    QPainterPath path;
    for (const QPolygonF& line : polylines)
        if (line.size() >= 2)
            path.addPolygon(line);
    DrawShape(path, false);
}

void TMetafileCanvas::Rectangle(const QRectF& box)
{
    QPainterPath path;
    // Normalising lets boxes given with right above left or bottom above top draw as well.
    path.addRect(box.normalized());
    DrawShape(path, true);
}

void TMetafileCanvas::RoundRect(const QRectF& box, QSizeF corner)
{
    QPainterPath path;
    // The record gives the corner ellipse's full width and height; Qt takes radii, so a 20 x 10
    // corner becomes radii 10 and 5.
    path.addRoundedRect(box.normalized(), std::abs(corner.width()) / 2, std::abs(corner.height()) / 2);
    DrawShape(path, true);
}

void TMetafileCanvas::Ellipse(const QRectF& box)
{
    QPainterPath path;
    path.addEllipse(box.normalized());
    DrawShape(path, true);
}

void TMetafileCanvas::Arc(ArcKind kind, const QRectF& rawBox, QPointF start, QPointF end)
{
    const QRectF box = rawBox.normalized();
    if (box.isEmpty())
        return;
    const double from = AngleOf(box, start);
    double sweep = AngleOf(box, end) - from;
    // Equal start and end angles give a full 360-degree ellipse. Example: from 90 to 0 gives -90,
    // so the sweep becomes 270.
    if (sweep <= 0)
        sweep += 360;  // arcs run counter-clockwise
    QPainterPath path;
    // A pie starts at the centre, so closing it adds both radii; a chord starts on the arc, so
    // closing adds the straight edge. A plain arc is stroked only.
    if (kind == ArcKind::Pie)
        path.moveTo(Centre(box));
    else
        path.arcMoveTo(box, from);
    path.arcTo(box, from, sweep);
    if (kind != ArcKind::Arc)
        path.closeSubpath();
    DrawShape(path, kind != ArcKind::Arc);
}

void TMetafileCanvas::FillRect(const QRectF& box, const QBrush& brush)
{
    QPainterPath area;
    area.addRect(box.normalized());
    // Filled with the given brush, with no outline from the current pen.
    const QPainterPath bounded = BoundedPath(area, TPathUse::Fill);
    if (bounded == area)
        P.fillRect(box.normalized(), brush);
    else
        P.fillPath(bounded, brush);
}

void TMetafileCanvas::PatBlt(const QRectF& box, uint32_t rop)
{
    switch (rop) {
    case 0x00000042:  // BLACKNESS
        FillRect(box, Qt::black);
        break;
    case 0x00FF0062:  // WHITENESS
        FillRect(box, Qt::white);
        break;
    case 0x00F00021:  // PATCOPY
        FillRect(box, State.Brush);
        break;
    default:
        break;  // raster operations that read the destination are left out
    }
}

void TMetafileCanvas::TextOut(QPointF at, const QString& text, const QRectF* opaqueBox, bool clipped)
{
    P.save();
    // An opaque box without clipping is filled with the background colour; with clipping it only
    // limits the text. The save and restore around this method undo the clip afterwards.
    if (opaqueBox && !clipped)
        FillRect(*opaqueBox, State.BkColour);
    if (opaqueBox && clipped)
        ClipToRect(*opaqueBox);
    // Fonts need the GUI application object; a program without one gets no text rather
    // than an abort.
    if (text.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        P.restore();
        return;
    }
    // Text is laid out in pixels at the mapped reference point, so that mirrored or tiny
    // logical units still give upright, well-sized glyphs.
    const QTransform t = P.transform();
    const QPointF origin = t.map(at);
    const double scaleX = std::hypot(t.m11(), t.m12());
    const double scaleY = std::hypot(t.m21(), t.m22());
    const TGdiFont& f = State.Font;
    // A negative height is the character height, and a positive one the cell height, of which 0.85
    // is taken as the character part. Zero gives 12 device pixels once multiplied by scaleY.
    // Example: height -20 at scaleY 0.5 gives 10 pixels.
    const double logical = f.Height < 0 ? -f.Height : (f.Height > 0 ? f.Height * 0.85 : 12.0 / std::max(scaleY, 1e-6));
    QFont font(f.Face.isEmpty() ? QStringLiteral("DejaVu Sans") : f.Face);
    // Glyphs larger than the picture itself only cost memory.
    const double pixels = std::min(logical * scaleY, double(std::max(P.device()->width(), P.device()->height())));
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    // Weight 0 means normal (400); other values are held to Qt's range of 100 to 900.
    font.setWeight(QFont::Weight(std::clamp(f.Weight > 0 ? f.Weight : 400, 100, 900)));
    font.setItalic(f.Italic);
    font.setUnderline(f.Underline);
    font.setStrikeOut(f.StrikeOut);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text);
    double dx = 0, dy = 0;
    // Centre needs all of its bits set and is tested before right; baseline likewise needs all its
    // bits and is tested before bottom. With no vertical flag the text is moved down by its
    // ascent, so the reference point is its top.
    if ((State.TextAlign & TaCenter) == TaCenter)
        dx = -width / 2;
    else if (State.TextAlign & TaRight)
        dx = -width;
    if ((State.TextAlign & TaBaseline) == TaBaseline)
        dy = 0;
    else if (State.TextAlign & TaBottom)
        dy = -metrics.descent();
    else
        dy = metrics.ascent();
    // Only the translation to the mapped point and the escapement, in tenths of a degree and
    // negated because y grows downwards, stay in the painter's transform.
    P.resetTransform();
    P.translate(origin);
    P.rotate(-f.Escapement / 10.0);
    // The background box behind the text is filled only when no opaque rectangle was given for it.
    if (State.BkOpaque && !opaqueBox)
        P.fillRect(QRectF(dx, dy - metrics.ascent(), width, metrics.height()), State.BkColour);
    P.setFont(font);
    P.setPen(State.TextColour);
    P.drawText(QPointF(dx, dy), text);
    P.restore();
    // The current position moves by the text width in logical units, and only for left-aligned
    // text, where dx is 0.
    if (State.TextAlign & TaUpdateCp)
        State.Position.rx() += (scaleX > 0 ? width / scaleX : 0) * (dx < 0 ? 0 : 1);
}

void TMetafileCanvas::DrawBitmap(const QRectF& target, const QImage& source, const QRectF& sourceRect)
{
    if (source.isNull() || target.normalized().isEmpty())
        return;
    QImage image = source;
    // An empty source rectangle means the whole bitmap. Example: a 100 x 100 source, from = (-50,
    // 0, 100, 100), target (0, 0, 200, 200): inside is (0, 0, 50, 100), scaleX is 2, so to becomes
    // (100, 0, 100, 200).
    QRectF from = sourceRect.isEmpty() ? QRectF(source.rect()) : sourceRect;
    // Only the part of the source rectangle inside the bitmap is drawn, onto the part of the
    // target it maps to: the painter would read pixels outside the bitmap otherwise.
    const QRectF inside = from & QRectF(source.rect());
    if (inside.isEmpty())
        return;
    const double scaleX = target.width() / from.width(), scaleY = target.height() / from.height();
    const QRectF to(target.x() + (inside.x() - from.x()) * scaleX, target.y() + (inside.y() - from.y()) * scaleY,
                    inside.width() * scaleX, inside.height() * scaleY);
    from = inside;
    // A negative target width or height mirrors the picture: the used part is copied and mirrored,
    // then drawn onto the normalised target.
    const bool mirrorX = to.width() < 0, mirrorY = to.height() < 0;
    if (mirrorX || mirrorY) {
        image = source.copy(from.toAlignedRect()).mirrored(mirrorX, mirrorY);
        from = QRectF(image.rect());
    }
    P.drawImage(to.normalized(), image, from);
}

void TMetafileCanvas::BeginPath()
{
    InPath = true;
    Path = QPainterPath();
    // The first figure of the new path starts at the current position.
    Path.moveTo(State.Position);
}

void TMetafileCanvas::AbortPath()
{
    InPath = false;
    Path = QPainterPath();
}

void TMetafileCanvas::CloseFigure()
{
    if (InPath)
        Path.closeSubpath();
}

void TMetafileCanvas::FillPath()
{
    // Each path-ending call leaves the path bracket and discards Path, whether or not anything was
    // drawn.
    InPath = false;
    Path.setFillRule(FillRule());
    P.fillPath(BoundedPath(Path, TPathUse::Fill), State.Brush);
    Path = QPainterPath();
}

void TMetafileCanvas::StrokePath()
{
    InPath = false;
    const QPainterPath bounded = BoundedPath(Path, TPathUse::Stroke);
    P.strokePath(bounded, DevicePen());
    Path = QPainterPath();
}

void TMetafileCanvas::StrokeAndFillPath()
{
    InPath = false;
    Path.setFillRule(FillRule());
    // Filled as closed figures, stroked as drawn.
    const QPainterPath stroked = BoundedPath(Path, TPathUse::Stroke);
    P.fillPath(BoundedPath(Path, TPathUse::Fill), State.Brush);
    P.strokePath(stroked, DevicePen());
    Path = QPainterPath();
}

void TMetafileCanvas::SelectClipPath()
{
    InPath = false;
    Path.setFillRule(FillRule());
    // The path is intersected with the clip already set, not put in its place.
    P.setClipPath(BoundedPath(Path, TPathUse::Fill), Qt::IntersectClip);
    Path = QPainterPath();
}

void TMetafileCanvas::ClipToRect(const QRectF& box)
{
    QPainterPath area;
    area.addRect(box.normalized());
    const QPainterPath bounded = BoundedPath(area, TPathUse::Fill);
    if (bounded == area)
        P.setClipRect(box.normalized(), Qt::IntersectClip);
    else
        P.setClipPath(bounded, Qt::IntersectClip);
}

void TMetafileCanvas::IntersectClipRect(const QRectF& box)
{
    ClipToRect(box);
}

void TMetafileCanvas::ExcludeClipRect(const QRectF& box)
{
    QPainterPath area;
    // Without a clip the starting area is the whole device mapped back into logical units. The new
    // clip then replaces the old one, which it already contains.
    if (P.hasClipping()) {
        area = P.clipPath();
    } else {
        bool invertible = false;
        const QTransform inverse = P.transform().inverted(&invertible);
        if (!invertible)
            return;
        area.addPolygon(inverse.map(QPolygonF(QRectF(0, 0, P.device()->width(), P.device()->height()))));
    }
    QPainterPath hole;
    hole.addRect(box.normalized());
    P.setClipPath(area.subtracted(BoundedPath(hole, TPathUse::Fill)));
}

void TMetafileCanvas::ResetClip()
{
    P.setClipping(false);
}

bool DibFitsData(const TByteView& info, qint64 bitsAvailable)
{
    const uint32_t headerBytes = info.U32(0);
    qint64 width = 0, height = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    // A 12-byte core header has 16-bit sizes; longer headers have a signed width and a height
    // whose sign only gives the row order, so its absolute value is used.
    if (headerBytes == 12) {
        width = info.U16(4);
        height = info.U16(6);
        bitCount = info.U16(10);
    } else {
        width = info.I32(4);
        height = std::abs(qint64(info.I32(8)));
        bitCount = info.U16(14);
        compression = info.U32(16);
    }
    if (!info.Good || !PictureSizeAllowed(width, height))
        return false;
    // One two-byte run code gives at most 255 pixels, so the bound is loose. Example: 1000 x 1000
    // pixels need at least 3907 bytes of data.
    if (compression == 1 || compression == 2) {  // RLE8, RLE4: the header gives the data size
        const uint32_t dataBytes = headerBytes >= 40 ? info.U32(20) : 0;
        return width * height <= bitsAvailable * 256 && qint64(dataBytes) <= bitsAvailable;
    }
    if (compression == 4 || compression == 5)  // embedded JPEG or PNG: their own reader checks
        return true;
    // Rows are padded to four bytes. Example: width 10 at 24 bits gives (240 + 31) / 32 = 8 words,
    // 32 bytes a row; a bit count of 0 is refused.
    const qint64 rowBytes = ((width * bitCount + 31) / 32) * 4;
    return bitCount > 0 && rowBytes * height <= bitsAvailable;
}

QImage DecodeDib(const TByteView& info, const TByteView& separateBits)
{
    const uint32_t headerBytes = info.U32(0);
    if (!info.Good || headerBytes < 12 || !info.Has(0, headerBytes))
        return QImage();
    qint64 width = 0, height = 0, tableBytes = 0;
    if (headerBytes == 12) {
        width = info.U16(4);
        height = info.U16(6);
        const uint16_t bitCount = info.U16(10);
        // Core headers have 3-byte colour entries and info headers 4-byte ones; a non-zero
        // used-colour count sets the table size.
        tableBytes = bitCount <= 8 ? (qint64(1) << bitCount) * 3 : 0;
    } else {
        width = info.I32(4);
        height = std::abs(qint64(info.I32(8)));
        const uint16_t bitCount = info.U16(14);
        const uint32_t compression = info.U32(16);
        const uint32_t used = info.U32(32);
        const qint64 colours = used ? qint64(used) : (bitCount <= 8 ? qint64(1) << bitCount : 0);
        tableBytes = colours * 4;
        // A 40-byte header keeps its bitfield masks (three, or four with alpha) after the header,
        // so they are counted with the table; longer headers hold them inside.
        if (headerBytes == 40 && compression == 3)
            tableBytes += 12;
        else if (headerBytes == 40 && compression == 6)
            tableBytes += 16;
    }
    if (!PictureSizeAllowed(width, height))
        return QImage();
    const qint64 infoBytes = std::min(info.Size, qint64(headerBytes) + tableBytes);
    // Pixels are either a separate block or whatever follows the header and colour table in info.
    const TByteView bits = separateBits.Size > 0 ? separateBits : info.Sub(infoBytes, info.Size - infoBytes);
    if (!DibFitsData(info, bits.Size))
        return QImage();
    // A bitmap file around the two parts, so the platform's bitmap reader decodes every
    // depth, palette and compression it knows.
    const QByteArray file = BitmapFile(info, infoBytes, bits);
    if (file.isEmpty())
        return QImage();
    QImage image;
    image.loadFromData(file, "BMP");
    return WithFullColourTable(image);
}

namespace {

// Expands RLE8 (four false) or RLE4 (four true) data into rows of rowBytes bytes, in the
// order the data gives them; pixels it does not reach stay colour 0. Damaged data ends
// the expansion where it is found, as the end of the data does.
void ExpandRunLength(const TByteView& data, bool four, qint64 width, qint64 height, qint64 rowBytes, QByteArray& rows)
{
    rows = QByteArray(qsizetype(rowBytes * height), '\0');
    auto* out = reinterpret_cast<uchar*>(rows.data());
    qint64 x = 0, y = 0;
    // Pixels outside the image are dropped but still advance x; with four set, even x fills the
    // high nibble and odd x the low one.
    const auto put = [&](uint8_t index) {
        if (x < width && y < height) {
            if (four) {
                uchar& byte = out[y * rowBytes + x / 2];
                byte = (x % 2 == 0) ? uchar((byte & 0x0F) | (index << 4)) : uchar((byte & 0xF0) | (index & 0x0F));
            } else {
                out[y * rowBytes + x] = index;
            }
        }
        ++x;
    };
    qint64 at = 0;
    while (y < height && data.Has(at, 2)) {
        const uint8_t count = data.Data[at], value = data.Data[at + 1];
        at += 2;
        if (count > 0) {  // a run of count pixels
            for (int i = 0; i < count; ++i)
                put(four ? ((i % 2 == 0) ? value >> 4 : value & 0x0F) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return;
        } else if (value == 2) {  // move right and up
            if (!data.Has(at, 2))
                return;
            // A move to the right and up, as the code names it, that only adds to x and y; the
            // pixels it skips stay colour 0.
            x += data.Data[at];
            y += data.Data[at + 1];
            at += 2;
        } else {  // value pixels stored as they are, padded to a 16-bit boundary
            const qint64 bytes = four ? (value + 1) / 2 : value;
            if (!data.Has(at, bytes))
                return;
            for (int i = 0; i < value; ++i) {
                const uint8_t byte = data.Data[at + (four ? i / 2 : i)];
                put(four ? ((i % 2 == 0) ? byte >> 4 : byte & 0x0F) : byte);
            }
            // An absolute run is padded to an even byte count. Example: 5 four-bit pixels take 3
            // bytes, and the reading point moves on by 4.
            at += bytes + (bytes % 2);
        }
    }
}

}  // namespace

QByteArray BitmapFile(const TByteView& info, qint64 infoBytes, const TByteView& bits)
{
    QByteArray header(reinterpret_cast<const char*>(info.Data), qsizetype(std::clamp<qint64>(infoBytes, 0, info.Size)));
    QByteArray expanded;
    TByteView pixels = bits;
    const uint32_t headerBytes = info.U32(0);
    const uint16_t bitCount = info.U16(14);
    const uint32_t compression = info.U32(16);
    // Only RLE8 at 8 bits and RLE4 at 4 bits are expanded into plain rows; their header then says
    // uncompressed, with the expanded size as the image size.
    if (info.Good && headerBytes >= 40 && header.size() >= 24 &&
        ((compression == 1 && bitCount == 8) || (compression == 2 && bitCount == 4))) {
        const qint64 width = info.I32(4), height = std::abs(qint64(info.I32(8)));
        if (!PictureSizeAllowed(width, height))
            return QByteArray();
        const qint64 rowBytes = ((width * bitCount + 31) / 32) * 4;
        ExpandRunLength(bits, compression == 2, width, height, rowBytes, expanded);
        pixels = TByteView(reinterpret_cast<const uchar*>(expanded.constData()), expanded.size());
        qToLittleEndian<uint32_t>(0, header.data() + 16);
        qToLittleEndian<uint32_t>(uint32_t(expanded.size()), header.data() + 20);
    }
    // 14 is the size of the bitmap file header; a result over kMaxPictureBytes yields an empty
    // array, which DecodeDib treats as a failure.
    const qint64 total = 14 + header.size() + pixels.Size;
    if (total > kMaxPictureBytes)
        return QByteArray();
    QByteArray file;
    file.reserve(qsizetype(total));
    const auto put32 = [&file](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file.append(char((v >> (8 * i)) & 0xFF));
    };
    file.append("BM", 2);
    put32(uint32_t(total));
    put32(0);
    // The pixel offset is everything before the pixels, so the colour table must already be part
    // of the header bytes.
    put32(uint32_t(14 + header.size()));
    file.append(header);
    if (pixels.Size > 0)
        file.append(reinterpret_cast<const char*>(pixels.Data), qsizetype(pixels.Size));
    return file;
}

QImage RenderMetafile(qint64 width, qint64 height, QString& reason,
                      const std::function<bool(QImage&, QPainter&, QString&)>& play)
{
    if (!PictureSizeAllowed(width, height)) {
        reason = QStringLiteral("picture size %1 x %2 is not allowed").arg(width).arg(height);
        return QImage();
    }
    // The size check above keeps both sides within what int can hold; a null image here means the
    // allocation failed.
    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull()) {
        reason = QStringLiteral("not enough memory for the picture");
        return QImage();
    }
    image.fill(Qt::white);
    bool played = false;
    {
        // The painter has its own scope so that it has ended painting before the image is
        // returned; if play returns false, the result is a null image with play's reason.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        played = play(image, painter, reason);
    }
    return played ? image : QImage();
}
