/*
 * Finds a picture file's pixel size, reading only the headers of JPEG files and uncompressed
 * bitmaps and otherwise loading the picture with LoadPicture. ReadPictureSize opens the file and
 * wraps it in a TFileReader, which keeps the first kHeadBytes in memory so header reads within
 * that range come from memory. It picks MeasureJpeg or MeasureBitmap from the first three bytes
 * and then acts on the TFast outcome: Measured returns the size, Damaged fails with the reason,
 * and LoadWhole hands the file to the loader. MeasureJpeg walks the segments to the frame header
 * and, at the start of scan, calls JpegReachesEnd to confirm that an end marker exists.
 */
#include "media/PictureSize.h"

#include "platform/TMetafileCanvas.h"
#include "platform/TPictureBytes.h"
#include "platform/TPictureLoader.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Bytes cached when the reader is built; a ReadAt range lying wholly inside them needs no seek.
constexpr qint64 kHeadBytes = 64 * 1024;
// Size of each read while searching the entropy-coded data for the end marker.
constexpr qint64 kScanChunkBytes = 256 * 1024;

// Measured means the size can be used as it is, Damaged rejects the file with Reason and skips the
// loader, and LoadWhole defers to the loader; LoadWhole is the default, so a plain early return of
// a fresh result defers.
enum class TFast { Measured, Damaged, LoadWhole };

struct TFastResult {
    TFast Outcome = TFast::LoadWhole;
    QSize Size;
    QString Reason;
};

// Reads bytes at any position of an open file, keeping the first kHeadBytes in memory.
class TFileReader {
public:
    explicit TFileReader(QFile& file)
        : m_file(file)
        , m_size(file.size())
    {
        // A short read here leaves m_head smaller than expected, which Good reports.
        m_head = file.read(std::min(m_size, kHeadBytes));
    }
    qint64 Size() const { return m_size; }
    bool Good() const { return m_head.size() == std::min(m_size, kHeadBytes); }
    // Copies count bytes at pos into out; false past the end or on a read error.
    bool ReadAt(qint64 pos, qint64 count, uchar* out)
    {
        // Comparing count with m_size - pos avoids the overflow of pos + count: with m_size 100,
        // pos 98 and count 3, 3 > 2 refuses the read.
        if (pos < 0 || count < 0 || count > m_size - pos)
            return false;
        // Only a range that ends inside the cached head is copied from memory; a range that
        // crosses its end is read from the file.
        if (pos + count <= m_head.size()) {
            std::memcpy(out, m_head.constData() + pos, size_t(count));
            return true;
        }
        // A failed seek or a short read both give false.
        return m_file.seek(pos) && m_file.read(reinterpret_cast<char*>(out), count) == count;
    }
    QFile& File() { return m_file; }

private:
    QFile& m_file;
    qint64 m_size = 0;
    QByteArray m_head;
};

bool IsJpegStartOfFrame(uchar marker)
{
    // C0–CF are the start-of-frame markers except C4 (Huffman tables), C8 (reserved) and CC
    // (arithmetic conditioning).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// True when the bytes FF D9 (end of image) occur at or after from. The end marker is
// looked for in the last bytes first; a file with data appended after its picture is
// scanned from the first scan onwards.
bool JpegReachesEnd(TFileReader& reader, qint64 from)
{
    std::array<uchar, 64> tail{};
    // Only bytes at or after from are searched: with a size of 1000 and from at 980, 20 bytes are
    // read.
    const qint64 tailBytes = std::min<qint64>(qint64(tail.size()), reader.Size() - from);
    if (tailBytes >= 2 && reader.ReadAt(reader.Size() - tailBytes, tailBytes, tail.data())) {
        // Scans backwards from the last byte pair, so an end marker near the file's end is found
        // without the full scan.
        for (qint64 i = tailBytes - 2; i >= 0; --i) {
            if (tail[size_t(i)] == 0xFF && tail[size_t(i) + 1] == 0xD9)
                return true;
        }
    }
    QByteArray chunk;
    bool previousFF = false;
    // previousFF carries an FF that ends one chunk, so an FF D9 pair split across two chunks still
    // counts.
    for (qint64 pos = from; pos < reader.Size(); pos += kScanChunkBytes) {
        const qint64 count = std::min(kScanChunkBytes, reader.Size() - pos);
        chunk.resize(qsizetype(count));
        if (!reader.ReadAt(pos, count, reinterpret_cast<uchar*>(chunk.data())))
            return false;
        const auto* data = reinterpret_cast<const uchar*>(chunk.constData());
        if (previousFF && data[0] == 0xD9)
            return true;
        // memchr jumps from FF to FF; an FF that is the chunk's last byte is handled by previousFF
        // in the next chunk.
        for (const uchar* p = data; (p = static_cast<const uchar*>(std::memchr(p, 0xFF, size_t(data + count - p))));
             ++p) {
            if (p + 1 < data + count && p[1] == 0xD9)
                return true;
        }
        previousFF = data[count - 1] == 0xFF;
    }
    return false;
}

// Baseline, extended and progressive 8-bit JPEG: the frame header's size, once the file
// is known to reach its end marker. Other coding processes are left to the loader.
TFastResult MeasureJpeg(TFileReader& reader)
{
    TFastResult result;
    // Starts after the start-of-image marker FF D8, which ReadPictureSize has already matched.
    qint64 pos = 2;
    QSize size;
    std::array<uchar, 8> header{};
    for (;;) {
        uchar marker[2];
        if (!reader.ReadAt(pos, 2, marker) || marker[0] != 0xFF) {
            result.Outcome = TFast::Damaged;
            result.Reason = QStringLiteral("damaged JPEG picture (no marker at byte %1)").arg(pos);
            return result;
        }
        if (marker[1] == 0xFF) {  // fill byte
            // Steps one byte so the next read takes this FF as the marker's first byte.
            ++pos;
            continue;
        }
        pos += 2;
        // TEM (01), the restart markers (D0–D7) and start of image (D8) have no length field.
        if (marker[1] == 0x01 || (marker[1] >= 0xD0 && marker[1] <= 0xD8))
            continue;  // markers without a length
        if (marker[1] == 0xD9) {
            result.Outcome = TFast::Damaged;
            result.Reason = QStringLiteral("damaged JPEG picture (ends before its image data)");
            return result;
        }
        uchar lengthBytes[2];
        if (!reader.ReadAt(pos, 2, lengthBytes)) {
            result.Outcome = TFast::Damaged;
            result.Reason = QStringLiteral("truncated JPEG picture");
            return result;
        }
        // The big-endian length counts its own two bytes, so anything under 2 is invalid and pos +
        // length lands on the next marker.
        const qint64 length = (qint64(lengthBytes[0]) << 8) | lengthBytes[1];
        if (length < 2) {
            result.Outcome = TFast::Damaged;
            result.Reason = QStringLiteral("damaged JPEG picture (bad segment length)");
            return result;
        }
        if (IsJpegStartOfFrame(marker[1])) {
            // precision, height, width, components
            if (length < 8 || !reader.ReadAt(pos + 2, 6, header.data()))
                return result;  // let the loader judge
            // The frame header holds the precision byte, a two-byte height, a two-byte width and
            // the component count.
            const int precision = header[0];
            const int height = (header[1] << 8) | header[2];
            const int width = (header[3] << 8) | header[4];
            const int components = header[5];
            // Only C0, C1 and C2 with 8-bit samples and 1, 3 or 4 components are measured here; a
            // lossless C3 frame, or a height of 0 that is left to a later DNL segment, goes to the
            // loader.
            const bool known = marker[1] <= 0xC2 && precision == 8 &&
                (components == 1 || components == 3 || components == 4) && width > 0 && height > 0;
            if (!known)
                return result;
            // A size that PictureSizeAllowed rejects fails at once, without loading the picture.
            if (!PictureSizeAllowed(width, height)) {
                result.Outcome = TFast::Damaged;
                result.Reason = QStringLiteral("picture size %1 x %2 is not allowed").arg(width).arg(height);
                return result;
            }
            size = QSize(width, height);
        }
        if (marker[1] == 0xDA) {  // start of scan: the entropy-coded data follows
            // A scan with no frame header of a known kind before it goes to the loader.
            if (!size.isValid())
                return result;
            // The search starts after the scan header, at the first entropy-coded byte.
            if (!JpegReachesEnd(reader, pos + length)) {
                result.Outcome = TFast::Damaged;
                result.Reason = QStringLiteral("truncated JPEG picture (no end marker)");
                return result;
            }
            result.Outcome = TFast::Measured;
            result.Size = size;
            return result;
        }
        // pos still points at the length field, so adding length moves it to the next marker.
        pos += length;
    }
}

// A bitmap file whose rows are stored uncompressed, with a common information header.
TFastResult MeasureBitmap(TFileReader& reader)
{
    TFastResult result;
    // 14 bytes of file header plus the largest information header that is accepted (124 bytes).
    std::array<uchar, 14 + 124> bytes{};
    const qint64 count = std::min<qint64>(qint64(bytes.size()), reader.Size());
    if (!reader.ReadAt(0, count, bytes.data()))
        return result;
    const TByteView file(bytes.data(), count);
    // Byte 10 of the file header is the offset of the pixel data.
    const uint32_t bitsOffset = file.U32(10);
    const TByteView info = file.Sub(14, count - 14);
    const uint32_t headerBytes = info.U32(0);
    const uint16_t planes = info.U16(12);
    const uint16_t bitCount = info.U16(14);
    const uint32_t compression = info.U32(16);
    const qint64 width = info.I32(4);
    // A negative height marks rows stored top-down; its absolute value is the row count.
    const qint64 height = std::abs(qint64(info.I32(8)));
    // Only information headers of 40, 108 and 124 bytes are accepted.
    const bool knownHeader = headerBytes == 40 || headerBytes == 108 || headerBytes == 124;
    // Compression 0, or 3 (bit fields) at 16 or 32 bits, means the rows are stored uncompressed.
    const bool plainRows = compression == 0 || (compression == 3 && (bitCount == 16 || bitCount == 32));
    const bool knownDepth =
        bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
    // Any unknown or inconsistent field goes to the loader rather than being rejected; the pixel
    // data must start after both headers and no later than the file's end.
    if (!file.Good || !info.Good || !knownHeader || planes != 1 || !plainRows || !knownDepth ||
        !info.Has(0, headerBytes) || bitsOffset < 14 + headerBytes || bitsOffset > reader.Size())
        return result;
    // When DibFitsData refuses the bytes that follow bitsOffset, the bitmap counts as damaged and
    // is not loaded.
    if (!DibFitsData(info, reader.Size() - bitsOffset)) {
        result.Outcome = TFast::Damaged;
        result.Reason = QStringLiteral("damaged or truncated bitmap picture");
        return result;
    }
    result.Outcome = TFast::Measured;
    result.Size = QSize(int(width), int(height));
    return result;
}

}  // namespace

std::optional<QSize> ReadPictureSize(const QString& path, QString* error)
{
    const QFileInfo info(path);
    // Every error this function produces is prefixed with the file's name.
    const auto fail = [&](const QString& reason) -> std::optional<QSize> {
        if (error)
            *error = QStringLiteral("%1: %2").arg(info.fileName(), reason);
        return std::nullopt;
    };
    // A path that is not a regular file skips the fast paths, and LoadPicture reports the error.
    if (info.isFile()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return fail(QStringLiteral("cannot be read (%1)").arg(file.errorString()));
        TFileReader reader(file);
        if (!reader.Good())
            return fail(QStringLiteral("cannot be read (%1)").arg(file.errorString()));
        uchar magic[3] = {};
        TFastResult fast;
        // A file shorter than three bytes keeps the default LoadWhole and goes to the loader.
        if (reader.ReadAt(0, 3, magic)) {
            if (magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF)
                fast = MeasureJpeg(reader);
            else if (magic[0] == 'B' && magic[1] == 'M')
                fast = MeasureBitmap(reader);
        }
        if (fast.Outcome == TFast::Measured) {
            // Clears any earlier message, so a non-empty error means only this call failed.
            if (error)
                error->clear();
            return fast.Size;
        }
        if (fast.Outcome == TFast::Damaged)
            return fail(fast.Reason);
    }
    // LoadPicture sets error itself when it fails.
    const QImage image = LoadPicture(path, error);
    if (image.isNull())
        return std::nullopt;
    return image.size();
}
