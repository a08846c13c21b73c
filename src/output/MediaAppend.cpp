/*
 * Appends whole files or JPEG picture data to an open output file at its current position, keeping
 * every position within the signed 32-bit limit. Each append records its start position first. A
 * read failure cuts the output back there and returns -1, while a write failure or an overflow of
 * MaxLayoutPosition cuts back and throws TBuildError.
 */
#include "output/MediaAppend.h"

#include "output/JpegCodec.h"
#include "output/TBuildError.h"
#include "platform/TPictureLoader.h"
#include "system/UnitGlobe.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace {

// Puts the output back to the length and position it had before a failed append.
void CutBack(QFile& output, qint64 start)
{
    output.resize(start);
    output.seek(start);
}

// Loops because one write may take fewer bytes than asked. The error text is read before CutBack,
// whose resize and seek could replace it.
void WriteAllOrThrow(QFile& output, const char* data, qint64 size, qint64 start)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 n = output.write(data + done, size - done);
        if (n <= 0) {
            const QString reason = output.errorString();
            CutBack(output, start);
            throw TBuildError(QStringLiteral("Cannot write %1: %2").arg(ShownPath(output.fileName()), reason));
        }
        done += n;
    }
}

}  // namespace

bool FitsLayout(qint64 position, qint64 size)
{
    // Written as size <= Max - position so no sum is formed. At position 2,147,483,000 there is
    // room for 647 bytes, so a size of 700 fails.
    return position >= 0 && size >= 0 && position <= MaxLayoutPosition && size <= MaxLayoutPosition - position;
}

void RequireLayoutRoom(qint64 position, qint64 size, const QString& what, const QString& output)
{
    if (!FitsLayout(position, size))
        throw TBuildError(QStringLiteral("%1 cannot be added to %2: the file would pass 2,147,483,647 bytes, "
                                         "the largest size its positions can hold.")
                              .arg(ShownPath(what), ShownPath(output)));
}

qint32 AppendFile(QFile& output, const QString& path)
{
    QFile input(path);
    if (FolderExists(path) || !input.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return -1;
    const qint64 start = output.pos();
    const qint64 expected = input.size();
    // Checked against the file's size before copying, so an oversized file fails before any byte
    // is written.
    RequireLayoutRoom(start, expected, path, output.fileName());

    std::unique_ptr<char[]> buffer(new char[AppendBufferBytes]);
    qint64 total = 0;
    for (;;) {
        const qint64 n = input.read(buffer.get(), AppendBufferBytes);
        if (n < 0) {
            CutBack(output, start);
            return -1;
        }
        if (n == 0)
            break;
        // A file that grows while it is read must still fit.
        if (!FitsLayout(start, total + n)) {
            CutBack(output, start);
            RequireLayoutRoom(start, total + n, path, output.fileName());
        }
        WriteAllOrThrow(output, buffer.get(), n, start);
        total += n;
    }
    return static_cast<qint32>(total);
}

qint32 AppendImageAsJpeg(QFile& output, const QString& path)
{
    QByteArray data;
    if (ExtractFileExt(path).toUpper() == QLatin1String(".JPG")) {
        QFile input(path);
        if (FolderExists(path) || !input.open(QIODevice::ReadOnly))
            return -1;
        // Checked before readAll, so an oversized file is never loaded into memory.
        RequireLayoutRoom(output.pos(), input.size(), path, output.fileName());
        data = input.readAll();
        // A short read, or bytes the decoder rejects, counts as an unreadable picture.
        if (data.size() != input.size() || !DecodeJpegSize(data))
            return -1;
    } else {
        const QImage picture = LoadPicture(path);
        if (picture.isNull())
            return -1;
        data = EncodeJpeg(picture, PackedJpegQuality);
        if (data.isEmpty())
            return -1;
    }
    const qint64 start = output.pos();
    // Checked again because the size of newly encoded data is only known now.
    RequireLayoutRoom(start, data.size(), path, output.fileName());
    WriteAllOrThrow(output, data.constData(), data.size(), start);
    return static_cast<qint32>(data.size());
}

QString ShownPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

void WriteEncoded(QFile& output, const QByteArray& bytes)
{
    if (output.write(bytes) != bytes.size())
        throw TBuildError(
            QStringLiteral("Cannot write %1: %2").arg(ShownPath(output.fileName()), output.errorString()));
}
