/*
 * Decodes the bytes of one picture into an opaque player::TImage, choosing a reader by the file's
 * leading bytes. PSD goes to the composite reader. EMF and WMF are played by GDI into a white
 * bitmap sized to fit maxWidth x maxHeight. A bitmap without its file header gets one and goes to
 * WIC. JPEG is tried with stb_image first, then WIC. Other known formats go to WIC, then
 * stb_image. Each reader premultiplies or converts its pixels and flattens them over white; each
 * failure returns false with a reason in error.
 */
#include "TWinPictureDecoder.h"

#include "WinBitmap.h"
#include "imaging/PictureLimits.h"
#include "imaging/PsdComposite.h"

#include <windows.h>

#include <objbase.h>
#include <shlwapi.h>
#include <wincodec.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

// Screen pixels per inch, used to turn metafile inches and hundredths of a millimetre into pixels.
constexpr double kPixelsPerInch = 96.0;
constexpr double kHundredthMmPerInch = 2540.0;
// The value a placeable metafile's extra header starts with; that header is kPlaceableBytes long
// and sits in front of the plain metafile.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableBytes = 22;

// Little-endian readers that return 0 instead of reading past the end, so short or damaged headers
// give zeros rather than overruns.
std::uint32_t U32(const std::vector<unsigned char>& b, std::size_t at)
{
    return at + 4 <= b.size() ? player::LoadLE32(b.data() + at) : 0;
}
std::uint16_t U16(const std::vector<unsigned char>& b, std::size_t at)
{
    return at + 2 <= b.size() ? static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)) : 0;
}
std::int32_t I32(const std::vector<unsigned char>& b, std::size_t at)
{
    return static_cast<std::int32_t>(U32(b, at));
}
std::int16_t I16(const std::vector<unsigned char>& b, std::size_t at)
{
    return static_cast<std::int16_t>(U16(b, at));
}
bool StartsWith(const std::vector<unsigned char>& b, const char* text)
{
    const std::size_t n = std::strlen(text);
    return b.size() >= n && std::memcmp(b.data(), text, n) == 0;
}

bool Fail(std::string& error, const std::string& reason)
{
    error = reason;
    return false;
}

// COM for the calling thread, for the life of one decoding.
class TComScope {
public:
    TComScope()
        : m_result(CoInitializeEx(nullptr, COINIT_MULTITHREADED))
    {}
    ~TComScope()
    {
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }

private:
    HRESULT m_result;
};

// Owns one COM pointer and releases it at scope end. Out() hands its address to a creating call,
// so each object here is filled once.
template <typename T> class TCom {
public:
    TCom() = default;
    TCom(const TCom&) = delete;
    TCom& operator=(const TCom&) = delete;
    ~TCom()
    {
        if (m_p)
            m_p->Release();
    }
    T** Out() { return &m_p; }
    T* operator->() const { return m_p; }
    T* Get() const { return m_p; }

private:
    T* m_p = nullptr;
};

// A size that fits maxWidth x maxHeight with the proportions of width x height, or the
// size itself when it fits already.
void FitWithin(double width, double height, int maxWidth, int maxHeight, long long& outWidth, long long& outHeight)
{
    outWidth = std::max(1LL, std::llround(width));
    outHeight = std::max(1LL, std::llround(height));
    if (maxWidth <= 0 || maxHeight <= 0 || (outWidth <= maxWidth && outHeight <= maxHeight))
        return;
    const double scale = std::min(maxWidth / width, maxHeight / height);
    outWidth = std::max(1LL, std::llround(width * scale));
    outHeight = std::max(1LL, std::llround(height * scale));
}

// Plays a metafile into a white picture of width x height.
bool PlayMetafile(HENHMETAFILE metafile, long long width, long long height, player::TImage& out, std::string& error)
{
    if (!WinPictureSizeAllowed(width, height))
        return Fail(error, "the metafile's picture is too large");
    // Pixels are read back as 32-bit words in row order, so the DIB section must be top-down with
    // no row padding.
    BITMAPINFO info = TopDownBitmapInfo(static_cast<LONG>(width), static_cast<LONG>(height));
    void* bits = nullptr;
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dc || !bitmap || !bits) {
        if (bitmap)
            DeleteObject(bitmap);
        if (dc)
            DeleteDC(dc);
        return Fail(error, "no memory for the metafile's picture");
    }
    const HGDIOBJ old = SelectObject(dc, bitmap);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Starts all pixels at 0x00FFFFFF, white with no alpha, because GDI drawing leaves the alpha
    // byte untouched; the copy below forces alpha to 255.
    std::fill_n(static_cast<std::uint32_t*>(bits), count, 0x00FFFFFFu);
    const RECT box{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    const BOOL played = PlayEnhMetaFile(dc, metafile, &box);
    // GDI may batch drawing; the flush makes the pixels final before they are read through bits.
    GdiFlush();
    out = player::TImage::Uncleared(static_cast<int>(width), static_cast<int>(height));
    const auto* source = static_cast<const std::uint32_t*>(bits);
    for (std::size_t i = 0; i < count; ++i)
        out.Pixels[i] = source[i] | 0xFF000000u;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    // The picture is kept in out even when playback reports failure, but the caller is told it
    // failed.
    if (!played)
        return Fail(error, "damaged metafile");
    return true;
}

bool DecodeEmf(const std::vector<unsigned char>& bytes, int maxWidth, int maxHeight, player::TImage& out,
               std::string& error)
{
    // The header's own size at offset 4 must be at least 88 bytes, as read below, and no larger
    // than the data.
    if (bytes.size() < 88 || U32(bytes, 4) < 88 || U32(bytes, 4) > bytes.size())
        return Fail(error, "damaged enhanced metafile (header)");
    // The frame rectangle at offsets 24..36 is in hundredths of a millimetre; its width and height
    // give the natural size.
    double frameWidth = I32(bytes, 32) - static_cast<double>(I32(bytes, 24));
    double frameHeight = I32(bytes, 36) - static_cast<double>(I32(bytes, 28));
    if (frameWidth <= 0 || frameHeight <= 0) {
        // Without a frame, the bounds in reference pixels give the size.
        const double pixelsX = I32(bytes, 72), pixelsY = I32(bytes, 76);
        const double mmX = I32(bytes, 80), mmY = I32(bytes, 84);
        if (pixelsX <= 0 || pixelsY <= 0 || mmX <= 0 || mmY <= 0)
            return Fail(error, "damaged enhanced metafile (reference device)");
        // Bounds in reference-device pixels are scaled by millimetres per pixel, then times 100,
        // into hundredths of a millimetre like the frame.
        frameWidth = (I32(bytes, 16) - static_cast<double>(I32(bytes, 8))) * mmX / pixelsX * 100.0;
        frameHeight = (I32(bytes, 20) - static_cast<double>(I32(bytes, 12))) * mmY / pixelsY * 100.0;
    }
    // Example: a frame 2540 hundredths of a millimetre wide is one inch, so 96 pixels.
    const double width = frameWidth * kPixelsPerInch / kHundredthMmPerInch;
    const double height = frameHeight * kPixelsPerInch / kHundredthMmPerInch;
    // The negated test also rejects NaN sizes.
    if (!(width >= 0.5 && height >= 0.5) || !WinPictureSizeAllowed(std::llround(width), std::llround(height)))
        return Fail(error, "the enhanced metafile has no usable size");
    const HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
    if (!metafile)
        return Fail(error, "damaged enhanced metafile");
    long long w = 0, h = 0;
    FitWithin(width, height, maxWidth, maxHeight, w, h);
    const bool ok = PlayMetafile(metafile, w, h, out, error);
    DeleteEnhMetaFile(metafile);
    return ok;
}

bool DecodeWmf(const std::vector<unsigned char>& bytes, int maxWidth, int maxHeight, player::TImage& out,
               std::string& error)
{
    std::size_t header = 0;
    METAFILEPICT picture{};
    const METAFILEPICT* pictureArgument = nullptr;
    double width = 0, height = 0;
    // A placeable header gives a bounding box in its own units per inch. Example: a 2880-unit box
    // at 1440 units per inch is 192 pixels, and its extent passed to GDI is 5080 hundredths of a
    // millimetre.
    if (U32(bytes, 0) == kPlaceableKey) {
        const int unitsPerInch = U16(bytes, 14);
        const double boxWidth = std::abs(I16(bytes, 10) - I16(bytes, 6));
        const double boxHeight = std::abs(I16(bytes, 12) - I16(bytes, 8));
        if (unitsPerInch == 0 || boxWidth == 0 || boxHeight == 0)
            return Fail(error, "damaged metafile (placeable header)");
        width = boxWidth * kPixelsPerInch / unitsPerInch;
        height = boxHeight * kPixelsPerInch / unitsPerInch;
        header = kPlaceableBytes;
        picture.mm = MM_ANISOTROPIC;
        picture.xExt = static_cast<LONG>(std::lround(boxWidth * kHundredthMmPerInch / unitsPerInch));
        picture.yExt = static_cast<LONG>(std::lround(boxHeight * kHundredthMmPerInch / unitsPerInch));
        pictureArgument = &picture;
    }
    // Requires the 18-byte standard header after any placeable one.
    if (bytes.size() < header + 18)
        return Fail(error, "damaged metafile (header)");
    // The placeable header is skipped because GDI takes only the plain metafile. Its size goes in
    // through picture, and without one GDI gets no picture description.
    const HENHMETAFILE metafile =
        SetWinMetaFileBits(static_cast<UINT>(bytes.size() - header), bytes.data() + header, nullptr, pictureArgument);
    if (!metafile)
        return Fail(error, "damaged metafile");
    if (header == 0) {
        // Without a placeable header GDI works out the picture's frame.
        ENHMETAHEADER info{};
        // Reads only the fixed header; the frame GDI computed gives the natural size.
        GetEnhMetaFileHeader(metafile, sizeof info, &info);
        width = (info.rclFrame.right - static_cast<double>(info.rclFrame.left)) * kPixelsPerInch / kHundredthMmPerInch;
        height = (info.rclFrame.bottom - static_cast<double>(info.rclFrame.top)) * kPixelsPerInch / kHundredthMmPerInch;
    }
    bool ok = false;
    if (!(width >= 0.5 && height >= 0.5) || !WinPictureSizeAllowed(std::llround(width), std::llround(height))) {
        error = "the metafile has no usable size";
    } else {
        long long w = 0, h = 0;
        FitWithin(width, height, maxWidth, maxHeight, w, h);
        ok = PlayMetafile(metafile, w, h, out, error);
    }
    DeleteEnhMetaFile(metafile);
    return ok;
}

bool LooksLikeEmf(const std::vector<unsigned char>& bytes)
{
    // Record type 1 at the start and the " EMF" signature at offset 40 mark an enhanced metafile.
    return U32(bytes, 0) == 1 && bytes.size() >= 44 && std::memcmp(bytes.data() + 40, " EMF", 4) == 0;
}

bool LooksLikeWmf(const std::vector<unsigned char>& bytes)
{
    if (U32(bytes, 0) == kPlaceableKey)
        return true;
    const std::uint16_t type = U16(bytes, 0);
    // Type 1 or 2 and a header size of 9 words, matching the 18 bytes that DecodeWmf requires.
    return bytes.size() >= 18 && (type == 1 || type == 2) && U16(bytes, 2) == 9;
}

// A bitmap information header at the start: the file header is missing.
bool LooksLikeHeaderlessDib(const std::vector<unsigned char>& bytes)
{
    const std::uint32_t headerBytes = U32(bytes, 0);
    // The accepted sizes are the known information-header sizes. Planes must be 1 and the bit
    // count a standard depth; the size check comes last, and U16 returns 0 on short data, so short
    // data fails the test.
    const bool infoHeader = headerBytes == 40 || headerBytes == 52 || headerBytes == 56 || headerBytes == 64 ||
        headerBytes == 108 || headerBytes == 124;
    const std::uint16_t bitCount = U16(bytes, 14);
    return bytes.size() >= 16 && infoHeader && U16(bytes, 12) == 1 &&
        (bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32);
}

// The file header of a bitmap that lacks one, put in front of it.
std::vector<unsigned char> WithFileHeader(const std::vector<unsigned char>& dib)
{
    const std::uint32_t headerBytes = U32(dib, 0);
    const std::uint16_t bitCount = U16(dib, 14);
    const std::uint32_t compression = U32(dib, 16);
    std::uint32_t colors = U32(dib, 32);
    // A zero colour count means the full palette for depths up to 8. Example: 8 bits gives 256
    // entries.
    if (colors == 0 && bitCount <= 8)
        colors = 1u << bitCount;
    std::uint32_t masks = 0;
    // Only the 40-byte header is followed by separate masks: three for compression 3, four for
    // compression 6. Larger headers hold their masks inside.
    if (headerBytes == 40 && (compression == 3 || compression == 6))
        masks = compression == 3 ? 12 : 16;
    // Offset of the pixels from the file start. Example: 40-byte header, 8 bits, no masks: 14 + 40
    // + 1024 = 1078.
    const std::uint64_t bitsAt = 14ull + headerBytes + masks + 4ull * std::min<std::uint32_t>(colors, 256);
    std::vector<unsigned char> file(14);
    file[0] = 'B';
    file[1] = 'M';
    const std::uint64_t total = 14ull + dib.size();
    // Writes the total file size at bytes 2..5 and the pixel offset at 10..13, little-endian; the
    // reserved bytes stay zero.
    for (int i = 0; i < 4; ++i) {
        file[2 + i] = static_cast<unsigned char>((total >> (8 * i)) & 0xFF);
        file[10 + i] = static_cast<unsigned char>((bitsAt >> (8 * i)) & 0xFF);
    }
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

bool DecodeWithWic(const std::vector<unsigned char>& bytes, player::TImage& out, std::string& error)
{
    TComScope com;
    TCom<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.Out()))))
        return Fail(error, "the imaging component is not available");
    // The stream is released right after the decoder is made from it; the decoder keeps its own
    // reference for the reads that follow.
    IStream* rawStream = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
    if (!rawStream)
        return Fail(error, "no memory for the picture");
    TCom<IWICBitmapDecoder> decoder;
    const HRESULT opened =
        factory->CreateDecoderFromStream(rawStream, nullptr, WICDecodeMetadataCacheOnDemand, decoder.Out());
    rawStream->Release();
    if (FAILED(opened))
        return Fail(error, "the picture cannot be read by the imaging component");
    TCom<IWICBitmapFrameDecode> frame;
    // Only the first frame is used, so an animated GIF shows its first image.
    if (FAILED(decoder->GetFrame(0, frame.Out())))
        return Fail(error, "damaged picture (no frame)");
    UINT width = 0, height = 0;
    if (FAILED(frame->GetSize(&width, &height)) || !WinPictureSizeAllowed(width, height))
        return Fail(error, "the picture is too large");
    TCom<IWICBitmapSource> converted;
    // 32bpp PBGRA is premultiplied, and in memory each pixel is one little-endian word,
    // 0xAARRGGBB, which is the layout of TImage pixels.
    if (FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppPBGRA, frame.Get(), converted.Out())))
        return Fail(error, "damaged picture (its pixels cannot be converted)");
    player::TImage image = player::TImage::Uncleared(static_cast<int>(width), static_cast<int>(height));
    // Rows are packed at four bytes per pixel, matching the TImage buffer.
    const UINT stride = width * 4;
    if (FAILED(converted->CopyPixels(nullptr, stride, stride * height, reinterpret_cast<BYTE*>(image.Pixels.data()))))
        return Fail(error, "damaged picture");
    player::Flatten(image, 0xFFFFFFFFu);
    out = std::move(image);
    return true;
}

// Straight colours with their coverage as premultiplied pixels over white.
void FlattenStraight(player::TImage& image)
{
    for (std::uint32_t& pixel : image.Pixels) {
        const std::uint32_t a = pixel >> 24;
        if (a == 255)
            continue;
        const std::uint32_t r = (((pixel >> 16) & 0xFF) * a + 127) / 255;
        const std::uint32_t g = (((pixel >> 8) & 0xFF) * a + 127) / 255;
        const std::uint32_t b = ((pixel & 0xFF) * a + 127) / 255;
        pixel = (a << 24) | (r << 16) | (g << 8) | b;
    }
    player::Flatten(image, 0xFFFFFFFFu);
}

bool DecodePsd(const std::vector<unsigned char>& bytes, player::TImage& out, std::string& error)
{
    imaging::TPsdComposite composite;
    if (!imaging::ReadPsdComposite(bytes.data(), bytes.size(), composite, error))
        return false;
    player::TImage image = player::TImage::Uncleared(composite.Width, composite.Height);
    std::copy(composite.Pixels.begin(), composite.Pixels.end(), image.Pixels.begin());
    FlattenStraight(image);
    out = std::move(image);
    return true;
}

bool DecodeWithStb(const std::vector<unsigned char>& bytes, player::TImage& out, std::string& error)
{
    int width = 0, height = 0, channels = 0;
    // stb_image takes an int length, so larger data is refused before the cast.
    if (bytes.size() > 0x7FFFFFFF)
        return Fail(error, "the picture is too large");
    // Reads only the header first, so the size limit is checked before any pixels are allocated.
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels))
        return Fail(error, std::string("damaged picture (") + stbi_failure_reason() + ")");
    if (!WinPictureSizeAllowed(width, height))
        return Fail(error, "the picture is too large");
    // The last argument, 4, asks for RGBA whatever the file's channel count; channels still
    // reports the file's own count.
    unsigned char* rgba =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!rgba)
        return Fail(error, std::string("damaged picture (") + stbi_failure_reason() + ")");
    player::TImage image = player::TImage::Uncleared(width, height);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* p = rgba + 4 * i;
        const std::uint32_t a = p[3];
        // Premultiplied, as Flatten takes it.
        const std::uint32_t r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
        image.Pixels[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    stbi_image_free(rgba);
    player::Flatten(image, 0xFFFFFFFFu);
    out = std::move(image);
    return true;
}

}  // namespace

bool WinPictureSizeAllowed(long long width, long long height)
{
    return imaging::PictureSizeAllowed(width, height);
}

bool TWinPictureDecoder::Decode(const std::vector<unsigned char>& bytes, int maxWidth, int maxHeight,
                                player::TImage& out, std::string& error)
{
    // Empty data is refused before any reader looks at it.
    if (bytes.empty())
        return Fail(error, "empty picture");
    // WIC and GDI take sizes as UINT, so larger data is refused before the casts.
    if (bytes.size() > 0xFFFFFFFFu)
        return Fail(error, "the picture is too large");
    if (StartsWith(bytes, "8BPS"))
        return DecodePsd(bytes, out, error);
    if (LooksLikeEmf(bytes))
        return DecodeEmf(bytes, maxWidth, maxHeight, out, error);
    if (LooksLikeWmf(bytes))
        return DecodeWmf(bytes, maxWidth, maxHeight, out, error);
    // The formats WIC or stb_image are given. Only data matching none of them may be treated as a
    // bitmap without a file header.
    const bool known = StartsWith(bytes, "BM") || StartsWith(bytes, "\xFF\xD8\xFF") || StartsWith(bytes, "GIF87a") ||
        StartsWith(bytes, "GIF89a") || StartsWith(bytes, "II*") || StartsWith(bytes, "MM") ||
        StartsWith(bytes, "\x89PNG");
    if (!known && LooksLikeHeaderlessDib(bytes))
        return DecodeWithWic(WithFileHeader(bytes), out, error);
    if (!known)
        return Fail(error, "unsupported picture format");
    std::string wicError;
    // JPEG first through the stb decoder: it places colours as libjpeg does (the imaging
    // component of some systems draws stripes into small enlarged pictures); what it cannot
    // read (CMYK) goes on to the imaging component.
    if (StartsWith(bytes, "\xFF\xD8\xFF") && DecodeWithStb(bytes, out, wicError))
        return true;
    if (DecodeWithWic(bytes, out, wicError))
        return true;
    // The stb decoder reads what it knows of the rest (odd bitmaps).
    std::string stbError;
    if (DecodeWithStb(bytes, out, stbError))
        return true;
    // The reason reported is WIC's, even when stb_image also failed.
    return Fail(error, wicError);
}
