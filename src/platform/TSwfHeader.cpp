/*
 * Finds the version, stage size, frame rate and frame count of an SWF file. It reads the 8-byte
 * signature block, then the first 21 bytes of the body, decompressing with zlib or raw LZMA1 when
 * the signature says so. The decompressors push their output into a TBodySink, which keeps only
 * those first bytes but counts everything, so a body that ends before its declared length is
 * refused even when the fields were found. TBitReader then parses the bit-packed stage rectangle
 * from the kept bytes, and the frame rate and count follow at the next byte boundary. The path
 * overload only opens the file; the device overload does the work and must start at the device's
 * first byte.
 */
#include "platform/TSwfHeader.h"

#include <QFile>
#include <QFileInfo>

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The size of each input and output chunk in both decompressors.
constexpr qint64 kChunkBytes = 64 * 1024;
// The fields after the 8-byte signature block: a RECT of at most 17 bytes, then the
// frame rate and frame count, 2 bytes each.
constexpr size_t kMaxFieldBytes = 21;
// An upper bound on the LZMA dictionary, 256 MiB, whatever the stream's properties ask for.
constexpr uint64_t kMaxDictionaryBytes = uint64_t(256) << 20;
// No LZMA data expands more than about 7,100 times: the cheapest output, a repeat of the
// longest length (273 bytes), takes 14 of the coder's decisions at 0.022 bits or more
// each. Twice that leaves room for the coder's own state.
constexpr uint64_t kMaxLzmaExpansion = 16384;

enum class SwfCompression { None, Zlib, Lzma };

// Reads the declared length stored in the signature block's last four bytes.
uint32_t ReadLe32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Collects the first bytes of the uncompressed body and counts the rest.
class TBodySink {
public:
    void Put(const unsigned char* data, size_t size)
    {
        // keep is how many more bytes Head may take. With 15 bytes kept and 100 offered, 6 are
        // kept and Total still grows by 100; once Head holds 21 bytes, nothing more is copied.
        const size_t keep = std::min(size, kMaxFieldBytes - std::min(kMaxFieldBytes, Head.size()));
        Head.insert(Head.end(), data, data + keep);
        Total += size;
    }
    std::vector<unsigned char> Head;
    uint64_t Total = 0;
};

// Reads bits from the start of the body, most significant bit first.
class TBitReader {
public:
    // Holds a reference, so bytes must outlive the reader.
    explicit TBitReader(const std::vector<unsigned char>& bytes)
        : Bytes(bytes)
    {}
    // Reads count bits into value, most significant bit first. Past the end it returns false and
    // leaves a partial value; a count of 0 reads nothing and succeeds.
    bool Read(int count, uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < count; ++i) {
            const size_t byte = Position / 8;
            if (byte >= Bytes.size())
                return false;
            value = (value << 1) | ((Bytes[byte] >> (7 - Position % 8)) & 1u);
            ++Position;
        }
        return true;
    }
    bool ReadSigned(int count, int32_t& value)
    {
        uint32_t raw = 0;
        if (!Read(count, raw))
            return false;
        // Sign-extends from bit count - 1: with count 5, raw 10110 (22) has its top bit set and
        // becomes -10.
        if (count > 0 && (raw & (1u << (count - 1))))
            raw |= ~((count == 32) ? 0u : ((1u << count) - 1));
        value = int32_t(raw);
        return true;
    }
    // The number of bytes used so far, with a partly used byte counted as whole: after 45 bits it
    // is 6.
    size_t ByteAlignedPosition() const { return (Position + 7) / 8; }

private:
    const std::vector<unsigned char>& Bytes;
    size_t Position = 0;
};

// Owns a zlib inflate state. Ready records whether inflateInit succeeded, and only then is
// inflateEnd called.
struct TZStream {
    z_stream Stream{};
    bool Ready = false;
    TZStream() { Ready = inflateInit(&Stream) == Z_OK; }
    ~TZStream()
    {
        if (Ready)
            inflateEnd(&Stream);
    }
    TZStream(const TZStream&) = delete;
    TZStream& operator=(const TZStream&) = delete;
};

// Owns a liblzma stream, which the destructor releases with lzma_end.
struct TLzmaStream {
    lzma_stream Stream = LZMA_STREAM_INIT;
    ~TLzmaStream() { lzma_end(&Stream); }
    TLzmaStream() = default;
    TLzmaStream(const TLzmaStream&) = delete;
    TLzmaStream& operator=(const TLzmaStream&) = delete;
};

// Inflates the rest of file into sink, at most wanted bytes. False when the data is
// damaged or ends before wanted bytes came out.
bool InflateBody(QIODevice& file, uint64_t wanted, TBodySink& sink)
{
    TZStream z;
    if (!z.Ready)
        return false;
    std::vector<unsigned char> in(kChunkBytes), out(kChunkBytes);
    int status = Z_OK;
    // Input is refilled only after zlib has used all of it. A read that returns nothing while
    // output is still wanted means the body is truncated.
    while (sink.Total < wanted && status != Z_STREAM_END) {
        if (z.Stream.avail_in == 0) {
            const qint64 got = file.read(reinterpret_cast<char*>(in.data()), kChunkBytes);
            if (got <= 0)
                return false;
            z.Stream.next_in = in.data();
            z.Stream.avail_in = uInt(got);
        }
        z.Stream.next_out = out.data();
        z.Stream.avail_out = uInt(out.size());
        status = inflate(&z.Stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            return false;
        const size_t produced = out.size() - z.Stream.avail_out;
        // Output beyond wanted is dropped, so Total never passes wanted.
        sink.Put(out.data(), size_t(std::min<uint64_t>(produced, wanted - sink.Total)));
    }
    // A zlib stream that ends before wanted bytes came out fails here.
    return sink.Total >= wanted;
}

// The LZMA form stores a 4-byte compressed length, the 5 LZMA1 property bytes and then
// raw LZMA1 data (with or without an end marker).
bool UnpackLzmaBody(QIODevice& file, uint64_t wanted, TBodySink& sink)
{
    std::array<unsigned char, 9> head{};
    // Only the five property bytes after the 4-byte compressed length are decoded.
    if (file.read(reinterpret_cast<char*>(head.data()), head.size()) != qint64(head.size()))
        return false;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], nullptr, head.data() + 4, 5) != LZMA_OK)
        return false;
    // With no allocator given, lzma_properties_decode allocates the options with the standard
    // allocator, so they are freed with free when this function returns.
    std::unique_ptr<void, void (*)(void*)> options(filters[0].options, free);
    // A dictionary larger than the body is never needed, nor one larger than the bytes
    // left can expand to; so a crafted header cannot ask for gigabytes, and a small file
    // gets a small dictionary whatever length it declares.
    uint64_t producible = wanted;
    // For a device of known size, the bytes left plus 8 bound what can come out: 1000 bytes left
    // allow at most 1008 × 16384 = 16,515,072 bytes. A sequential device's size is unknown, so
    // there only the body length applies.
    if (!file.isSequential())
        producible = (uint64_t(std::max<qint64>(file.size() - file.pos(), 0)) + 8) * kMaxLzmaExpansion;
    auto* lzmaOptions = static_cast<lzma_options_lzma*>(filters[0].options);
    // The dictionary is the least of the declared size, the body length, that bound and 256 MiB,
    // but never below the smallest size liblzma accepts.
    const uint64_t dictionary = std::min<uint64_t>({lzmaOptions->dict_size, wanted, producible, kMaxDictionaryBytes});
    lzmaOptions->dict_size = uint32_t(std::max<uint64_t>(dictionary, LZMA_DICT_SIZE_MIN));
    TLzmaStream lz;
    if (lzma_raw_decoder(&lz.Stream, filters) != LZMA_OK)
        return false;
    std::vector<unsigned char> in(kChunkBytes), out(kChunkBytes);
    lzma_ret status = LZMA_OK;
    bool atEnd = false;
    while (sink.Total < wanted && status != LZMA_STREAM_END) {
        // Once the device runs dry, the coder is switched to LZMA_FINISH, so data without an end
        // marker is flushed rather than awaited.
        if (lz.Stream.avail_in == 0 && !atEnd) {
            const qint64 got = file.read(reinterpret_cast<char*>(in.data()), kChunkBytes);
            if (got <= 0)
                atEnd = true;
            lz.Stream.next_in = in.data();
            lz.Stream.avail_in = size_t(std::max<qint64>(got, 0));
        }
        lz.Stream.next_out = out.data();
        lz.Stream.avail_out = out.size();
        status = lzma_code(&lz.Stream, atEnd ? LZMA_FINISH : LZMA_RUN);
        const size_t produced = out.size() - lz.Stream.avail_out;
        sink.Put(out.data(), size_t(std::min<uint64_t>(produced, wanted - sink.Total)));
        // An error ends decoding, but it still counts as success when the wanted bytes are already
        // in the sink.
        if (status != LZMA_OK && status != LZMA_STREAM_END)
            return sink.Total >= wanted;
        // Finished input that produces no more output would otherwise repeat this loop forever.
        if (atEnd && produced == 0)
            break;
    }
    return sink.Total >= wanted;
}

std::optional<TSwfInfo> Fail(QString* error, const QString& name, const char* reason)
{
    if (error)
        *error = QStringLiteral("%1: %2").arg(name, QString::fromLatin1(reason));
    return std::nullopt;
}

}  // namespace

std::optional<TSwfInfo> ReadSwfHeader(const QString& path, QString* error)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    // A missing path and a directory both give "file not found".
    if (!QFileInfo(path).isFile())
        return Fail(error, name, "file not found");
    if (!file.open(QIODevice::ReadOnly))
        return Fail(error, name, "cannot be read");
    return ReadSwfHeader(file, name, error);
}

std::optional<TSwfInfo> ReadSwfHeader(QIODevice& file, const QString& name, QString* error)
{
    // The block holds three signature letters, the version byte, and the little-endian length of
    // the whole uncompressed file, these 8 bytes included.
    std::array<unsigned char, 8> signature{};
    if (file.read(reinterpret_cast<char*>(signature.data()), 8) != 8)
        return Fail(error, name, "not a Flash file (too short)");
    SwfCompression compression;
    if (std::memcmp(signature.data(), "FWS", 3) == 0)
        compression = SwfCompression::None;
    else if (std::memcmp(signature.data(), "CWS", 3) == 0)
        compression = SwfCompression::Zlib;
    else if (std::memcmp(signature.data(), "ZWS", 3) == 0)
        compression = SwfCompression::Lzma;
    else
        return Fail(error, name, "not a Flash file");

    const uint32_t declaredLength = ReadLe32(signature.data() + 4);
    // Declared lengths under 17 bytes are refused before any decompression.
    if (declaredLength < 8 + 5 + 4)
        return Fail(error, name, "damaged Flash file (declared length too small)");
    // The body is what follows the signature block and what the compressed forms decompress to: a
    // declared length of 1000 means 992 body bytes.
    const uint64_t bodyLength = uint64_t(declaredLength) - 8;

    TBodySink sink;
    switch (compression) {
    case SwfCompression::None: {
        // An uncompressed file must be at least as long as it declares. Only its first 21 body
        // bytes are read, and a shorter read is caught by the checks below.
        if (uint64_t(file.size()) < declaredLength)
            return Fail(error, name, "truncated Flash file");
        std::array<unsigned char, kMaxFieldBytes> head{};
        const qint64 got = file.read(reinterpret_cast<char*>(head.data()), qint64(head.size()));
        sink.Put(head.data(), size_t(std::max<qint64>(got, 0)));
        break;
    }
    case SwfCompression::Zlib:
        if (!InflateBody(file, bodyLength, sink))
            return Fail(error, name, "truncated or damaged Flash file (zlib data)");
        break;
    case SwfCompression::Lzma:
        if (!UnpackLzmaBody(file, bodyLength, sink))
            return Fail(error, name, "truncated or damaged Flash file (LZMA data)");
        break;
    }

    TBitReader bits(sink.Head);
    uint32_t nbits = 0;
    int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    // The stage rectangle starts with a 5-bit field width, followed by xMin, xMax, yMin and yMax,
    // each a signed value of that many bits, in twips. A width of 31 takes 5 + 124 = 129 bits, 17
    // bytes, which leaves exactly the 4 bytes of the 21 that follow.
    if (!bits.Read(5, nbits) || !bits.ReadSigned(int(nbits), xMin) || !bits.ReadSigned(int(nbits), xMax) ||
        !bits.ReadSigned(int(nbits), yMin) || !bits.ReadSigned(int(nbits), yMax))
        return Fail(error, name, "damaged Flash file (stage rectangle)");
    const size_t at = bits.ByteAlignedPosition();
    // The frame rate and frame count need four bytes after the rectangle's last partly used byte.
    if (at + 4 > sink.Head.size())
        return Fail(error, name, "damaged Flash file (header ends early)");
    if (xMax < xMin || yMax < yMin)
        return Fail(error, name, "damaged Flash file (stage rectangle)");

    TSwfInfo info;
    info.Version = signature[3];
    // A pixel is 20 twips: xMin 0 and xMax 11000 give a width of 550. The difference is taken in
    // 64 bits because the two ends may be far apart.
    info.Width = int(std::lround((int64_t(xMax) - xMin) / 20.0));
    info.Height = int(std::lround((int64_t(yMax) - yMin) / 20.0));
    const unsigned char* tail = sink.Head.data() + at;
    // The frame rate is 8.8 fixed point with the fractional byte first, so bytes 0x80 0x0C give
    // 12.5 frames per second. The frame count is a little-endian 16-bit value.
    info.FrameRate = tail[1] + tail[0] / 256.0;
    info.FrameCount = tail[2] | (tail[3] << 8);
    return info;
}
