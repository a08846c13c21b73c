/*
 * Decodes the merged composite picture of a Photoshop file held in memory into 0xAARRGGBB pixels.
 * The reader checks the 26-byte header, then steps over the colour mode data (kept as the
 * palette), the image resources and the layer section, noting whether a merged transparency
 * channel exists. It builds a table of where each row of each used channel starts, then decodes
 * row by row: it unpacks or copies each channel, reduces the samples to 8 bits, and combines the
 * channels by colour mode. Every read is bounds-checked through TBytes, and any failure returns
 * false with a reason, leaving out unchanged.
 */
#include "imaging/PsdComposite.h"

#include "imaging/PictureLimits.h"

#include <algorithm>
#include <cstring>

namespace imaging {

namespace {

// These are the colour mode codes of the Photoshop file header; any other code is refused.
enum PsdMode : std::uint16_t {
    Bitmap = 0,
    Grayscale = 1,
    Indexed = 2,
    Rgb = 3,
    Cmyk = 4,
    Multichannel = 7,
    Duotone = 8
};
// Only uncompressed and PackBits data are decoded; any other compression code is refused.
enum PsdCompression : std::uint16_t { Raw = 0, PackBits = 1 };

// The 26 header bytes are: signature 4, version 2, reserved 6, channels 2, height 4, width 4,
// depth 2 and mode 2. This gives the offsets 4, 12, 14, 18, 22 and 24 read below.
constexpr long long kHeaderBytes = 26;

// Bounds-checked big-endian reads: a read outside the data gives 0 and clears Good.
struct TBytes {
    const unsigned char* Data = nullptr;
    long long Size = 0;
    // Good is mutable so that const reads can record a failure. Callers make several reads and
    // then test Good once.
    mutable bool Good = true;

    bool Has(long long offset, long long count) const
    {
        // The check is written as count <= Size - offset, so offset + count cannot overflow. With
        // Size 10, Has(8, 2) is true, Has(8, 3) is false, and Has(10, 0) is true.
        return offset >= 0 && count >= 0 && offset <= Size && count <= Size - offset;
    }
    TBytes Sub(long long offset, long long count) const
    {
        if (!Has(offset, count)) {
            Good = false;
            // A failed Sub gives an empty view, with a null Data and a Size of 0.
            return {};
        }
        return {Data + offset, count};
    }
    std::uint16_t BeU16(long long at) const
    {
        if (!Has(at, 2))
            return Fail();
        // The value is read big-endian: the first byte is the high one.
        return static_cast<std::uint16_t>((Data[at] << 8) | Data[at + 1]);
    }
    std::uint32_t BeU32(long long at) const
    {
        if (!Has(at, 4))
            return Fail();
        return (std::uint32_t(Data[at]) << 24) | (std::uint32_t(Data[at + 1]) << 16) |
            (std::uint32_t(Data[at + 2]) << 8) | std::uint32_t(Data[at + 3]);
    }
    std::uint16_t Fail() const
    {
        Good = false;
        return 0;
    }
};

// Expands one PackBits-compressed row into out. False when the input ends before the row
// is full; runs that pass the row end are cut there.
bool UnpackBitsRow(const TBytes& in, std::vector<unsigned char>& out)
{
    // Each header byte n works as follows: 0 to 127 copies the next n + 1 bytes, -1 to -127
    // repeats the next byte 1 - n times, and -128 does nothing. For example, FE AA gives AA AA AA.
    // Decoding stops once the row is full, and any input left over is ignored.
    long long at = 0;
    std::size_t filled = 0;
    while (filled < out.size()) {
        if (at >= in.Size)
            return false;
        const int n = static_cast<std::int8_t>(in.Data[at++]);
        if (n >= 0) {
            const long long count = n + 1;
            if (!in.Has(at, count))
                return false;
            // A literal run is cut at the row end, but at still moves past the whole run.
            const std::size_t copy = std::min<std::size_t>(std::size_t(count), out.size() - filled);
            std::copy_n(in.Data + at, copy, out.begin() + static_cast<std::ptrdiff_t>(filled));
            filled += copy;
            at += count;
        } else if (n != -128) {
            if (at >= in.Size)
                return false;
            const std::size_t count = std::min<std::size_t>(std::size_t(1 - n), out.size() - filled);
            std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(filled), count, in.Data[at++]);
            filled += count;
        }
    }
    return true;
}

// How many colour channels a mode needs before the first extra channel.
int ColourChannels(std::uint16_t mode)
{
    // Bitmap, Grayscale, Indexed, Multichannel and Duotone all read a single first channel.
    switch (mode) {
    case Rgb:
        return 3;
    case Cmyk:
        return 4;
    default:
        return 1;
    }
}

std::uint32_t Argb(int r, int g, int b, int a)
{
    return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

// Stores the message for the caller and gives false, so each failure can return in one statement.
bool Refuse(std::string& reason, std::string text)
{
    reason = std::move(text);
    return false;
}

}  // namespace

bool ReadPsdComposite(const unsigned char* data, std::size_t size, TPsdComposite& out, std::string& reason)
{
    const TBytes file{data, static_cast<long long>(size)};
    // The size test comes first, so memcmp never reads past a buffer shorter than the signature.
    if (size < 4 || std::memcmp(data, "8BPS", 4) != 0 || !file.Has(0, kHeaderBytes))
        return Refuse(reason, "damaged Photoshop picture (header)");
    const std::uint16_t version = file.BeU16(4);
    const std::uint16_t channels = file.BeU16(12);
    const std::uint32_t height = file.BeU32(14);
    const std::uint32_t width = file.BeU32(18);
    const std::uint16_t depth = file.BeU16(22);
    const std::uint16_t mode = file.BeU16(24);
    if (version != 1)
        return Refuse(reason, "unsupported Photoshop picture (version " + std::to_string(version) + ")");
    if (channels < 1 || channels > 56)
        return Refuse(reason, "damaged Photoshop picture (channel count)");
    // The uint32 sides widen to long long in the call, so a huge claimed size is refused rather
    // than wrapped.
    if (!PictureSizeAllowed(width, height))
        return Refuse(reason,
                      "picture size " + std::to_string(width) + " x " + std::to_string(height) + " is not allowed");
    // Bitmap pictures must be 1 bit deep; the other modes must be 8 or 16 bits deep, so 32-bit
    // pictures are refused.
    const bool depthOk = (mode == Bitmap) ? depth == 1 : (depth == 8 || depth == 16);
    const bool modeOk = mode == Bitmap || mode == Grayscale || mode == Indexed || mode == Rgb || mode == Cmyk ||
        mode == Multichannel || mode == Duotone;
    if (!modeOk || !depthOk || (mode == Indexed && depth != 8))
        return Refuse(reason,
                      "unsupported Photoshop picture (colour mode " + std::to_string(mode) + ", " +
                          std::to_string(depth) + " bits)");
    const int colourChannels = ColourChannels(mode);
    // For example, an RGB header that claims 2 channels is refused.
    if (channels < colourChannels)
        return Refuse(reason, "damaged Photoshop picture (channel count)");

    // Colour mode data, image resources, layer and mask information.
    long long at = kHeaderBytes;
    const std::uint32_t colourDataBytes = file.BeU32(at);
    // If the colour data runs past the end, Sub clears Good, and the section check below reports
    // it.
    const TBytes palette = file.Sub(at + 4, colourDataBytes);
    // The lengths are at most 2^32 - 1, so this sum cannot overflow long long.
    at += 4 + static_cast<long long>(colourDataBytes);
    const std::uint32_t resourceBytes = file.BeU32(at);
    at += 4 + static_cast<long long>(resourceBytes);
    const std::uint32_t layerBytes = file.BeU32(at);
    bool mergedAlpha = false;
    // After the section length come a 4-byte layer info length and a signed 2-byte layer count.
    // The count is only trusted when that inner length is at least 2.
    if (layerBytes >= 6) {
        // A negative layer count says the first extra channel holds the merged transparency.
        const auto layerCount = static_cast<std::int16_t>(file.BeU16(at + 8));
        mergedAlpha = file.BeU32(at + 4) >= 2 && layerCount < 0;
    }
    at += 4 + static_cast<long long>(layerBytes);
    const std::uint16_t compression = file.BeU16(at);
    at += 2;
    // Has(at, 0) confirms that the sections end no later than the file does.
    if (!file.Good || !file.Has(at, 0))
        return Refuse(reason, "damaged or truncated Photoshop picture (sections)");
    // The palette holds 768 bytes, 256 each of red, green and blue, which the Indexed case below
    // reads as three planes.
    if (mode == Indexed && palette.Size < 768)
        return Refuse(reason, "damaged Photoshop picture (palette)");
    if (compression != Raw && compression != PackBits)
        return Refuse(reason, "unsupported Photoshop picture (compression " + std::to_string(compression) + ")");

    // Further channels are saved selections unless the layer section marks the first one
    // as the merged transparency.
    const bool alpha = channels > colourChannels && mergedAlpha && mode != Indexed && mode != Bitmap;
    const int usedChannels = colourChannels + (alpha ? 1 : 0);
    // The width times the depth, rounded up to whole bytes. For example, width 10 at depth 1 gives
    // 2 bytes, and at depth 16 gives 20 bytes.
    const long long rowBytes = (static_cast<long long>(width) * depth + 7) / 8;
    // Channels are stored one after another, including channels that are not used, so the row
    // count covers all of them.
    const long long rows = static_cast<long long>(channels) * height;

    // Where each (channel, row) starts and how long it is.
    std::vector<long long> rowStart(std::size_t(usedChannels) * height);
    std::vector<long long> rowLength(rowStart.size());
    if (compression == Raw) {
        // Even unused channels must be present. At most 56 * 30000 rows of 60000 bytes each fit
        // easily in long long.
        if (!file.Has(at, rows * rowBytes))
            return Refuse(reason, "truncated Photoshop picture (image data)");
        for (int c = 0; c < usedChannels; ++c)
            for (std::uint32_t y = 0; y < height; ++y) {
                rowStart[std::size_t(c) * height + y] = at + (static_cast<long long>(c) * height + y) * rowBytes;
                rowLength[std::size_t(c) * height + y] = rowBytes;
            }
    } else {
        if (!file.Has(at, rows * 2))
            return Refuse(reason, "truncated Photoshop picture (row table)");
        // The shortest PackBits row of rowBytes bytes takes 2 bytes per 128.
        const long long shortestRow = 2 * ((rowBytes + 127) / 128);
        long long rowData = at + rows * 2;
        for (long long r = 0; r < rows; ++r) {
            // Row lengths in version 1 files are 2 bytes long. Every row, used or not, must lie
            // inside the file.
            const long long length = file.BeU16(at + r * 2);
            if (length < shortestRow || !file.Has(rowData, length))
                return Refuse(reason, "damaged or truncated Photoshop picture (row " + std::to_string(r) + ")");
            // The rows of the used channels come first, so only the first usedChannels * height
            // rows are kept.
            if (r < static_cast<long long>(rowStart.size())) {
                rowStart[std::size_t(r)] = rowData;
                rowLength[std::size_t(r)] = length;
            }
            rowData += length;
        }
    }

    TPsdComposite image;
    image.Width = static_cast<int>(width);
    image.Height = static_cast<int>(height);
    image.Alpha = alpha;
    // PictureSizeAllowed has already limited this pixel count.
    image.Pixels.resize(std::size_t(width) * height);
    const auto planes = static_cast<std::size_t>(usedChannels);
    // One raw buffer and one 8-bit buffer per used channel are reused for every row.
    std::vector<std::vector<unsigned char>> raw(planes, std::vector<unsigned char>(static_cast<std::size_t>(rowBytes)));
    std::vector<std::vector<unsigned char>> channel(planes,
                                                    std::vector<unsigned char>(static_cast<std::size_t>(width)));
    for (std::uint32_t y = 0; y < height; ++y) {
        for (int c = 0; c < usedChannels; ++c) {
            const std::size_t index = std::size_t(c) * height + y;
            const TBytes source = file.Sub(rowStart[index], rowLength[index]);
            if (compression == Raw)
                std::copy_n(source.Data, rowBytes, raw[std::size_t(c)].begin());
            else if (!UnpackBitsRow(source, raw[std::size_t(c)]))
                return Refuse(reason, "damaged Photoshop picture (compressed row " + std::to_string(y) + ")");
            std::vector<unsigned char>& row = channel[std::size_t(c)];
            const std::vector<unsigned char>& in = raw[std::size_t(c)];
            for (std::uint32_t x = 0; x < width; ++x) {
                if (depth == 1)
                    row[x] = (in[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;  // set bits are black
                else if (depth == 16)
                    row[x] = in[std::size_t(x) * 2];  // big-endian: the high byte first
                else
                    row[x] = in[x];
            }
        }
        std::uint32_t* line = image.Pixels.data() + std::size_t(y) * width;
        for (std::uint32_t x = 0; x < width; ++x) {
            // When present, the merged transparency channel directly follows the colour channels.
            const int a = alpha ? channel[std::size_t(colourChannels)][x] : 255;
            const unsigned char v = channel[0][x];
            switch (mode) {
            case Rgb:
                line[x] = Argb(v, channel[1][x], channel[2][x], a);
                break;
            case Cmyk: {
                // Stored inverted: 255 is no ink.
                const int k = channel[3][x];
                // Each stored channel is scaled by the stored K. For example, v = 200 and k = 128
                // give 200 * 128 / 255 = 100.
                line[x] = Argb(v * k / 255, channel[1][x] * k / 255, channel[2][x] * k / 255, a);
                break;
            }
            case Indexed:
                // v is at most 255, and the palette has at least 768 bytes, so these reads stay
                // inside it.
                line[x] = Argb(palette.Data[v], palette.Data[256 + v], palette.Data[512 + v], 255);
                break;
            // Grayscale, Bitmap, Multichannel and Duotone all become grey from the first channel.
            default:
                line[x] = Argb(v, v, v, a);
                break;
            }
        }
    }
    // out is only assigned here, after every row has decoded.
    out = std::move(image);
    return true;
}

}  // namespace imaging
