#pragma once
// The drawing state shared by the WMF and EMF players: the object table (pens, brushes,
// fonts), the current colours and modes, the current position, paths, clipping and the
// saved states, drawn onto a QPainter. Coordinates are logical; the players keep the
// painter's transform from logical units to picture pixels.

#include "platform/TPictureBytes.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

// A font as the metafile describes it, in logical units.
struct TGdiFont {
    int Height = -12;    // negative: character height; positive: cell height
    int Escapement = 0;  // tenths of a degree, counter-clockwise
    int Weight = 400;
    bool Italic = false, Underline = false, StrikeOut = false;
    QString Face;
};

struct TGdiPen {
    QPen Pen;
};
struct TGdiBrush {
    QBrush Brush;
};
struct TGdiOther {};  // palettes, regions: take a slot, draw nothing

using TGdiObject = std::variant<TGdiPen, TGdiBrush, TGdiFont, TGdiOther>;

// Text alignment flags of the metafile formats.
enum TTextAlign : uint32_t {
    TaUpdateCp = 1,
    TaRight = 2,
    TaCenter = 6,
    TaBottom = 8,
    TaBaseline = 24,
};

// The page mapping of a metafile device context: window and viewport origin and extent,
// mapping mode and world transform. The players turn it into the painter's transform.
struct TGdiMapping {
    QPointF WindowOrg, ViewportOrg;
    QSizeF WindowExt{1, 1}, ViewportExt{1, 1};
    uint32_t MapMode = 1;  // MM_TEXT
    QTransform World;
    bool WindowExtSet = false;
};

class TMetafileCanvas {
public:
    TMetafileCanvas(QPainter& painter, int objectSlots);
    // Leaves the painter as it was given: states a metafile saved and never restored are
    // dropped.
    ~TMetafileCanvas();
    TMetafileCanvas(const TMetafileCanvas&) = delete;
    TMetafileCanvas& operator=(const TMetafileCanvas&) = delete;

    // Object table.
    void CreateObject(TGdiObject object);                   // first free slot (WMF)
    void CreateObjectAt(uint32_t slot, TGdiObject object);  // given slot (EMF)
    void SelectObject(uint32_t slot);
    void SelectStockObject(uint32_t stock);
    void DeleteObject(uint32_t slot);

    static QColor ColorRef(uint32_t value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }
    static QPen MakePen(uint32_t style, double width, QColor colour);
    static QBrush MakeBrush(uint32_t style, QColor colour, uint32_t hatch);

    // Modes and colours.
    void SetTextColor(QColor colour) { State.TextColour = colour; }
    void SetBkColor(QColor colour) { State.BkColour = colour; }
    void SetBkMode(uint32_t mode) { State.BkOpaque = (mode == 2); }
    void SetPolyFillMode(uint32_t mode) { State.Winding = (mode == 2); }
    void SetTextAlign(uint32_t align) { State.TextAlign = align; }

    // Saved states: SaveDC pushes, RestoreDC(n) pops to level n (n > 0) or -n levels.
    void SaveDC();
    void RestoreDC(int level);

    // The mapping is saved and restored with the rest of the state; players change it and
    // then set the painter's logical-to-pixel transform.
    TGdiMapping& Mapping() { return State.Mapping; }
    void SetTransform(const QTransform& transform) { P.setTransform(transform); }
    QPointF Position() const { return State.Position; }
    uint32_t TextAlign() const { return State.TextAlign; }

    // Drawing, in logical units.
    void MoveTo(QPointF p);
    void LineTo(QPointF p);
    void Polyline(const QPolygonF& points);
    void PolylineTo(const QPolygonF& points);
    void PolyBezier(const QPolygonF& points, bool fromCurrent);
    void Polygon(const QPolygonF& points);
    void PolyPolygon(const std::vector<QPolygonF>& polygons);
    void PolyPolyline(const std::vector<QPolygonF>& polylines);
    void Rectangle(const QRectF& box);
    void RoundRect(const QRectF& box, QSizeF corner);
    void Ellipse(const QRectF& box);
    enum class ArcKind { Arc, Chord, Pie };
    void Arc(ArcKind kind, const QRectF& box, QPointF start, QPointF end);
    void FillRect(const QRectF& box, const QBrush& brush);
    void PatBlt(const QRectF& box, uint32_t rop);
    void TextOut(QPointF at, const QString& text, const QRectF* opaqueBox, bool clipped);
    void DrawBitmap(const QRectF& target, const QImage& source, const QRectF& sourceRect);

    // Paths.
    void BeginPath();
    void EndPath() { InPath = false; }
    void AbortPath();
    void CloseFigure();
    void FillPath();
    void StrokePath();
    void StrokeAndFillPath();
    void SelectClipPath();

    // Clipping, in logical units.
    void IntersectClipRect(const QRectF& box);
    void ExcludeClipRect(const QRectF& box);
    void ResetClip();

    QPainter& Painter() { return P; }

private:
    struct TDcState {
        QPen Pen;
        QBrush Brush;
        TGdiFont Font;
        QColor TextColour = Qt::black;
        QColor BkColour = Qt::white;
        bool BkOpaque = true;
        bool Winding = false;
        uint32_t TextAlign = 0;
        QPointF Position;
        TGdiMapping Mapping;
    };
    void DrawShape(const QPainterPath& path, bool fill);
    // The part of path the picture can show, in logical units: path itself, or for a path
    // reaching far beyond the picture its part near it, every figure closed for filling
    // (TPathUse::Fill) or open figures left open for stroking.
    enum class TPathUse { Fill, Stroke };
    QPainterPath BoundedPath(const QPainterPath& path, TPathUse use) const;
    // Narrows the clipping to box (logical units).
    void ClipToRect(const QRectF& box);
    // The current pen, no wider than the picture needs.
    QPen DevicePen() const;
    Qt::FillRule FillRule() const { return State.Winding ? Qt::WindingFill : Qt::OddEvenFill; }

    QPainter& P;
    std::vector<std::optional<TGdiObject>> Objects;
    TDcState State;
    std::vector<TDcState> Saved;
    bool InPath = false;
    QPainterPath Path;
};

// True when a bitmap information header (BITMAPCOREHEADER or BITMAPINFOHEADER and later)
// describes a picture of an allowed size whose pixel data can fit in bitsAvailable bytes:
// uncompressed rows must all be there; run-length data must be as long as the header
// says and can expand at most 256 times.
bool DibFitsData(const TByteView& info, qint64 bitsAvailable);

// Decodes a device-independent bitmap (BITMAPINFO header, palette and bits, possibly in
// two separate parts) into an image; a null image when it is damaged or too large.
QImage DecodeDib(const TByteView& info, const TByteView& bits);

// A bitmap file made of a bitmap's information header with its colour table (infoBytes
// in all) and its pixel data, for the platform's bitmap reader. Run-length encoded data
// (RLE8, RLE4) is expanded into plain rows here first: that reader leaves the pixels the
// runs skip uninitialised, here they are colour 0. Empty when the picture is too large.
QByteArray BitmapFile(const TByteView& info, qint64 infoBytes, const TByteView& bits);

// The rectangle between two corners given as left, top, right, bottom.
inline QRectF BoxLtrb(double left, double top, double right, double bottom)
{
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Makes a white picture of width x height and lets play draw the metafile onto it with a
// smooth painter. A null image, with reason set, when the size is not allowed, memory is
// short or play fails.
QImage RenderMetafile(qint64 width, qint64 height, QString& reason,
                      const std::function<bool(QImage&, QPainter&, QString&)>& play);
