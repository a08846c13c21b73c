#include "platform/TPsdReader.h"

#include <algorithm>
#include <vector>

namespace {

enum PsdMode : uint16_t { Bitmap = 0, Grayscale = 1, Indexed = 2, Rgb = 3, Cmyk = 4, Multichannel = 7, Duotone = 8 };
enum PsdCompression : uint16_t { Raw = 0, PackBits = 1 };

constexpr qint64 kHeaderBytes = 26;

// Expands one PackBits-compressed row into out. False when the input ends before the row
// is full; runs that pass the row end are cut there.
bool UnpackBitsRow(const TByteView& in, std::vector<uchar>& out)
{
    qint64 at = 0;
    size_t filled = 0;
    while (filled < out.size()) {
        if (at >= in.Size)
            return false;
        const int n = int8_t(in.Data[at++]);
        if (n >= 0) {
            const qint64 count = n + 1;
            if (!in.Has(at, count))
                return false;
            const size_t copy = std::min<size_t>(size_t(count), out.size() - filled);
            std::copy_n(in.Data + at, copy, out.begin() + qint64(filled));
            filled += copy;
            at += count;
        } else if (n != -128) {
            if (at >= in.Size)
                return false;
            const size_t count = std::min<size_t>(size_t(1 - n), out.size() - filled);
            std::fill_n(out.begin() + qint64(filled), count, in.Data[at++]);
            filled += count;
        }
    }
    return true;
}

struct TPsdLayout {
    uint16_t Channels = 0;
    uint32_t Width = 0, Height = 0;
    uint16_t Depth = 0;
    uint16_t Mode = 0;
    TByteView Palette;
    bool MergedAlpha = false;
    qint64 RowBytes = 0;
};

// How many colour channels a mode needs before the first extra channel.
int ColourChannels(uint16_t mode)
{
    switch (mode) {
    case Rgb:
        return 3;
    case Cmyk:
        return 4;
    default:
        return 1;
    }
}

}  // namespace

QImage ReadPsd(const TByteView& file, QString& reason)
{
    if (!file.StartsWith("8BPS") || !file.Has(0, kHeaderBytes)) {
        reason = QStringLiteral("damaged Photoshop picture (header)");
        return QImage();
    }
    TPsdLayout psd;
    const uint16_t version = file.BeU16(4);
    psd.Channels = file.BeU16(12);
    psd.Height = file.BeU32(14);
    psd.Width = file.BeU32(18);
    psd.Depth = file.BeU16(22);
    psd.Mode = file.BeU16(24);
    if (version != 1) {
        reason = QStringLiteral("unsupported Photoshop picture (version %1)").arg(version);
        return QImage();
    }
    if (psd.Channels < 1 || psd.Channels > 56) {
        reason = QStringLiteral("damaged Photoshop picture (channel count)");
        return QImage();
    }
    if (!PictureSizeAllowed(psd.Width, psd.Height)) {
        reason = QStringLiteral("picture size %1 x %2 is not allowed").arg(psd.Width).arg(psd.Height);
        return QImage();
    }
    const bool depthOk = (psd.Mode == Bitmap) ? psd.Depth == 1 : (psd.Depth == 8 || psd.Depth == 16);
    const bool modeOk = psd.Mode == Bitmap || psd.Mode == Grayscale || psd.Mode == Indexed || psd.Mode == Rgb ||
        psd.Mode == Cmyk || psd.Mode == Multichannel || psd.Mode == Duotone;
    if (!modeOk || !depthOk || (psd.Mode == Indexed && psd.Depth != 8)) {
        reason = QStringLiteral("unsupported Photoshop picture (colour mode %1, %2 bits)").arg(psd.Mode).arg(psd.Depth);
        return QImage();
    }
    const int colourChannels = ColourChannels(psd.Mode);
    if (psd.Channels < colourChannels) {
        reason = QStringLiteral("damaged Photoshop picture (channel count)");
        return QImage();
    }

    // Colour mode data, image resources, layer and mask information.
    qint64 at = kHeaderBytes;
    const uint32_t colourDataBytes = file.BeU32(at);
    psd.Palette = file.Sub(at + 4, colourDataBytes);
    at += 4 + qint64(colourDataBytes);
    const uint32_t resourceBytes = file.BeU32(at);
    at += 4 + qint64(resourceBytes);
    const uint32_t layerBytes = file.BeU32(at);
    if (layerBytes >= 6) {
        // A negative layer count says the first extra channel holds the merged transparency.
        const int16_t layerCount = int16_t(file.BeU16(at + 8));
        psd.MergedAlpha = file.BeU32(at + 4) >= 2 && layerCount < 0;
    }
    at += 4 + qint64(layerBytes);
    const uint16_t compression = file.BeU16(at);
    at += 2;
    if (!file.Good || !file.Has(at, 0)) {
        reason = QStringLiteral("damaged or truncated Photoshop picture (sections)");
        return QImage();
    }
    if (psd.Mode == Indexed && psd.Palette.Size < 768) {
        reason = QStringLiteral("damaged Photoshop picture (palette)");
        return QImage();
    }
    if (compression != Raw && compression != PackBits) {
        reason = QStringLiteral("unsupported Photoshop picture (compression %1)").arg(compression);
        return QImage();
    }

    // Further channels are saved selections unless the layer section marks the first one
    // as the merged transparency.
    const bool alpha = psd.Channels > colourChannels && psd.MergedAlpha && psd.Mode != Indexed && psd.Mode != Bitmap;
    const int usedChannels = colourChannels + (alpha ? 1 : 0);
    psd.RowBytes = (qint64(psd.Width) * psd.Depth + 7) / 8;
    const qint64 rows = qint64(psd.Channels) * psd.Height;

    // Where each (channel, row) starts and how long it is.
    std::vector<qint64> rowStart(size_t(usedChannels) * psd.Height);
    std::vector<qint64> rowLength(rowStart.size());
    if (compression == Raw) {
        if (!file.Has(at, rows * psd.RowBytes)) {
            reason = QStringLiteral("truncated Photoshop picture (image data)");
            return QImage();
        }
        for (int c = 0; c < usedChannels; ++c)
            for (uint32_t y = 0; y < psd.Height; ++y) {
                rowStart[size_t(c) * psd.Height + y] = at + (qint64(c) * psd.Height + y) * psd.RowBytes;
                rowLength[size_t(c) * psd.Height + y] = psd.RowBytes;
            }
    } else {
        if (!file.Has(at, rows * 2)) {
            reason = QStringLiteral("truncated Photoshop picture (row table)");
            return QImage();
        }
        // The shortest PackBits row of RowBytes bytes takes 2 bytes per 128.
        const qint64 shortestRow = 2 * ((psd.RowBytes + 127) / 128);
        qint64 data = at + rows * 2;
        for (qint64 r = 0; r < rows; ++r) {
            const qint64 length = file.BeU16(at + r * 2);
            if (length < shortestRow || !file.Has(data, length)) {
                reason = QStringLiteral("damaged or truncated Photoshop picture (row %1)").arg(r);
                return QImage();
            }
            if (r < qint64(rowStart.size())) {
                rowStart[size_t(r)] = data;
                rowLength[size_t(r)] = length;
            }
            data += length;
        }
    }

    QImage image(int(psd.Width), int(psd.Height), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        reason = QStringLiteral("not enough memory for the picture");
        return QImage();
    }
    std::vector<std::vector<uchar>> raw(size_t(usedChannels), std::vector<uchar>(size_t(psd.RowBytes)));
    std::vector<std::vector<uchar>> channel(size_t(usedChannels), std::vector<uchar>(psd.Width));
    for (uint32_t y = 0; y < psd.Height; ++y) {
        for (int c = 0; c < usedChannels; ++c) {
            const size_t index = size_t(c) * psd.Height + y;
            const TByteView source = file.Sub(rowStart[index], rowLength[index]);
            if (compression == Raw)
                std::copy_n(source.Data, psd.RowBytes, raw[size_t(c)].begin());
            else if (!UnpackBitsRow(source, raw[size_t(c)])) {
                reason = QStringLiteral("damaged Photoshop picture (compressed row %1)").arg(y);
                return QImage();
            }
            std::vector<uchar>& out = channel[size_t(c)];
            const std::vector<uchar>& in = raw[size_t(c)];
            for (uint32_t x = 0; x < psd.Width; ++x) {
                if (psd.Depth == 1)
                    out[x] = (in[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;  // set bits are black
                else if (psd.Depth == 16)
                    out[x] = in[size_t(x) * 2];  // big-endian: the high byte first
                else
                    out[x] = in[x];
            }
        }
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (uint32_t x = 0; x < psd.Width; ++x) {
            const int a = alpha ? channel[size_t(colourChannels)][x] : 255;
            const uchar v = channel[0][x];
            switch (psd.Mode) {
            case Rgb:
                line[x] = qRgba(v, channel[1][x], channel[2][x], a);
                break;
            case Cmyk: {
                // Stored inverted: 255 is no ink.
                const int k = channel[3][x];
                line[x] = qRgba(v * k / 255, channel[1][x] * k / 255, channel[2][x] * k / 255, a);
                break;
            }
            case Indexed:
                line[x] = qRgb(psd.Palette.Data[v], psd.Palette.Data[256 + v], psd.Palette.Data[512 + v]);
                break;
            default:
                line[x] = qRgba(v, v, v, a);
                break;
            }
        }
    }
    return image;
}
