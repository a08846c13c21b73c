/*
 * Renders a Windows metafile, with or without a placeable header before its standard header, into
 * a QImage. ReadWmf finds the picture's size and walks every record once without drawing, so that
 * a damaged file is refused before anything is allocated. The size comes in pixels from the
 * placeable box and its units per inch, or else in logical units from the first SetWindowOrg and
 * SetWindowExt records. The lambda given to RenderMetafile receives an image and painter and plays
 * the records again through TWmfPlayer, which turns each known record into a call on
 * TMetafileCanvas. TWmfPlayer keeps the window origin and extent set by the records mapped onto
 * the whole image.
 */
#include "platform/TWmfPlayer.h"

#include "platform/TMetafileCanvas.h"

#include <QStringDecoder>

#include <cmath>
#include <functional>

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
// The sizes in bytes of the placeable header and of the standard header.
constexpr qint64 kPlaceableBytes = 22;
constexpr qint64 kHeaderBytes = 18;
// A placeable box is converted from its units per inch to pixels at this density.
constexpr double kPixelsPerInch = 96.0;

// The function numbers of the records the player handles or recognises; records with any other
// number are skipped.
enum WmfRecord : uint16_t {
    MetaEof = 0x0000,
    MetaSaveDc = 0x001E,
    MetaCreatePalette = 0x00F7,
    MetaSetBkMode = 0x0102,
    MetaSetMapMode = 0x0103,
    MetaSetPolyFillMode = 0x0106,
    MetaRestoreDc = 0x0127,
    MetaSelectObject = 0x012D,
    MetaSetTextAlign = 0x012E,
    MetaDibCreatePatternBrush = 0x0142,
    MetaDeleteObject = 0x01F0,
    MetaCreatePatternBrush = 0x01F9,
    MetaSetBkColor = 0x0201,
    MetaSetTextColor = 0x0209,
    MetaSetWindowOrg = 0x020B,
    MetaSetWindowExt = 0x020C,
    MetaOffsetWindowOrg = 0x020F,
    MetaLineTo = 0x0213,
    MetaMoveTo = 0x0214,
    MetaCreatePenIndirect = 0x02FA,
    MetaCreateFontIndirect = 0x02FB,
    MetaCreateBrushIndirect = 0x02FC,
    MetaPolygon = 0x0324,
    MetaPolyline = 0x0325,
    MetaExcludeClipRect = 0x0415,
    MetaIntersectClipRect = 0x0416,
    MetaEllipse = 0x0418,
    MetaRectangle = 0x041B,
    MetaTextOut = 0x0521,
    MetaPolyPolygon = 0x0538,
    MetaRoundRect = 0x061C,
    MetaPatBlt = 0x061D,
    MetaCreateRegion = 0x06FF,
    MetaArc = 0x0817,
    MetaPie = 0x081A,
    MetaChord = 0x0830,
    MetaDibBitBlt = 0x0940,
    MetaExtTextOut = 0x0A32,
    MetaDibStretchBlt = 0x0B41,
    MetaStretchDib = 0x0F43,
};

// What ReadWmf learns from the headers and hands to the player. Box is in logical units and comes
// from the placeable header or from FindWindow; FirstRecord is a byte offset, and Objects is the
// size of the object table.
struct TWmfLayout {
    bool Placeable = false;
    QRect Box;  // placeable box in logical units
    int UnitsPerInch = 0;
    qint64 FirstRecord = 0;
    int Objects = 0;
};

// Text records hold 8-bit text, which is read as Windows-1252, or as Latin-1 where that codec is
// unavailable.
QString DecodeAnsi(const uchar* data, qint64 size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringDecoder decoder("windows-1252");
    if (decoder.isValid())
        return decoder.decode(bytes);
    return QString::fromLatin1(bytes);
}

// One record: its parameters are 16-bit words after the 6-byte size and function.
class TWmfRecord {
public:
    // View covers the whole record, header included, words * 2 bytes; a record past the file's end
    // gives an empty view whose reads all yield 0.
    TWmfRecord(const TByteView& file, qint64 at, qint64 words)
        : View(file.Sub(at, words * 2))
    {}
    // Parameter words are numbered from 0 after the 6-byte header, and a read past the record's
    // end yields 0. Most records store their parameters in reverse, so a point's y often comes
    // before its x.
    int16_t W(int index) const { return View.I16(6 + 2 * qint64(index)); }
    uint16_t U(int index) const { return View.U16(6 + 2 * qint64(index)); }
    uint32_t U32At(int index) const { return View.U32(6 + 2 * qint64(index)); }
    QPointF Point(int index) const { return QPointF(W(index), W(index + 1)); }
    // The number of parameter words, without the 3 header words: a 10-word record has 7.
    qint64 Words() const { return (View.Size - 6) / 2; }
    // The bytes from parameter word fromWord to the record's end, for records that embed a bitmap,
    // text or a face name; past the end the view is empty.
    TByteView Bytes(int fromWord) const
    {
        const qint64 from = 6 + 2 * qint64(fromWord);
        return View.Sub(from, std::max<qint64>(0, View.Size - from));
    }
    bool Good() const { return View.Good; }
    TByteView View;
};

QPolygonF Points(const TWmfRecord& r, int firstWord, int count)
{
    QPolygonF points;
    // The points are read as word pairs, x first, starting at firstWord, and the polygon is left
    // empty if they would run past the record. firstWord 1 and count 3 need words 1 to 6, so Words
    // must be at least 7.
    if (count <= 0 || qint64(firstWord) + 2 * qint64(count) > r.Words())
        return points;
    points.reserve(count);
    for (int i = 0; i < count; ++i)
        points.append(r.Point(firstWord + 2 * i));
    return points;
}

// Goes through the records from first up to the end record, handing each to visit. False,
// with reason set, when a record is damaged or the end record is missing.
bool WalkRecords(const TByteView& file, qint64 first, QString& reason,
                 const std::function<void(uint16_t, const TWmfRecord&)>& visit)
{
    // Each record starts with its size in 16-bit words, header included, then its function; the
    // end record stops the walk whatever size it gives.
    qint64 at = first;
    while (true) {
        if (!file.Has(at, 6)) {
            reason = QStringLiteral("truncated Windows metafile (no end record)");
            return false;
        }
        const qint64 words = file.U32(at);
        const uint16_t function = file.U16(at + 4);
        if (function == MetaEof)
            return true;
        // A size under 3 words could not hold the header and would stop the walk from moving
        // forward; a size past the file's end means a damaged file.
        if (words < 3 || !file.Has(at, words * 2)) {
            reason = QStringLiteral("damaged or truncated Windows metafile (record at byte %1)").arg(at);
            return false;
        }
        // Without a visitor the walk only checks the chain of records, as ReadWmf does before the
        // picture is allocated.
        if (visit)
            visit(function, TWmfRecord(file, at, words));
        at += words * 2;
    }
}

class TWmfPlayer {
public:
    // Holds references to the file, the layout and the image, so it must not outlive the ReadWmf
    // call that builds it; Canvas gets an object table of the size the header declares.
    TWmfPlayer(const TByteView& file, const TWmfLayout& layout, QImage& image, QPainter& painter)
        : File(file)
        , Layout(layout)
        , Image(image)
        , Canvas(painter, layout.Objects)
    {}

    bool Play(QString& reason);

private:
    void UpdateTransform();
    void PlayRecord(uint16_t function, const TWmfRecord& r);
    void DrawDib(const TWmfRecord& r, int dibWord, QRectF target, QRectF source);

    const TByteView& File;
    const TWmfLayout& Layout;
    QImage& Image;
    TMetafileCanvas Canvas;
};

void TWmfPlayer::UpdateTransform()
{
    const TGdiMapping& m = Canvas.Mapping();
    if (m.WindowExt.width() == 0 || m.WindowExt.height() == 0)
        return;
    // Window coordinates are mapped onto the whole image. With a 200 x 100 image, an extent of
    // 1000 x 500 and an origin of (100, 0), the point (600, 250) lands at ((600 - 100) × 0.2, 250
    // × 0.2) = (100, 50). A zero extent leaves the previous transform in place.
    QTransform t;
    t.scale(Image.width() / m.WindowExt.width(), Image.height() / m.WindowExt.height());
    t.translate(-m.WindowOrg.x(), -m.WindowOrg.y());
    Canvas.SetTransform(t);
}

bool TWmfPlayer::Play(QString& reason)
{
    // The mapping starts at the box ReadWmf found, so drawing that comes before the file's own
    // window records still lands on the image.
    TGdiMapping& m = Canvas.Mapping();
    m.WindowOrg = Layout.Box.topLeft();
    m.WindowExt = QSizeF(Layout.Box.width(), Layout.Box.height());
    UpdateTransform();

    return WalkRecords(File, Layout.FirstRecord, reason,
                       [this](uint16_t function, const TWmfRecord& record) { PlayRecord(function, record); });
}

void TWmfPlayer::DrawDib(const TWmfRecord& r, int dibWord, QRectF target, QRectF source)
{
    const QImage dib = DecodeDib(r.Bytes(dibWord), TByteView());
    if (dib.isNull())
        return;
    // Source rows count from the bottom of a bottom-up bitmap.
    const TByteView info = r.Bytes(dibWord);
    // Only an information header of 40 bytes or more with a positive height is stored bottom-up.
    // In a 100-row bitmap, a source with top 10 and height 20 moves to top 100 - 10 - 20 = 70.
    if (info.U32(0) >= 40 && info.I32(8) > 0)
        source.moveTop(dib.height() - source.top() - source.height());
    Canvas.DrawBitmap(target, dib, source);
}

void TWmfPlayer::PlayRecord(uint16_t function, const TWmfRecord& r)
{
    TGdiMapping& m = Canvas.Mapping();
    switch (function) {
    case MetaSaveDc:
        Canvas.SaveDC();
        break;
    case MetaRestoreDc:
        Canvas.RestoreDC(r.W(0));
        break;
    case MetaSetWindowOrg:
        // The parameters are y then x, hence W(1) as x.
        m.WindowOrg = QPointF(r.W(1), r.W(0));
        UpdateTransform();
        break;
    case MetaOffsetWindowOrg:
        m.WindowOrg += QPointF(r.W(1), r.W(0));
        UpdateTransform();
        break;
    case MetaSetWindowExt:
        // A zero extent is ignored so that the transform stays usable.
        if (r.W(0) != 0 && r.W(1) != 0) {
            m.WindowExt = QSizeF(r.W(1), r.W(0));
            UpdateTransform();
        }
        break;
    case MetaSetBkMode:
        Canvas.SetBkMode(r.U(0));
        break;
    case MetaSetPolyFillMode:
        Canvas.SetPolyFillMode(r.U(0));
        break;
    case MetaSetTextAlign:
        Canvas.SetTextAlign(r.U(0));
        break;
    case MetaSetBkColor:
        Canvas.SetBkColor(TMetafileCanvas::ColorRef(r.U32At(0)));
        break;
    case MetaSetTextColor:
        Canvas.SetTextColor(TMetafileCanvas::ColorRef(r.U32At(0)));
        break;
    case MetaSelectObject:
        Canvas.SelectObject(r.U(0));
        break;
    case MetaDeleteObject:
        Canvas.DeleteObject(r.U(0));
        break;
    case MetaCreatePenIndirect:
        // The pen's style is in word 0, its width in word 1 and its colour in words 3 and 4.
        Canvas.CreateObject(TGdiPen{TMetafileCanvas::MakePen(r.U(0), r.W(1), TMetafileCanvas::ColorRef(r.U32At(3)))});
        break;
    case MetaCreateBrushIndirect:
        // The brush's style is in word 0, its colour in words 1 and 2 and its hatch in word 3.
        Canvas.CreateObject(
            TGdiBrush{TMetafileCanvas::MakeBrush(r.U(0), TMetafileCanvas::ColorRef(r.U32At(1)), r.U(3))});
        break;
    case MetaDibCreatePatternBrush: {
        // The bitmap follows two words; one that cannot be decoded still creates a plain grey
        // brush, so an object slot is taken either way.
        const QImage pattern = DecodeDib(r.Bytes(2), TByteView());
        Canvas.CreateObject(TGdiBrush{pattern.isNull() ? QBrush(Qt::gray) : QBrush(pattern)});
        break;
    }
    case MetaCreateFontIndirect: {
        TGdiFont font;
        // Height, escapement and weight come from words 0, 2 and 4. From word 5 on, the bytes give
        // the italic, underline and strike-out flags, and the face name starts 8 bytes in, at most
        // 32 bytes long and cut at its first zero byte.
        font.Height = r.W(0);
        font.Escapement = r.W(2);
        font.Weight = r.W(4);
        const TByteView bytes = r.Bytes(5);
        font.Italic = bytes.U8(0) != 0;
        font.Underline = bytes.U8(1) != 0;
        font.StrikeOut = bytes.U8(2) != 0;
        const TByteView face = bytes.Sub(8, std::min<qint64>(32, std::max<qint64>(0, bytes.Size - 8)));
        qint64 length = 0;
        while (length < face.Size && face.Data[length] != 0)
            ++length;
        font.Face = DecodeAnsi(face.Data, length);
        Canvas.CreateObject(font);
        break;
    }
    case MetaCreatePalette:
    case MetaCreatePatternBrush:
    case MetaCreateRegion:
        // These draw nothing but still take an object slot, so the indices that later select and
        // delete records use stay in step with the file's own numbering.
        Canvas.CreateObject(TGdiOther{});
        break;
    case MetaMoveTo:
        Canvas.MoveTo(QPointF(r.W(1), r.W(0)));
        break;
    case MetaLineTo:
        Canvas.LineTo(QPointF(r.W(1), r.W(0)));
        break;
    case MetaPolygon:
        Canvas.Polygon(Points(r, 1, r.W(0)));
        break;
    case MetaPolyline:
        Canvas.Polyline(Points(r, 1, r.W(0)));
        break;
    case MetaPolyPolygon: {
        // Word 0 is the polygon count, the next count words give each polygon's point count, and
        // the points of all polygons follow. With counts 4 and 3, the first polygon starts at word
        // 3 and the second at 3 + 8 = 11. A negative count adds no words and gives an empty
        // polygon.
        const int count = r.W(0);
        if (count <= 0 || count > r.Words())
            break;
        std::vector<QPolygonF> polygons;
        int word = 1 + count;
        for (int i = 0; i < count; ++i) {
            const int points = r.W(1 + i);
            polygons.push_back(Points(r, word, points));
            word += 2 * std::max(points, 0);
        }
        Canvas.PolyPolygon(polygons);
        break;
    }
    case MetaRectangle:
        // The corners are stored as bottom, right, top, left; BoxLtrb takes them the other way
        // round.
        Canvas.Rectangle(BoxLtrb(r.W(3), r.W(2), r.W(1), r.W(0)));
        break;
    case MetaRoundRect:
        // Words 1 and 0 give the width and height of the corner ellipse.
        Canvas.RoundRect(BoxLtrb(r.W(5), r.W(4), r.W(3), r.W(2)), QSizeF(r.W(1), r.W(0)));
        break;
    case MetaEllipse:
        Canvas.Ellipse(BoxLtrb(r.W(3), r.W(2), r.W(1), r.W(0)));
        break;
    case MetaArc:
    case MetaPie:
    case MetaChord: {
        const auto kind = function == MetaArc ? TMetafileCanvas::ArcKind::Arc
            : function == MetaPie             ? TMetafileCanvas::ArcKind::Pie
                                              : TMetafileCanvas::ArcKind::Chord;
        // The box is in words 7 to 4, the start point in words 3 and 2 and the end point in words
        // 1 and 0, each read x first.
        Canvas.Arc(kind, BoxLtrb(r.W(7), r.W(6), r.W(5), r.W(4)), QPointF(r.W(3), r.W(2)), QPointF(r.W(1), r.W(0)));
        break;
    }
    case MetaIntersectClipRect:
        Canvas.IntersectClipRect(BoxLtrb(r.W(3), r.W(2), r.W(1), r.W(0)));
        break;
    case MetaExcludeClipRect:
        Canvas.ExcludeClipRect(BoxLtrb(r.W(3), r.W(2), r.W(1), r.W(0)));
        break;
    case MetaPatBlt:
        // The raster operation is in words 0 and 1, followed by height, width, y and x.
        Canvas.PatBlt(QRectF(r.W(5), r.W(4), r.W(3), r.W(2)), r.U32At(0));
        break;
    case MetaTextOut: {
        const int count = r.W(0);
        // The string of count bytes is padded to whole words and followed by y and x: a count of 5
        // takes 3 words, so y is word 4 and x is word 5. With the update-current-position
        // alignment flag set, the text goes at the canvas's current position instead.
        const int stringWords = (std::max(count, 0) + 1) / 2;
        const TByteView text = r.Bytes(1).Sub(0, std::max(count, 0));
        // A count past the record's end drops the record.
        if (!text.Good)
            break;
        const QPointF at(r.W(2 + stringWords), r.W(1 + stringWords));
        Canvas.TextOut((Canvas.TextAlign() & TaUpdateCp) ? Canvas.Position() : at, DecodeAnsi(text.Data, text.Size),
                       nullptr, false);
        break;
    }
    case MetaExtTextOut: {
        // y, x, count and options come first. A rectangle, stored left, top, right, bottom, is
        // present only when the opaque or clipped option is set, and the string follows it. The
        // last argument to TextOut is the clipped flag.
        const QPointF at(r.W(1), r.W(0));
        const int count = r.W(2);
        const uint16_t options = r.U(3);
        const bool hasBox = (options & 0x0006) != 0;  // ETO_OPAQUE or ETO_CLIPPED
        const QRectF box = hasBox ? BoxLtrb(r.W(4), r.W(5), r.W(6), r.W(7)) : QRectF();
        const TByteView text = r.Bytes(hasBox ? 8 : 4).Sub(0, std::max(count, 0));
        if (!text.Good)
            break;
        Canvas.TextOut((Canvas.TextAlign() & TaUpdateCp) ? Canvas.Position() : at, DecodeAnsi(text.Data, text.Size),
                       hasBox ? &box : nullptr, (options & 0x0004) != 0);
        break;
    }
    case MetaStretchDib:
        // rop (2 words), colour use, source h, w, y, x, destination h, w, y, x, DIB
        DrawDib(r, 11, QRectF(r.W(10), r.W(9), r.W(8), r.W(7)), QRectF(r.W(6), r.W(5), r.W(4), r.W(3)));
        break;
    case MetaDibStretchBlt:
        // Words 0 and 1 hold the raster operation, followed by source height, width, y and x, then
        // destination height, width, y and x. A record with 10 parameter words or fewer has no
        // bitmap to draw.
        if (r.Words() > 10)
            DrawDib(r, 10, QRectF(r.W(9), r.W(8), r.W(7), r.W(6)), QRectF(r.W(5), r.W(4), r.W(3), r.W(2)));
        break;
    case MetaDibBitBlt:
        // The source rectangle takes its width and height from the destination's, since the record
        // stores a single size for both.
        if (r.Words() > 8)
            DrawDib(r, 8, QRectF(r.W(7), r.W(6), r.W(5), r.W(4)), QRectF(r.W(3), r.W(2), r.W(5), r.W(4)));
        break;
    default:
        break;  // escapes, palettes, regions and device settings draw nothing here
    }
}

// The extent a plain metafile gives itself with its first SetWindowOrg/SetWindowExt records.
bool FindWindow(const TByteView& file, qint64 at, QRect& box)
{
    // The origin is that of the last SetWindowOrg before the first SetWindowExt, or (0, 0) if
    // there is none. Parameters are read straight from the file, word 0 at byte 6, y first. The
    // scan stops at the end record or at the first damaged record, and a zero width or height
    // counts as not found.
    QPoint origin;
    while (file.Has(at, 6)) {
        const qint64 words = file.U32(at);
        const uint16_t function = file.U16(at + 4);
        if (function == MetaEof || words < 3 || !file.Has(at, words * 2))
            break;
        if (function == MetaSetWindowOrg)
            origin = QPoint(file.I16(at + 8), file.I16(at + 6));
        if (function == MetaSetWindowExt) {
            box = QRect(origin, QSize(file.I16(at + 8), file.I16(at + 6)));
            return box.width() != 0 && box.height() != 0;
        }
        at += words * 2;
    }
    return false;
}

}  // namespace

bool LooksLikeWmf(const TByteView& file)
{
    // A file matches either by the placeable key or by a standard header of type 1 or 2 with a
    // 9-word header and version 0x0100 or 0x0300. Good rejects input too short for these reads,
    // since those reads return 0.
    if (file.U32(0) == kPlaceableKey)
        return true;
    const uint16_t type = file.U16(0);
    const uint16_t headerWords = file.U16(2);
    const uint16_t version = file.U16(4);
    return file.Good && (type == 1 || type == 2) && headerWords == 9 && (version == 0x0300 || version == 0x0100);
}

QImage ReadWmf(const TByteView& file, QString& reason)
{
    TWmfLayout layout;
    qint64 header = 0;
    if (file.U32(0) == kPlaceableKey) {
        layout.Placeable = true;
        // The placeable header gives the box as left, top, right, bottom at bytes 6 to 12 and the
        // units per inch at byte 14. The right and bottom edges are exclusive, so the QRect's far
        // corner is pulled in by one and its width equals right - left.
        const int left = file.I16(6), top = file.I16(8), right = file.I16(10), bottom = file.I16(12);
        layout.UnitsPerInch = file.U16(14);
        layout.Box = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
        header = kPlaceableBytes;
    }
    // The standard header follows the placeable one, or else starts the file.
    if (!file.Has(header, kHeaderBytes) || !LooksLikeWmf(file.Sub(header, kHeaderBytes))) {
        reason = QStringLiteral("damaged Windows metafile (header)");
        return QImage();
    }
    // The object count is at byte 10 of the standard header, and its size in words at byte 2 gives
    // where the first record starts: 18 bytes on for the usual 9 words.
    layout.Objects = file.U16(header + 10);
    layout.FirstRecord = header + qint64(file.U16(header + 2)) * 2;

    double width = 0, height = 0;
    if (layout.Placeable) {
        if (layout.UnitsPerInch == 0 || layout.Box.width() == 0 || layout.Box.height() == 0) {
            reason = QStringLiteral("damaged Windows metafile (placeable header)");
            return QImage();
        }
        // A box 1440 units wide at 1440 units per inch is one inch, so 96 pixels.
        width = std::abs(layout.Box.width()) * kPixelsPerInch / layout.UnitsPerInch;
        height = std::abs(layout.Box.height()) * kPixelsPerInch / layout.UnitsPerInch;
    } else {
        if (!FindWindow(file, layout.FirstRecord, layout.Box)) {
            reason = QStringLiteral("damaged Windows metafile (no picture extent)");
            return QImage();
        }
        // Without a placeable header, one logical unit is one pixel.
        width = std::abs(layout.Box.width());
        height = std::abs(layout.Box.height());
    }
    // A damaged file is refused before its picture is allocated.
    if (!WalkRecords(file, layout.FirstRecord, reason, {}))
        return QImage();
    // Sizes are rounded to whole pixels, with at least one pixel each way.
    const qint64 pixelsWide = std::max<qint64>(1, std::llround(width));
    const qint64 pixelsHigh = std::max<qint64>(1, std::llround(height));
    return RenderMetafile(pixelsWide, pixelsHigh, reason, [&](QImage& image, QPainter& painter, QString& why) {
        return TWmfPlayer(file, layout, image, painter).Play(why);
    });
}
