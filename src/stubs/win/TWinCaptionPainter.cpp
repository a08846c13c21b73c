/*
 * Implements the GDI caption painter: each Measure or Draw builds a font from the stored
 * TPlayerFont at a size derived from the screen height, selects it into a fresh memory DC, and
 * frees both when done. Draw copies the clipped part of the frame into a DIB section, lets GDI
 * paint the outline and then the text over those real pixels, and writes the result back opaque. A
 * critical section lets only one Measure or Draw run at a time, and PixelSize and OutlineWidth
 * give both calls the same sizes.
 */
#include "TWinCaptionPainter.h"

#include "WinBitmap.h"
#include "WinText.h"

#include <algorithm>
#include <cmath>

namespace {

// Screens taller than this many lines scale the text up in proportion.
constexpr double kReferenceHeight = 768.0;

COLORREF ColorOfPixel(std::uint32_t pixel)
{
    // Red is taken from bits 16 to 23, green from 8 to 15 and blue from 0 to 7; the RGB macro then
    // puts red in the low byte of the COLORREF.
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

// The raster fonts of old projects do not scale: their outline twins do.
std::wstring FaceOf(const std::string& name)
{
    // An empty name also maps to Microsoft Sans Serif, so a project without a font name still gets
    // an outline face.
    if (name.empty() || name == "MS Sans Serif")
        return L"Microsoft Sans Serif";
    if (name == "MS Serif")
        return L"Times New Roman";
    return Wide(name);
}

// A memory device context with a font selected, for measuring and drawing.
class TTextDc {
public:
    // Takes ownership of font: the destructor first puts the DC's original object back, because
    // GDI objects still selected into a DC should not be deleted, and only then deletes the font
    // and the DC.
    explicit TTextDc(HFONT font)
        : m_dc(CreateCompatibleDC(nullptr))
        , m_font(font)
    {
        m_old = SelectObject(m_dc, m_font);
    }
    ~TTextDc()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_font);
        DeleteDC(m_dc);
    }
    TTextDc(const TTextDc&) = delete;
    TTextDc& operator=(const TTextDc&) = delete;
    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
    HFONT m_font;
    HGDIOBJ m_old;
};

}  // namespace

TWinCaptionPainter::TWinCaptionPainter(const player::TPlayerFont& font)
    : m_font(font)
{
    const std::uint32_t pixel = player::PixelOfColor(font.Color);
    m_color = ColorOfPixel(pixel);
    // A weighted gray with weights 11, 16 and 5 out of 32: white gives 255 and a black outline,
    // while pure blue gives 5 * 255 / 32 = 39 and a white outline.
    const int gray = (11 * ((pixel >> 16) & 0xFF) + 16 * ((pixel >> 8) & 0xFF) + 5 * (pixel & 0xFF)) / 32;
    // A dark outline for light text and a light one for dark text.
    m_outline = gray >= 128 ? RGB(0, 0, 0) : RGB(255, 255, 255);
    // Deleted in the destructor; copying is deleted in the header, so the section is never
    // duplicated.
    InitializeCriticalSection(&m_lock);
}

TWinCaptionPainter::~TWinCaptionPainter()
{
    DeleteCriticalSection(&m_lock);
}

int TWinCaptionPainter::PixelSize(int screenHeight) const
{
    const double h = std::max(1, screenHeight);
    // Below 480 lines the text shrinks in proportion; from 480 to 768 the scale stays 1; above 768
    // it grows. A 12 point font gives 16 pixels at 600 lines, 10 at 300 and lround(22.5) = 23 at
    // 1080.
    const double scale = h < 480.0 ? h / 480.0 : std::max(1.0, h / kReferenceHeight);
    // The point size is clamped to 1..500 before the conversion at 96 dots per inch, so a broken
    // size cannot ask for an absurd font.
    const double pixels = std::clamp(m_font.Size, 1, 500) * 96.0 / 72.0 * scale;
    return std::max(4, static_cast<int>(std::lround(pixels)));
}

HFONT TWinCaptionPainter::MakeFont(int screenHeight) const
{
    const std::wstring face = FaceOf(m_font.Name);
    // A negative height asks GDI for that character height in pixels rather than the cell height.
    // Style bit 1 selects bold, 2 italic, 4 underline and 8 strikeout.
    return CreateFontW(-PixelSize(screenHeight), 0, 0, 0, (m_font.Style & 1) ? FW_BOLD : FW_NORMAL,
                       (m_font.Style & 2) ? TRUE : FALSE, (m_font.Style & 4) ? TRUE : FALSE,
                       (m_font.Style & 8) ? TRUE : FALSE, m_font.Charset, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                       ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, face.substr(0, LF_FACESIZE - 1).c_str());
}

player::TTextSize TWinCaptionPainter::Measure(const std::string& text, int screenHeight)
{
    EnterCriticalSection(&m_lock);
    const TTextDc dc(MakeFont(screenHeight));
    const std::wstring wide = Wide(text);
    SIZE size{};
    GetTextExtentPoint32W(dc.Get(), wide.c_str(), static_cast<int>(wide.size()), &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.Get(), &metrics);
    // pad is twice the outline width and is added on every side: a 23 pixel font has an outline of
    // 2, so pad is 4 and the size grows by 8 in each dimension.
    const int pad = 2 * OutlineWidth(screenHeight);
    LeaveCriticalSection(&m_lock);
    // tmOverhang adds the extra width that GDI reports for synthesized bold or italic.
    return {static_cast<int>(size.cx) + metrics.tmOverhang + 2 * pad, static_cast<int>(metrics.tmHeight) + 2 * pad};
}

void TWinCaptionPainter::Draw(TFrameView frame, TPictureRect box, const std::string& text, int screenHeight)
{
    // Only the part of box inside the frame is drawn; a box wholly outside it draws nothing.
    const TPictureRect clip = player::ClipRect(box, frame.Width, frame.Height);
    if (clip.Width <= 0 || clip.Height <= 0)
        return;
    EnterCriticalSection(&m_lock);
    const TTextDc dc(MakeFont(screenHeight));
    BITMAPINFO info = TopDownBitmapInfo(clip.Width, clip.Height);
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // When the DIB section cannot be made, the caption is skipped for this frame and the lock is
    // released before returning.
    if (!bitmap || !bits) {
        if (bitmap)
            DeleteObject(bitmap);
        LeaveCriticalSection(&m_lock);
        return;
    }
    const HGDIOBJ old = SelectObject(dc.Get(), bitmap);
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < clip.Height; ++y) {
        // The frame's pixels are copied into the top-down DIB first so that GDI's antialiased
        // edges blend with the real picture rather than with black.
        const std::uint32_t* row = frame.Bits + static_cast<std::ptrdiff_t>(clip.Y + y) * frame.Stride + clip.X;
        std::copy(row, row + clip.Width, pixels + static_cast<std::size_t>(y) * clip.Width);
    }
    SetBkMode(dc.Get(), TRANSPARENT);
    const std::wstring wide = Wide(text);
    const int outline = OutlineWidth(screenHeight);
    const int pad = 2 * outline;
    const int x = box.X - clip.X + pad;
    const int y = box.Y - clip.Y + pad;
    // The outline: the text drawn around a circle of the outline's width, then the text.
    SetTextColor(dc.Get(), m_outline);
    for (int dy = -outline; dy <= outline; ++dy) {
        for (int dx = -outline; dx <= outline; ++dx) {
            // Offsets inside a circle of radius outline plus a little slack: with outline 2 the
            // limit is 6, so (2, 1) is drawn but (2, 2) at 8 is not, giving 20 copies around the
            // centre.
            if ((dx || dy) && dx * dx + dy * dy <= outline * outline + outline)
                TextOutW(dc.Get(), x + dx, y + dy, wide.c_str(), static_cast<int>(wide.size()));
        }
    }
    SetTextColor(dc.Get(), m_color);
    TextOutW(dc.Get(), x, y, wide.c_str(), static_cast<int>(wide.size()));
    // GDI may batch drawing calls; the flush makes sure all text is in the bits before they are
    // read.
    GdiFlush();
    for (int row = 0; row < clip.Height; ++row) {
        std::uint32_t* target = frame.Bits + static_cast<std::ptrdiff_t>(clip.Y + row) * frame.Stride + clip.X;
        const std::uint32_t* source = pixels + static_cast<std::size_t>(row) * clip.Width;
        for (int col = 0; col < clip.Width; ++col)
            target[col] = source[col] | 0xFF000000u;
    }
    // The bitmap is deselected before it is deleted; the DC and font go when dc leaves scope,
    // after this.
    SelectObject(dc.Get(), old);
    DeleteObject(bitmap);
    LeaveCriticalSection(&m_lock);
}
