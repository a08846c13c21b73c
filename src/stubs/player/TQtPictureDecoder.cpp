/*
 * Decodes picture bytes into opaque TImage pixels. Decode sniffs the kind from the first 64 bytes
 * and dispatches on it. JPEG goes to DecodeJpeg, which may decode at a reduced scale. CMYK JPEG,
 * bitmaps, GIF and TIFF go to Qt's image reader; PSD, WMF and EMF go to their own readers; a
 * headerless DIB goes to the platform loader through a temporary file. Every non-JPEG result
 * passes through FromQImage. For JPEG and Qt's readers, the size limit is checked from the header
 * before the pixels are decoded.
 */
#include "TQtPictureDecoder.h"

#include "platform/TEmfPlayer.h"
#include "platform/TPictureBytes.h"
#include "platform/TPictureLoader.h"
#include "platform/TPsdReader.h"
#include "platform/TWmfPlayer.h"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace {

// The libjpeg error manager, extended with a jump target and a message buffer. Manager must stay
// first, so that info->err can be cast back to the whole struct.
struct TJpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default error exit, which would end the process. It formats the message and
// jumps back into DecodeJpeg.
void OnJpegError(j_common_ptr info)
{
    auto* error = reinterpret_cast<TJpegError*>(info->err);
    (*info->err->format_message)(info, error->Message);
    std::longjmp(error->Jump, 1);
}

// libjpeg warnings and trace messages are dropped.
void OnJpegMessage(j_common_ptr, int) {}

// The picture as opaque pixels: transparent parts over white.
player::TImage FromQImage(const QImage& image)
{
    // Rows are copied one at a time through constScanLine, so the copy does not depend on the
    // QImage's bytes per line.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    player::TImage out = player::TImage::Uncleared(argb.width(), argb.height());
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(out.Pixels.data() + static_cast<std::size_t>(y) * out.Width, argb.constScanLine(y),
                    static_cast<std::size_t>(out.Width) * 4);
    player::Flatten(out, 0xFFFFFFFFu);
    return out;
}

bool Fail(std::string& error, const QString& reason)
{
    error = reason.toStdString();
    return false;
}

}  // namespace

int JpegScaleEighths(int width, int height, int maxWidth, int maxHeight)
{
    // No downscale when any size is not positive, or when the picture already fits.
    if (width <= 0 || height <= 0 || maxWidth <= 0 || maxHeight <= 0 || (width <= maxWidth && height <= maxHeight))
        return 8;
    // Example: a 4000x3000 picture whose fitted size is 1024x768. m=1 gives 500x375 and m=2 gives
    // 1000x750, both too small. m=4 gives 2000x1500, which covers it, so the result is 4 (half
    // size).
    const TPictureRect fit = PlacementRect(width, height, maxWidth, maxHeight, TPlacement::Fit);
    // Only the halving scales: libjpeg-turbo has vector code for those, not for 3/8 or 5/8.
    for (const int m : {1, 2, 4}) {
        // libjpeg rounds the scaled size up.
        const long long w = (static_cast<long long>(width) * m + 7) / 8;
        const long long h = (static_cast<long long>(height) * m + 7) / 8;
        if (w >= fit.Width && h >= fit.Height)
            return m;
    }
    // No halving scale covers the fitted size, so the picture is decoded at full size.
    return 8;
}

bool DecodeJpeg(const unsigned char* data, std::size_t size, int maxWidth, int maxHeight, player::TImage& out,
                std::string& error)
{
    jpeg_decompress_struct info{};
    TJpegError jerr{};
    info.err = jpeg_std_error(&jerr.Manager);
    jerr.Manager.error_exit = OnJpegError;
    jerr.Manager.emit_message = OnJpegMessage;
    // Declared before the jump point so that a failure finds them in a known state.
    player::TImage image;
    std::vector<JSAMPROW> rows;
    // setjmp returns 0 on the first pass. A libjpeg error lands here again with a nonzero value;
    // the decompressor is then destroyed and the formatted message returned.
    if (setjmp(jerr.Jump)) {
        jpeg_destroy_decompress(&info);
        error = std::string("damaged JPEG picture: ") + jerr.Message;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        error = "damaged JPEG picture";
        return false;
    }
    if (!PictureSizeAllowed(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        error = "the JPEG picture is too large";
        return false;
    }
    // CMYK and YCCK pictures return the marker text "cmyk", which Decode treats as a hand-off to
    // Qt's reader rather than a failure.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        error = "cmyk";
        return false;
    }
    info.out_color_space = JCS_EXT_BGRA;  // 0xAARRGGBB words on little-endian machines
    // The scale is chosen from the header size. After jpeg_start_decompress, output_width and
    // output_height hold the scaled size, which is what the buffer is allocated for.
    info.scale_num = static_cast<unsigned int>(
        JpegScaleEighths(static_cast<int>(info.image_width), static_cast<int>(info.image_height), maxWidth, maxHeight));
    info.scale_denom = 8;
    jpeg_start_decompress(&info);
    image = player::TImage::Uncleared(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    rows.resize(static_cast<std::size_t>(image.Height));
    // Each row pointer aims into the image's own pixel buffer, so libjpeg writes the pixels
    // straight into it.
    for (int y = 0; y < image.Height; ++y)
        rows[static_cast<std::size_t>(y)] =
            reinterpret_cast<JSAMPROW>(image.Pixels.data() + static_cast<std::size_t>(y) * image.Width);
    // jpeg_read_scanlines may return fewer rows than asked for, so the loop resumes from
    // output_scanline until every row is read.
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, rows.data() + info.output_scanline, info.output_height - info.output_scanline);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // out is changed only on success.
    out = std::move(image);
    return true;
}

bool TQtPictureDecoder::Decode(const std::vector<unsigned char>& bytes, int maxWidth, int maxHeight,
                               player::TImage& out, std::string& error)
{
    if (bytes.empty())
        return Fail(error, QStringLiteral("empty picture"));
    // Kind detection looks at most at the first 64 bytes; shorter data is passed as it is.
    const QByteArray head(reinterpret_cast<const char*>(bytes.data()),
                          static_cast<qsizetype>(std::min<std::size_t>(bytes.size(), 64)));
    const TPictureKind kind = DetectPictureKind(head);
    const TByteView view(bytes.data(), static_cast<qint64>(bytes.size()));
    QString reason;
    QImage image;
    switch (kind) {
    case TPictureKind::Jpeg:
        if (DecodeJpeg(bytes.data(), bytes.size(), maxWidth, maxHeight, out, error))
            return true;
        // Only the "cmyk" marker falls through to Qt's reader; any other JPEG error is returned as
        // it is.
        if (error != "cmyk")
            return false;
        [[fallthrough]];
    case TPictureKind::Bitmap:
    case TPictureKind::Gif:
    case TPictureKind::Tiff: {
        // fromRawData wraps the bytes without copying, and bytes outlives the buffer and reader of
        // this block.
        QByteArray data =
            QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // The size comes from the header alone, so an oversized picture is refused before its
        // pixels are decoded. When the size is invalid, this check is skipped.
        const QSize size = reader.size();
        if (size.isValid() && !PictureSizeAllowed(size.width(), size.height()))
            return Fail(error, QStringLiteral("the picture is too large"));
        image = reader.read();
        if (image.isNull())
            reason = QStringLiteral("damaged picture (%1)").arg(reader.errorString());
        break;
    }
    case TPictureKind::Psd:
        image = ReadPsd(view, reason);
        break;
    case TPictureKind::Wmf:
        image = ReadWmf(view, reason);
        break;
    case TPictureKind::Emf:
        image = ReadEmf(view, reason);
        break;
    case TPictureKind::HeaderlessDib: {
        // The platform's loader reads these from files only: hand it a private copy.
        QTemporaryDir dir;
        // The temporary directory, and the file in it, are removed when dir goes out of scope at
        // the end of this case.
        const QString path = dir.filePath(QStringLiteral("picture.dib"));
        QFile file(path);
        if (!dir.isValid() || !file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
                static_cast<qint64>(bytes.size()))
            return Fail(error, QStringLiteral("no room to read the picture"));
        // Closed before loading, so the written bytes are in the file when the loader opens it.
        file.close();
        image = LoadPicture(path, &reason);
        break;
    }
    case TPictureKind::Unknown:
        return Fail(error, QStringLiteral("unsupported picture format"));
    }
    // A reader that failed without giving a reason gets the generic text.
    if (image.isNull())
        return Fail(error, reason.isEmpty() ? QStringLiteral("damaged picture") : reason);
    out = FromQImage(image);
    return true;
}
