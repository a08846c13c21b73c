#pragma once
// Paints a screen background onto any Qt paint device: a solid colour, a two-colour
// gradient in one of four directions, or a picture stretched, centred or tiled.
// Colours are 0x00BBGGRR values (red in the lowest byte).

#include <QColor>
#include <QRect>
#include <QString>

#include <functional>

class QPaintDevice;
class QPainter;

class TBackground {
public:
    // Mode codes.
    static constexpr quint8 ModeSolid = 0;
    static constexpr quint8 ModeGradient = 1;
    static constexpr quint8 ModePicture = 2;
    // Direction codes.
    static constexpr quint8 LeftToRight = 0;
    static constexpr quint8 RightToLeft = 1;
    static constexpr quint8 TopToBottom = 2;
    static constexpr quint8 BottomToTop = 3;
    // Fill type codes.
    static constexpr quint8 FillStretch = 0;
    static constexpr quint8 FillCentre = 1;
    static constexpr quint8 FillTile = 2;

    // A band operation of DrawGradient.
    using TBandProc = void (TBackground::*)(int from, int to);

    // Keeps the canvas (not owned) and the area; draws nothing.
    TBackground(QPaintDevice* canvas, int areaWidth, int areaHeight);
    virtual ~TBackground() = default;
    TBackground(const TBackground&) = delete;
    TBackground& operator=(const TBackground&) = delete;

    QPaintDevice* Canvas() const { return m_canvas; }
    int AreaWidth() const { return m_areaWidth; }
    int AreaHeight() const { return m_areaHeight; }
    quint8 Mode() const { return m_mode; }
    quint32 BeginColor() const { return m_beginColor; }
    quint32 EndColor() const { return m_endColor; }
    quint8 Direction() const { return m_direction; }
    quint32 SolidColor() const { return m_solidColor; }
    QString ImageFile() const { return m_imageFile; }
    quint8 FillType() const { return m_fillType; }

    // Each setter stores a different value and redraws; an equal value draws nothing.
    void SetMode(quint8 mode);
    void SetSolidColor(quint32 color);
    void SetBeginColor(quint32 color);
    void SetEndColor(quint32 color);
    void SetDirection(quint8 direction);
    void SetImageFile(const QString& fileName);
    void SetFillType(quint8 fillType);
    // Points the renderer at another surface and area; draws nothing.
    void SetArea(QPaintDevice* canvas, int areaWidth, int areaHeight);

    // Draws the whole background now and then calls OnRedrawn.
    virtual void Redraw();
    // Fill the band From..To (half-open, From <= To; an empty band becomes the pixel line
    // before From) with the colour of the current gradient step. They draw only while a
    // gradient is being drawn.
    virtual void FillBandTopToBottom(int from, int to);
    virtual void FillBandLeftToRight(int from, int to);
    virtual void FillBandBottomToTop(int from, int to);
    virtual void FillBandRightToLeft(int from, int to);
    // Runs the gradient from BeginColor to EndColor along size pixels in at most 256 bands.
    virtual void DrawGradient(int size, TBandProc band);

    // Paints the background on the canvas. A picture that exists but cannot be decoded
    // leaves the area black; the result is then false and error (when given) says why.
    bool Draw(QString* error = nullptr);
    // The same on a painter that is already open (a paint handler's); only the painter's
    // clip region is touched.
    bool Draw(QPainter& painter, QString* error = nullptr);

    // Called after every Redraw (a view repaints from its canvas then).
    std::function<void()> OnRedrawn;

    // 0x00BBGGRR to a Qt colour.
    static QColor ToQColor(quint32 color);

private:
    void FillBand(const QRect& r);
    QRect ClipRect(QPainter& painter) const;

    QPaintDevice* m_canvas;
    int m_areaWidth;
    int m_areaHeight;
    quint8 m_mode = ModeGradient;
    quint32 m_beginColor = 0xFFFFFF;
    quint32 m_endColor = 0;
    quint8 m_direction = LeftToRight;
    quint32 m_solidColor = 0;
    QString m_imageFile;
    quint8 m_fillType = FillStretch;

    // The drawing pass in progress: its painter and the colour of the current band.
    QPainter* m_painter = nullptr;
    QColor m_brush;
};
