/*
 * Encodes pictures as baseline JPEG and checks JPEG bytes by decoding them fully, both in memory
 * through libjpeg. CompressRows and DecompressAll each install an error manager whose error_exit
 * long-jumps back to their own setjmp point, so a libjpeg failure becomes a false result instead
 * of ending the process. EncodeJpeg picks the row layout (raw little-endian RGB32, or rows
 * flattened by FlattenToRgb888), passes it to CompressRows and copies the library's output buffer
 * into a QByteArray. DecodeJpegSize reuses one row buffer for every scanline and keeps only the
 * final width and height.
 */
#include "output/JpegCodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

// libjpeg reports fatal errors through error_exit, which must not return; it jumps back
// to the setjmp point of the function that started the work. No C++ object is created
// between that point and the library calls.
struct TJpegErrorManager {
    // Must stay the first member, because ExitByJump casts the jpeg_error_mgr pointer that libjpeg
    // holds back to the whole struct.
    jpeg_error_mgr Public;
    std::jmp_buf Jump;
};

void ExitByJump(j_common_ptr info)
{
    auto* manager = reinterpret_cast<TJpegErrorManager*>(info->err);
    // Never returns to libjpeg: the caller's setjmp then yields 1, and the caller destroys the
    // codec object and returns false.
    std::longjmp(manager->Jump, 1);
}

// Drops the warnings and messages that the standard manager would print to stderr.
void IgnoreMessage(j_common_ptr) {}

bool CompressRows(const QImage& rgb, J_COLOR_SPACE space, int components, int quality, unsigned char** buffer,
                  unsigned long* size)
{
    jpeg_compress_struct info{};
    TJpegErrorManager errors{};
    info.err = jpeg_std_error(&errors.Public);
    errors.Public.error_exit = ExitByJump;
    errors.Public.output_message = IgnoreMessage;
    if (setjmp(errors.Jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    // libjpeg allocates and grows *buffer itself; EncodeJpeg frees it, even after a failure.
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = static_cast<JDIMENSION>(rgb.width());
    info.image_height = static_cast<JDIMENSION>(rgb.height());
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // jpeg_write_scanlines wants a non-const row but only reads it, so the cast lets the
        // caller's image be compressed without a copy.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

bool DecompressAll(const QByteArray& data, std::vector<unsigned char>& row, int* width, int* height)
{
    jpeg_decompress_struct info{};
    TJpegErrorManager errors{};
    info.err = jpeg_std_error(&errors.Public);
    errors.Public.error_exit = ExitByJump;
    errors.Public.output_message = IgnoreMessage;
    if (setjmp(errors.Jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    // Bytes per output row; for example, 640 pixels times 3 components gives 1920.
    const size_t stride = static_cast<size_t>(info.output_width) * static_cast<size_t>(info.output_components);
    if (row.size() < stride)
        row.resize(stride);  // grows before any further library call can jump
    while (info.output_scanline < info.output_height) {
        JSAMPROW line = row.data();
        // Every scanline overwrites the same row, because only the fact that the whole stream
        // decodes matters, not the pixels.
        jpeg_read_scanlines(&info, &line, 1);
    }
    *width = static_cast<int>(info.output_width);
    *height = static_cast<int>(info.output_height);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

// Without alpha, Qt converts directly; otherwise each channel is blended with white by alpha, and
// the +127 rounds the division by 255. Red 200 at alpha 128 gives (25600 + 32385 + 127) / 255 =
// 227; alpha 0 gives 255, and alpha 255 leaves the colour unchanged.
QImage FlattenToRgb888(const QImage& picture)
{
    if (!picture.hasAlphaChannel())
        return picture.convertToFormat(QImage::Format_RGB888);
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QImage out(argb.size(), QImage::Format_RGB888);
    if (out.isNull())
        return out;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = in[x];
            const int a = qAlpha(p);
            const int white = 255 * (255 - a);
            dst[3 * x + 0] = static_cast<uchar>((qRed(p) * a + white + 127) / 255);
            dst[3 * x + 1] = static_cast<uchar>((qGreen(p) * a + white + 127) / 255);
            dst[3 * x + 2] = static_cast<uchar>((qBlue(p) * a + white + 127) / 255);
        }
    }
    return out;
}

QByteArray EncodeJpeg(const QImage& picture, int quality)
{
    if (picture.isNull())
        return QByteArray();
    // Opaque 32-bit pictures are handed over as they are: the encoder takes the red, green
    // and blue bytes of each pixel and skips the fourth, which saves a conversion pass and
    // gives the same JPEG data as 24-bit rows.
    QImage rows;
    J_COLOR_SPACE space = JCS_RGB;
    int components = 3;
    // RGB32 pixels are 0xffRRGGBB, which lie in memory as B, G, R, X only on little-endian
    // machines; other byte orders go through flattening.
    if (picture.format() == QImage::Format_RGB32 && Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        rows = picture;
        space = JCS_EXT_BGRX;
        components = 4;
    } else {
        rows = FlattenToRgb888(picture);
    }
    if (rows.isNull())
        return QByteArray();
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = CompressRows(rows, space, components, quality, &buffer, &size);
    QByteArray result;
    if (ok && buffer && size > 0)
        result = QByteArray(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    // The buffer comes from libjpeg's malloc, so free releases it; free does nothing when it is
    // still null.
    std::free(buffer);
    return result;
}

std::optional<QSize> DecodeJpegSize(const QByteArray& data)
{
    if (data.isEmpty())
        return std::nullopt;
    std::vector<unsigned char> row;
    row.reserve(1 << 16);
    int width = 0;
    int height = 0;
    if (!DecompressAll(data, row, &width, &height))
        return std::nullopt;
    return QSize(width, height);
}
