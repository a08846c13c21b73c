/*
 * Renders an enhanced metafile into a picture. ReadEmf checks the header and copies its bounds,
 * frame, handle count and reference device into a TEmfLayout. It then walks every record once
 * without drawing, so a damaged file is refused before a picture exists. The picture is sized from
 * the frame at 96 pixels per inch, and TEmfPlayer replays the records onto a TMetafileCanvas. The
 * canvas holds the GDI mapping state, and the player rebuilds the canvas transform (world, then
 * page, then device to picture) after every record that changes it.
 */
#include "platform/TEmfPlayer.h"

#include "platform/TMetafileCanvas.h"

#include <QStringDecoder>

#include <cmath>
#include <functional>

namespace {

// Compared with the 32-bit value at byte 40 of the header record.
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
// With kHundredthMmPerInch this turns the frame into picture pixels: a frame 2540 hundredths wide
// gives 96 pixels.
constexpr double kPixelsPerInch = 96.0;
constexpr double kHundredthMmPerInch = 2540.0;
// Set in a selected handle, it marks a stock object; the remaining bits then name it.
constexpr uint32_t kStockObject = 0x80000000u;
// Caps the canvas's object table; the header count is read as 16 bits, so this is its largest
// value.
constexpr uint32_t kMaxObjects = 65535;

// Record types the player acts on; any other type reaches the default case of PlayRecord and is
// ignored.
enum EmfRecord : uint32_t {
    EmrHeader = 1,
    EmrPolyBezier = 2,
    EmrPolygon = 3,
    EmrPolyline = 4,
    EmrPolyBezierTo = 5,
    EmrPolyLineTo = 6,
    EmrPolyPolyline = 7,
    EmrPolyPolygon = 8,
    EmrSetWindowExtEx = 9,
    EmrSetWindowOrgEx = 10,
    EmrSetViewportExtEx = 11,
    EmrSetViewportOrgEx = 12,
    EmrEof = 14,
    EmrSetMapMode = 17,
    EmrSetBkMode = 18,
    EmrSetPolyFillMode = 19,
    EmrSetTextAlign = 22,
    EmrSetTextColor = 24,
    EmrSetBkColor = 25,
    EmrMoveToEx = 27,
    EmrExcludeClipRect = 29,
    EmrIntersectClipRect = 30,
    EmrSaveDc = 33,
    EmrRestoreDc = 34,
    EmrSetWorldTransform = 35,
    EmrModifyWorldTransform = 36,
    EmrSelectObject = 37,
    EmrCreatePen = 38,
    EmrCreateBrushIndirect = 39,
    EmrDeleteObject = 40,
    EmrEllipse = 42,
    EmrRectangle = 43,
    EmrRoundRect = 44,
    EmrArc = 45,
    EmrChord = 46,
    EmrPie = 47,
    EmrLineTo = 54,
    EmrBeginPath = 59,
    EmrEndPath = 60,
    EmrCloseFigure = 61,
    EmrFillPath = 62,
    EmrStrokeAndFillPath = 63,
    EmrStrokePath = 64,
    EmrSelectClipPath = 67,
    EmrAbortPath = 68,
    EmrExtSelectClipRgn = 75,
    EmrBitBlt = 76,
    EmrStretchBlt = 77,
    EmrStretchDiBits = 81,
    EmrExtCreateFontIndirectW = 82,
    EmrExtTextOutA = 83,
    EmrExtTextOutW = 84,
    EmrPolyBezier16 = 85,
    EmrPolygon16 = 86,
    EmrPolyline16 = 87,
    EmrPolyBezierTo16 = 88,
    EmrPolylineTo16 = 89,
    EmrPolyPolyline16 = 90,
    EmrPolyPolygon16 = 91,
    EmrCreateDibPatternBrushPt = 94,
    EmrExtCreatePen = 95,
};

// The metric, English and twips modes give a fixed logical-unit size with y growing upward;
// isotropic and anisotropic take the window and viewport extents; text and unknown values keep one
// unit per reference pixel.
enum MapMode : uint32_t {
    MmText = 1,
    MmLoMetric = 2,
    MmHiMetric = 3,
    MmLoEnglish = 4,
    MmHiEnglish = 5,
    MmTwips = 6,
    MmIsotropic = 7,
    MmAnisotropic = 8,
};

// Filled once by ReadEmf; TEmfPlayer keeps a reference to it, so the layout must outlive the
// player.
struct TEmfLayout {
    QRect Bounds;         // device units, inclusive
    QRectF Frame;         // hundredths of a millimetre
    QSizeF DevicePixels;  // reference device size in pixels
    QSizeF DeviceMm;      // and in millimetres
    uint32_t Handles = 0;
};

// Goes through the records up to the end record, handing each to visit. False, with
// reason set, when a record is damaged or the end record is missing.
bool WalkRecords(const TByteView& file, QString& reason, const std::function<void(uint32_t, const TByteView&)>& visit)
{
    // at is the offset of the current record; each record starts with its type and its size in
    // bytes.
    qint64 at = 0;
    while (true) {
        if (!file.Has(at, 8)) {
            reason = QStringLiteral("truncated enhanced metafile (no end record)");
            return false;
        }
        const uint32_t type = file.U32(at);
        const uint32_t size = file.U32(at + 4);
        // A size below 8 would never move past the record header and the loop would not end; sizes
        // must also be multiples of 4 and fit in the file. For example, a record at 100 with size
        // 20 needs bytes 100 to 119.
        if (size < 8 || size % 4 != 0 || !file.Has(at, size)) {
            reason = QStringLiteral("damaged or truncated enhanced metafile (record at byte %1)").arg(at);
            return false;
        }
        // The end record is not handed to visit, and bytes after it are never read.
        if (type == EmrEof)
            return true;
        // An empty visit only checks the records, which is how ReadEmf refuses a damaged file
        // early.
        if (visit)
            visit(type, file.Sub(at, size));
        at += size;
    }
}

// Replays one file onto one picture. It holds references to the file, layout and image, so it is
// only used inside the ReadEmf callback that creates it.
class TEmfPlayer {
public:
    TEmfPlayer(const TByteView& file, const TEmfLayout& layout, QImage& image, QPainter& painter)
        : File(file)
        , Layout(layout)
        , Image(image)
        , Canvas(painter, int(std::min<uint32_t>(layout.Handles, kMaxObjects)))
    {
        // Reference pixels per millimetre, e.g. 1920 px over 508 mm is about 3.78. ReadEmf has
        // already refused zero or negative device sizes, so there is no division by zero.
        PixelsPerMm = QSizeF(Layout.DevicePixels.width() / Layout.DeviceMm.width(),
                             Layout.DevicePixels.height() / Layout.DeviceMm.height());
        // Reference device to picture pixels: the frame fills the picture.
        const QRectF frameDevice(
            Layout.Frame.left() / 100.0 * PixelsPerMm.width(), Layout.Frame.top() / 100.0 * PixelsPerMm.height(),
            Layout.Frame.width() / 100.0 * PixelsPerMm.width(), Layout.Frame.height() / 100.0 * PixelsPerMm.height());
        // With 3.78 px/mm, a frame 2540 hundredths wide spans 96 device pixels; ReadEmf makes that
        // picture 96 pixels wide, so the scale is 1. The frame's size is positive by this point.
        DeviceToImage.scale(Image.width() / frameDevice.width(), Image.height() / frameDevice.height());
        // Added after scale, so in Qt's order points are first moved by the frame's top-left and
        // then scaled.
        DeviceToImage.translate(-frameDevice.left(), -frameDevice.top());
    }

    bool Play(QString& reason);

private:
    void UpdateTransform();
    void PlayRecord(uint32_t type, const TByteView& r);
    QPolygonF Points(const TByteView& r, qint64 at, uint32_t count, bool small) const;
    std::vector<QPolygonF> PolyPoints(const TByteView& r, bool small) const;
    void Bitmap(const TByteView& r, qint64 bmiOffsetAt, QRectF target, QRectF source, bool fromBottom);
    void Text(const TByteView& r, bool wide);

    const TByteView& File;
    const TEmfLayout& Layout;
    QImage& Image;
    TMetafileCanvas Canvas;
    QSizeF PixelsPerMm;
    QTransform DeviceToImage;
};

// Builds the page transform from the mapping mode, window and viewport, then puts World, page and
// DeviceToImage together in Qt's order, with World applied first.
void TEmfPlayer::UpdateTransform()
{
    const TGdiMapping& m = Canvas.Mapping();
    double sx = 1, sy = 1;
    switch (m.MapMode) {
    case MmLoMetric:
        // One logical unit is 0.1 mm, so the scale is a tenth of the pixels per millimetre; y is
        // negated because these modes count upward.
        sx = 0.1 * PixelsPerMm.width(), sy = -0.1 * PixelsPerMm.height();
        break;
    case MmHiMetric:
        sx = 0.01 * PixelsPerMm.width(), sy = -0.01 * PixelsPerMm.height();
        break;
    case MmLoEnglish:
        sx = 0.254 * PixelsPerMm.width(), sy = -0.254 * PixelsPerMm.height();
        break;
    case MmHiEnglish:
        sx = 0.0254 * PixelsPerMm.width(), sy = -0.0254 * PixelsPerMm.height();
        break;
    case MmTwips:
        // A twip is 1/1440 inch, that is 25.4/1440 mm.
        sx = 25.4 / 1440 * PixelsPerMm.width(), sy = -25.4 / 1440 * PixelsPerMm.height();
        break;
    case MmIsotropic:
    case MmAnisotropic:
        // A zero window extent leaves the scale at 1 rather than dividing by zero.
        if (m.WindowExt.width() != 0 && m.WindowExt.height() != 0) {
            // For example, a viewport of 200×100 over a window of 100×100 gives sx 2 and sy 1.
            sx = m.ViewportExt.width() / m.WindowExt.width();
            sy = m.ViewportExt.height() / m.WindowExt.height();
            if (m.MapMode == MmIsotropic) {
                // Isotropic keeps units square: the smaller magnitude is used on both axes, each
                // keeping its own sign, so the 2 and 1 above both become 1.
                const double s = std::min(std::abs(sx), std::abs(sy));
                sx = std::copysign(s, sx);
                sy = std::copysign(s, sy);
            }
        }
        break;
    default:
        break;
    }
    // A logical point p maps to (p − WindowOrg) × scale + ViewportOrg.
    QTransform page;
    page.translate(m.ViewportOrg.x(), m.ViewportOrg.y());
    page.scale(sx, sy);
    page.translate(-m.WindowOrg.x(), -m.WindowOrg.y());
    Canvas.SetTransform(m.World * page * DeviceToImage);
}

bool TEmfPlayer::Play(QString& reason)
{
    // Set before the first record, so drawing that comes before any mapping record uses the
    // mapping the canvas starts with. A damaged record or a missing end record fails through
    // reason.
    UpdateTransform();
    return WalkRecords(File, reason, [this](uint32_t type, const TByteView& record) { PlayRecord(type, record); });
}

QPolygonF TEmfPlayer::Points(const TByteView& r, qint64 at, uint32_t count, bool small) const
{
    // If the points do not all fit in the record, an empty polygon is returned, never a partial
    // one.
    QPolygonF points;
    const qint64 step = small ? 4 : 8;
    // The count is widened to qint64 before multiplying, so a huge count cannot wrap the size
    // check.
    if (!r.Has(at, qint64(count) * step))
        return points;
    points.reserve(qsizetype(count));
    for (uint32_t i = 0; i < count; ++i) {
        const qint64 p = at + qint64(i) * step;
        points.append(small ? QPointF(r.I16(p), r.I16(p + 2)) : QPointF(r.I32(p), r.I32(p + 4)));
    }
    return points;
}

// Poly-poly records: bounds, number of polygons, total points, counts, points.
std::vector<QPolygonF> TEmfPlayer::PolyPoints(const TByteView& r, bool small) const
{
    std::vector<QPolygonF> result;
    const uint32_t polygons = r.U32(24);
    const uint32_t total = r.U32(28);
    const qint64 countsAt = 32;
    if (!r.Has(countsAt, qint64(polygons) * 4))
        return result;
    qint64 pointsAt = countsAt + qint64(polygons) * 4;
    const qint64 step = small ? 4 : 8;
    if (!r.Has(pointsAt, qint64(total) * step))
        return result;
    uint64_t used = 0;
    for (uint32_t i = 0; i < polygons; ++i) {
        const uint32_t count = r.U32(countsAt + qint64(i) * 4);
        used += count;
        if (used > total)
            break;
        result.push_back(Points(r, pointsAt, count, small));
        pointsAt += qint64(count) * step;
    }
    return result;
}

// bmiOffsetAt locates four 32-bit fields: header offset, header size, bits offset and bits size,
// all counted from the record start. With no header, or with a part whose view is not Good,
// nothing is drawn.
void TEmfPlayer::Bitmap(const TByteView& r, qint64 bmiOffsetAt, QRectF target, QRectF source, bool fromBottom)
{
    const uint32_t bmiOffset = r.U32(bmiOffsetAt), bmiBytes = r.U32(bmiOffsetAt + 4);
    const uint32_t bitsOffset = r.U32(bmiOffsetAt + 8), bitsBytes = r.U32(bmiOffsetAt + 12);
    if (bmiBytes == 0)
        return;
    const TByteView info = r.Sub(bmiOffset, bmiBytes);
    const TByteView bits = r.Sub(bitsOffset, bitsBytes);
    if (!info.Good || !bits.Good)
        return;
    const QImage dib = DecodeDib(info, bits);
    if (dib.isNull())
        return;
    // An empty source means the whole bitmap. For the fromBottom caller, a header of at least 40
    // bytes with a positive height at byte 8 means rows are stored bottom-up. The source's top is
    // then measured from the other edge: top 10 and height 20 in a 100-row bitmap becomes top 70.
    if (source.isEmpty())
        source = QRectF(dib.rect());
    else if (fromBottom && info.U32(0) >= 40 && info.I32(8) > 0)
        source.moveTop(dib.height() - source.top() - source.height());
    Canvas.DrawBitmap(target, dib, source);
}

void TEmfPlayer::Text(const TByteView& r, bool wide)
{
    // bounds, graphics mode, x and y scale, then the text block
    const qint64 text = 8 + 16 + 12;
    const QPointF at(r.I32(text), r.I32(text + 4));
    const uint32_t chars = r.U32(text + 8);
    const uint32_t offset = r.U32(text + 12);
    const uint32_t options = r.U32(text + 16);
    const QRectF box = BoxLtrb(r.I32(text + 20), r.I32(text + 24), r.I32(text + 28), r.I32(text + 32));
    // The string offset counts from the record start; wide text takes two bytes per character, and
    // the qint64 product keeps large counts from wrapping.
    const TByteView bytes = r.Sub(offset, qint64(chars) * (wide ? 2 : 1));
    if (!r.Good || !bytes.Good)
        return;
    QString string;
    if (wide) {
        string.resize(qsizetype(chars));
        for (uint32_t i = 0; i < chars; ++i)
            string[qsizetype(i)] = QChar(bytes.U16(qint64(i) * 2));
    } else {
        // If this decoder is not available, the bytes are read as Latin-1 instead.
        QStringDecoder decoder("windows-1252");
        const QByteArray raw(reinterpret_cast<const char*>(bytes.Data), qsizetype(bytes.Size));
        string = decoder.isValid() ? decoder.decode(raw) : QString::fromLatin1(raw);
    }
    // The box is only passed when one of the two option bits is set and it is not empty; the
    // 0x0004 bit alone goes on as the last argument.
    const bool hasBox = (options & 0x0006) != 0 && !box.isEmpty();
    // With TaUpdateCp in the text alignment, text starts at the canvas's current position and the
    // record's point is ignored.
    Canvas.TextOut((Canvas.TextAlign() & TaUpdateCp) ? Canvas.Position() : at, string, hasBox ? &box : nullptr,
                   (options & 0x0004) != 0);
}

// Offsets count from the record start, past its 8-byte type and size. Poly records keep 16 bytes
// of bounds at 8, the point count at 24 and the points from 28.
void TEmfPlayer::PlayRecord(uint32_t type, const TByteView& r)
{
    TGdiMapping& m = Canvas.Mapping();
    const auto point = [&r](qint64 at) { return QPointF(r.I32(at), r.I32(at + 4)); };
    const auto box = [&r](qint64 at) { return BoxLtrb(r.I32(at), r.I32(at + 4), r.I32(at + 8), r.I32(at + 12)); };
    const auto transform = [&r](qint64 at) {
        return QTransform(r.F32(at), r.F32(at + 4), r.F32(at + 8), r.F32(at + 12), r.F32(at + 16), r.F32(at + 20));
    };
    switch (type) {
    case EmrPolyBezier:
    case EmrPolyBezier16:
        Canvas.PolyBezier(Points(r, 28, r.U32(24), type == EmrPolyBezier16), false);
        break;
    case EmrPolyBezierTo:
    case EmrPolyBezierTo16:
        Canvas.PolyBezier(Points(r, 28, r.U32(24), type == EmrPolyBezierTo16), true);
        break;
    case EmrPolygon:
    case EmrPolygon16:
        Canvas.Polygon(Points(r, 28, r.U32(24), type == EmrPolygon16));
        break;
    case EmrPolyline:
    case EmrPolyline16:
        Canvas.Polyline(Points(r, 28, r.U32(24), type == EmrPolyline16));
        break;
    case EmrPolyLineTo:
    case EmrPolylineTo16:
        Canvas.PolylineTo(Points(r, 28, r.U32(24), type == EmrPolylineTo16));
        break;
    case EmrPolyPolyline:
    case EmrPolyPolyline16:
        Canvas.PolyPolyline(PolyPoints(r, type == EmrPolyPolyline16));
        break;
    case EmrPolyPolygon:
    case EmrPolyPolygon16:
        Canvas.PolyPolygon(PolyPoints(r, type == EmrPolyPolygon16));
        break;
    case EmrSetWindowExtEx:
        m.WindowExt = QSizeF(r.I32(8), r.I32(12));
        // Each mapping change rebuilds the canvas transform at once, so the records after it draw
        // with the new mapping.
        UpdateTransform();
        break;
    case EmrSetWindowOrgEx:
        m.WindowOrg = point(8);
        UpdateTransform();
        break;
    case EmrSetViewportExtEx:
        m.ViewportExt = QSizeF(r.I32(8), r.I32(12));
        UpdateTransform();
        break;
    case EmrSetViewportOrgEx:
        m.ViewportOrg = point(8);
        UpdateTransform();
        break;
    case EmrSetMapMode:
        m.MapMode = r.U32(8);
        UpdateTransform();
        break;
    case EmrSetWorldTransform:
        m.World = transform(8);
        UpdateTransform();
        break;
    case EmrModifyWorldTransform:
        // The mode follows the 24-byte matrix. Mode 1 resets to identity, 2 applies the record's
        // matrix before the current one, 3 after it, and 4 replaces it; any other mode leaves
        // World unchanged but still rebuilds the transform.
        switch (r.U32(32)) {
        case 1:
            m.World = QTransform();
            break;
        case 2:
            m.World = transform(8) * m.World;
            break;
        case 3:
            m.World = m.World * transform(8);
            break;
        case 4:
            m.World = transform(8);
            break;
        default:
            break;
        }
        UpdateTransform();
        break;
    case EmrSetBkMode:
        Canvas.SetBkMode(r.U32(8));
        break;
    case EmrSetPolyFillMode:
        Canvas.SetPolyFillMode(r.U32(8));
        break;
    case EmrSetTextAlign:
        Canvas.SetTextAlign(r.U32(8));
        break;
    case EmrSetTextColor:
        Canvas.SetTextColor(TMetafileCanvas::ColorRef(r.U32(8)));
        break;
    case EmrSetBkColor:
        Canvas.SetBkColor(TMetafileCanvas::ColorRef(r.U32(8)));
        break;
    case EmrMoveToEx:
        Canvas.MoveTo(point(8));
        break;
    case EmrLineTo:
        Canvas.LineTo(point(8));
        break;
    case EmrExcludeClipRect:
        Canvas.ExcludeClipRect(box(8));
        break;
    case EmrIntersectClipRect:
        Canvas.IntersectClipRect(box(8));
        break;
    case EmrExtSelectClipRgn:
        if (r.U32(8) == 0 && r.U32(12) == 5)  // no region, RGN_COPY: back to no clipping
            Canvas.ResetClip();
        break;
    case EmrSaveDc:
        Canvas.SaveDC();
        break;
    case EmrRestoreDc:
        Canvas.RestoreDC(r.I32(8));
        break;
    case EmrSelectObject: {
        const uint32_t handle = r.U32(8);
        // For example, handle 0x80000005 selects stock object 5; handles without the bit index the
        // object table.
        if (handle & kStockObject)
            Canvas.SelectStockObject(handle & ~kStockObject);
        else
            Canvas.SelectObject(handle);
        break;
    }
    case EmrDeleteObject:
        Canvas.DeleteObject(r.U32(8));
        break;
    case EmrCreatePen:
        Canvas.CreateObjectAt(
            r.U32(8), TGdiPen{TMetafileCanvas::MakePen(r.U32(12), r.I32(16), TMetafileCanvas::ColorRef(r.U32(24)))});
        break;
    case EmrExtCreatePen: {
        // handle, bitmap offsets (4), then style, width, brush style, colour, hatch
        const uint32_t style = r.U32(28);
        const bool geometric = (style & 0x00010000) != 0;
        // Only geometric pens keep the record's width; other pens get width 0.
        const double width = geometric ? r.U32(32) : 0;
        const uint32_t brushStyle = r.U32(36);
        QPen pen = TMetafileCanvas::MakePen(brushStyle == 1 ? 5 : style, width, TMetafileCanvas::ColorRef(r.U32(40)));
        Canvas.CreateObjectAt(r.U32(8), TGdiPen{pen});
        break;
    }
    case EmrCreateBrushIndirect:
        Canvas.CreateObjectAt(
            r.U32(8),
            TGdiBrush{TMetafileCanvas::MakeBrush(r.U32(12), TMetafileCanvas::ColorRef(r.U32(16)), r.U32(20))});
        break;
    case EmrCreateDibPatternBrushPt: {
        const TByteView info = r.Sub(r.U32(16), r.U32(20));
        const TByteView bits = r.Sub(r.U32(24), r.U32(28));
        // A pattern that cannot be decoded still fills the handle's slot, with a plain gray brush.
        const QImage pattern = (info.Good && bits.Good) ? DecodeDib(info, bits) : QImage();
        Canvas.CreateObjectAt(r.U32(8), TGdiBrush{pattern.isNull() ? QBrush(Qt::gray) : QBrush(pattern)});
        break;
    }
    case EmrExtCreateFontIndirectW: {
        TGdiFont font;
        // Font fields follow the handle: height at 12, escapement at 20, weight at 28, then one
        // byte each for italic, underline and strike-out.
        font.Height = r.I32(12);
        font.Escapement = r.I32(20);
        font.Weight = r.I32(28);
        font.Italic = r.U8(32) != 0;
        font.Underline = r.U8(33) != 0;
        font.StrikeOut = r.U8(34) != 0;
        // The face name is at most 32 UTF-16 units from byte 40 and ends at the first zero unit.
        for (qint64 i = 0; i < 32; ++i) {
            const uint16_t c = r.U16(40 + i * 2);
            if (c == 0)
                break;
            font.Face.append(QChar(c));
        }
        Canvas.CreateObjectAt(r.U32(8), font);
        break;
    }
    case EmrEllipse:
        Canvas.Ellipse(box(8));
        break;
    case EmrRectangle:
        Canvas.Rectangle(box(8));
        break;
    case EmrRoundRect:
        Canvas.RoundRect(box(8), QSizeF(r.I32(24), r.I32(28)));
        break;
    case EmrArc:
    case EmrChord:
    case EmrPie: {
        const auto kind = type == EmrArc ? TMetafileCanvas::ArcKind::Arc
            : type == EmrPie             ? TMetafileCanvas::ArcKind::Pie
                                         : TMetafileCanvas::ArcKind::Chord;
        // The two points at 24 and 32 go to the canvas together with the bounding box and the
        // kind.
        Canvas.Arc(kind, box(8), point(24), point(32));
        break;
    }
    case EmrBeginPath:
        Canvas.BeginPath();
        break;
    case EmrEndPath:
        Canvas.EndPath();
        break;
    case EmrAbortPath:
        Canvas.AbortPath();
        break;
    case EmrCloseFigure:
        Canvas.CloseFigure();
        break;
    case EmrFillPath:
        Canvas.FillPath();
        break;
    case EmrStrokePath:
        Canvas.StrokePath();
        break;
    case EmrStrokeAndFillPath:
        Canvas.StrokeAndFillPath();
        break;
    case EmrSelectClipPath:
        Canvas.SelectClipPath();
        break;
    case EmrBitBlt:
    case EmrStretchBlt: {
        // bounds, x, y, cx, cy, rop, x src, y src, transform, colour, usage, bitmap parts
        const QRectF target(r.I32(24), r.I32(28), r.I32(32), r.I32(36));
        const uint32_t rop = r.U32(40);
        if (r.U32(88) == 0) {  // no source bitmap: a pattern fill
            Canvas.PatBlt(target, rop);
            break;
        }
        const QPointF source(r.I32(44), r.I32(48));
        // BitBlt copies at the target's size; StretchBlt reads its own source size at 100, so the
        // canvas can scale the bitmap.
        const QSizeF sourceSize =
            type == EmrStretchBlt ? QSizeF(r.I32(100), r.I32(104)) : QSizeF(target.width(), target.height());
        // The bitmap fields start at 84; rows are taken top first, so the source is never flipped.
        Bitmap(r, 84, target, QRectF(source, sourceSize), false);
        break;
    }
    case EmrStretchDiBits: {
        // bounds, x, y, x src, y src, cx src, cy src, bitmap parts, usage, rop, cx, cy
        const QRectF target(r.I32(24), r.I32(28), r.I32(72), r.I32(76));
        const QRectF source(r.I32(32), r.I32(36), r.I32(40), r.I32(44));
        // Passes fromBottom, so a bottom-up bitmap has its source rectangle flipped (see Bitmap).
        Bitmap(r, 48, target, source, true);
        break;
    }
    case EmrExtTextOutA:
    case EmrExtTextOutW:
        Text(r, type == EmrExtTextOutW);
        break;
    default:
        break;  // comments (EMF+ included), palettes, regions and device settings
    }
}

}  // namespace

bool LooksLikeEmf(const TByteView& file)
{
    // True only when byte 0 holds the header record type, byte 40 holds the signature and the view
    // is Good.
    return file.U32(0) == EmrHeader && file.U32(40) == kEmfSignature && file.Good;
}

QImage ReadEmf(const TByteView& file, QString& reason)
{
    // The header must be at least 88 bytes, because fields up to byte 87 are read below, and it
    // must fit inside the file.
    if (!LooksLikeEmf(file) || file.U32(4) < 88 || !file.Has(0, file.U32(4))) {
        reason = QStringLiteral("damaged enhanced metafile (header)");
        return QImage();
    }
    TEmfLayout layout;
    layout.Bounds = QRect(QPoint(file.I32(8), file.I32(12)), QPoint(file.I32(16), file.I32(20)));
    layout.Frame = BoxLtrb(file.I32(24), file.I32(28), file.I32(32), file.I32(36));
    layout.Handles = file.U16(56);
    layout.DevicePixels = QSizeF(file.I32(72), file.I32(76));
    layout.DeviceMm = QSizeF(file.I32(80), file.I32(84));
    // These sizes divide in PixelsPerMm and in the fallback below, so zero or negative values are
    // refused.
    if (layout.DevicePixels.width() <= 0 || layout.DevicePixels.height() <= 0 || layout.DeviceMm.width() <= 0 ||
        layout.DeviceMm.height() <= 0) {
        reason = QStringLiteral("damaged enhanced metafile (reference device)");
        return QImage();
    }
    // Example: 1920 px over 508 mm gives about 0.2646 mm per pixel, so bounds 100 pixels wide
    // become a frame of about 2646 hundredths, or roughly 100 picture pixels.
    if (layout.Frame.width() <= 0 || layout.Frame.height() <= 0) {
        // Without a frame, the bounds in reference pixels give the size.
        const double mmPerPixelX = layout.DeviceMm.width() / layout.DevicePixels.width();
        const double mmPerPixelY = layout.DeviceMm.height() / layout.DevicePixels.height();
        layout.Frame = QRectF(layout.Bounds.left() * mmPerPixelX * 100, layout.Bounds.top() * mmPerPixelY * 100,
                              layout.Bounds.width() * mmPerPixelX * 100, layout.Bounds.height() * mmPerPixelY * 100);
    }
    // A damaged file is refused before its picture is allocated.
    if (!WalkRecords(file, reason, {}))
        return QImage();
    // Rounded to the nearest pixel: a frame 2540 hundredths wide gives 96, and one 1270 wide gives
    // 48.
    const qint64 width = std::llround(layout.Frame.width() * kPixelsPerInch / kHundredthMmPerInch);
    const qint64 height = std::llround(layout.Frame.height() * kPixelsPerInch / kHundredthMmPerInch);
    // A fresh player is built inside the callback with the image and painter it is given, and the
    // record walk's result, together with why, is passed back as the callback's outcome.
    return RenderMetafile(width, height, reason, [&](QImage& image, QPainter& painter, QString& why) {
        return TEmfPlayer(file, layout, image, painter).Play(why);
    });
}
