/*
 * Decides a picture's kind from its first 64 bytes and sends it to the matching reader. Photoshop
 * documents, WMF and EMF metafiles and headerless bitmaps go to this program's own readers over
 * the file's bytes; BMP, JPEG, GIF and TIFF go through Qt's image readers. Run-length and
 * headerless bitmaps are first rebuilt into plain bitmap files in memory and read by Qt from a
 * buffer. Every path reports failure as a null image plus a short reason, which LoadPicture
 * prefixes with the file name. An indexed result is padded to a full colour table before it is
 * returned.
 */
#include "platform/TPictureLoader.h"

#include "platform/TEmfPlayer.h"
#include "platform/TMetafileCanvas.h"
#include "platform/TPictureBytes.h"
#include "platform/TPsdReader.h"
#include "platform/TWmfPlayer.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <mutex>

namespace {

// Only this many leading bytes reach DetectPictureKind; a shorter file passes all it has.
constexpr qint64 kHeadBytes = 64;

// The file's bytes, mapped when the platform allows it, read otherwise.
class TFileBytes {
public:
    explicit TFileBytes(const QString& path)
        : File(path)
    {}
    ~TFileBytes()
    {
        if (Mapped)
            File.unmap(Mapped);
    }
    TFileBytes(const TFileBytes&) = delete;
    TFileBytes& operator=(const TFileBytes&) = delete;

    // An empty file succeeds with an empty View, which LoadPicture then reports as empty. Mapping
    // is tried first; if it fails, the whole file is read into Copy and View points into it, and a
    // short read counts as failure.
    bool Open()
    {
        if (!File.open(QIODevice::ReadOnly))
            return false;
        const qint64 size = File.size();
        if (size == 0)
            return true;
        Mapped = File.map(0, size);
        if (Mapped) {
            View = TByteView(Mapped, size);
            return true;
        }
        Copy = File.readAll();
        View = TByteView(reinterpret_cast<const uchar*>(Copy.constData()), Copy.size());
        return Copy.size() == size;
    }
    QFile File;
    TByteView View;

private:
    // Mapped backs View when mapping worked and Copy when it did not; whichever it is must live as
    // long as View is used.
    uchar* Mapped = nullptr;
    QByteArray Copy;
};

QImage Failed(QString* error, const QString& path, const QString& reason)
{
    if (error)
        *error = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), reason);
    return QImage();
}

// Names only the kinds Qt reads; the other kinds get an empty name and never reach the messages
// that use it.
const char* KindName(TPictureKind kind)
{
    switch (kind) {
    case TPictureKind::Bitmap:
    case TPictureKind::HeaderlessDib:
        return "bitmap";
    case TPictureKind::Jpeg:
        return "JPEG";
    case TPictureKind::Gif:
        return "GIF";
    case TPictureKind::Tiff:
        return "TIFF";
    default:
        return "";
    }
}

// Reads through Qt's image readers, after checking the size the header claims.
QImage ReadWithQt(QIODevice& device, const char* format, TPictureKind kind, QString& reason)
{
    // Qt's own allocation limit is lower than ours; raise it once.
    static std::once_flag limitRaised;
    // QImageReader's limit is in megabytes, hence the shift by 20. It is only ever raised, and
    // call_once runs the check once per process even when several threads load pictures.
    std::call_once(limitRaised, [] {
        if (QImageReader::allocationLimit() < int(kMaxPictureBytes >> 20))
            QImageReader::setAllocationLimit(int(kMaxPictureBytes >> 20));
    });
    QImageReader reader(&device, format);
    // Orientation metadata is not applied, so the picture comes out as stored.
    reader.setAutoTransform(false);
    // This reads only the header; when a format cannot give its size this way, the check is
    // skipped here and made on the decoded image instead.
    const QSize size = reader.size();
    if (size.isValid() && !PictureSizeAllowed(size.width(), size.height())) {
        reason = QStringLiteral("picture size %1 x %2 is not allowed").arg(size.width()).arg(size.height());
        return QImage();
    }
    QImage image = reader.read();
    if (image.isNull()) {
        reason = QStringLiteral("damaged %1 picture (%2)").arg(QLatin1String(KindName(kind)), reader.errorString());
        return image;
    }
    // A reader may size the picture by more than its header says (an animation's logical
    // screen, for one).
    if (!PictureSizeAllowed(image.width(), image.height())) {
        reason = QStringLiteral("picture size %1 x %2 is not allowed").arg(image.width()).arg(image.height());
        return QImage();
    }
    return image;
}

// A device-independent bitmap without its file header: the header is put back in front.
QImage ReadHeaderlessDib(const TByteView& file, QString& reason)
{
    QByteArray withHeader;
    // A 12-byte core header has no compression or colours-used fields and 3-byte colour entries;
    // the larger headers have 4-byte entries, and the bit count sits at 10 or 14 accordingly.
    const uint32_t headerBytes = file.U32(0);
    const uint16_t bitCount = file.U16(headerBytes == 12 ? 10 : 14);
    const uint32_t compression = headerBytes == 12 ? 0 : file.U32(16);
    const uint32_t used = headerBytes == 12 ? 0 : file.U32(32);
    // The colour table's length decides where the pixels start. With 8 bits per pixel, a 40-byte
    // header and no colours-used count, the table is 256 × 4 = 1024 bytes, and the pixels start at
    // 14 + 40 + 1024 = 1078 in the rebuilt file.
    qint64 table = used ? qint64(used) : (bitCount <= 8 ? qint64(1) << bitCount : 0);
    table *= headerBytes == 12 ? 3 : 4;
    // With a 40-byte header and compression 3, three 4-byte colour masks sit between the header
    // and the pixels.
    if (headerBytes == 40 && compression == 3)
        table += 12;
    const qint64 offset = 14 + qint64(headerBytes) + table;
    // The rebuilt file is 14 bytes longer than the data it wraps, and that length is what is held
    // to the limit.
    const qint64 total = 14 + file.Size;
    if (total > kMaxPictureBytes) {
        reason = QStringLiteral("picture file too large");
        return QImage();
    }
    if (!DibFitsData(file, file.Size - (offset - 14))) {
        reason = QStringLiteral("damaged or truncated bitmap picture");
        return QImage();
    }
    const qint64 infoBytes = offset - 14;
    withHeader = BitmapFile(file, infoBytes, file.Sub(infoBytes, file.Size - infoBytes));
    QBuffer buffer(&withHeader);
    buffer.open(QIODevice::ReadOnly);
    return ReadWithQt(buffer, "bmp", TPictureKind::HeaderlessDib, reason);
}

}  // namespace

// Signatures are checked in a fixed order, with a bare bitmap information header as the last
// resort. A read past the end of a short head yields 0, so short input matches nothing. The
// headerless test also checks Good, so that a head shorter than 16 bytes is never taken for a
// bitmap.
TPictureKind DetectPictureKind(const QByteArray& head)
{
    const TByteView view(reinterpret_cast<const uchar*>(head.constData()), head.size());
    if (view.StartsWith("BM"))
        return TPictureKind::Bitmap;
    if (view.StartsWith("\xFF\xD8\xFF"))
        return TPictureKind::Jpeg;
    if (view.StartsWith("GIF87a") || view.StartsWith("GIF89a"))
        return TPictureKind::Gif;
    // TIFF: a byte-order mark, then 42 stored in that byte order.
    if ((view.StartsWith("II") && view.U8(2) == 42 && view.U8(3) == 0) ||
        (view.StartsWith("MM") && view.U8(2) == 0 && view.U8(3) == 42))
        return TPictureKind::Tiff;
    if (view.StartsWith("8BPS"))
        return TPictureKind::Psd;
    if (LooksLikeEmf(view))
        return TPictureKind::Emf;
    if (LooksLikeWmf(view))
        return TPictureKind::Wmf;
    // A bitmap information header with one plane and a known depth.
    const uint32_t headerBytes = view.U32(0);
    // The sizes of the information-header variants; the 12-byte core header is not among them.
    const bool infoHeader = headerBytes == 40 || headerBytes == 52 || headerBytes == 56 || headerBytes == 64 ||
        headerBytes == 108 || headerBytes == 124;
    const uint16_t bitCount = view.U16(14);
    // The plane count is at byte 12 and the bit count at byte 14.
    if (view.Good && infoHeader && view.U16(12) == 1 &&
        (bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32))
        return TPictureKind::HeaderlessDib;
    return TPictureKind::Unknown;
}

QImage LoadPicture(const QString& path, QString* error)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return Failed(error, path, QStringLiteral("file not found"));
    if (!info.isFile())
        return Failed(error, path, QStringLiteral("not a file"));
    TFileBytes bytes(path);
    if (!bytes.Open())
        return Failed(error, path, QStringLiteral("cannot be read (%1)").arg(bytes.File.errorString()));
    // file points into bytes, so it is valid only until this function returns.
    const TByteView& file = bytes.View;
    if (file.Size == 0)
        return Failed(error, path, QStringLiteral("empty file"));

    const QByteArray head(reinterpret_cast<const char*>(file.Data), qsizetype(std::min(file.Size, kHeadBytes)));
    const TPictureKind kind = DetectPictureKind(head);
    QString reason;
    QImage image;
    switch (kind) {
    case TPictureKind::Psd:
        image = ReadPsd(file, reason);
        break;
    case TPictureKind::Wmf:
        image = ReadWmf(file, reason);
        break;
    case TPictureKind::Emf:
        image = ReadEmf(file, reason);
        break;
    case TPictureKind::HeaderlessDib:
        image = ReadHeaderlessDib(file, reason);
        break;
    case TPictureKind::Bitmap: {
        // The pixel data a bitmap claims must be in the file before anything is allocated.
        const TByteView info = file.Sub(14, file.Size - 14);
        const qint64 bitsAt = file.U32(10);
        if (!DibFitsData(info, file.Size - bitsAt)) {
            image = QImage();
            reason = QStringLiteral("damaged or truncated bitmap picture");
            break;
        }
        // Every other bitmap falls through and is read from the file by Qt.
        if (info.U32(16) == 1 || info.U32(16) == 2) {  // run-length encoded: expanded here
            QByteArray plain = BitmapFile(info, bitsAt - 14, file.Sub(bitsAt, file.Size - bitsAt));
            QBuffer buffer(&plain);
            buffer.open(QIODevice::ReadOnly);
            image = ReadWithQt(buffer, "bmp", kind, reason);
            break;
        }
    }
        [[fallthrough]];
    case TPictureKind::Jpeg:
    case TPictureKind::Gif:
    case TPictureKind::Tiff: {
        // Indexed by the kind's position in TPictureKind, so the entries must follow that enum's
        // order up to Tiff.
        static constexpr const char* kFormats[] = {"", "bmp", "", "jpeg", "gif", "tiff"};
        const char* format = kFormats[int(kind)];
        // A Qt build may lack the reader for a format, and that case gets its own reason.
        if (!QImageReader::supportedImageFormats().contains(format))
            return Failed(error, path, QStringLiteral("no %1 reader is installed").arg(QLatin1String(KindName(kind))));
        // When mapping failed, Open read the whole file and left the position at its end; Qt must
        // start at byte 0.
        bytes.File.seek(0);
        image = ReadWithQt(bytes.File, format, kind, reason);
        break;
    }
    case TPictureKind::Unknown:
        return Failed(error, path, QStringLiteral("unsupported picture format"));
    }
    // A reader that failed without saying why still gets a reason.
    if (image.isNull())
        return Failed(error, path, reason.isEmpty() ? QStringLiteral("damaged picture") : reason);
    // On success the error is cleared, so a reused string carries no earlier failure.
    if (error)
        error->clear();
    return WithFullColourTable(image);
}
