/*
 * Reads the data appended after an installer stub and writes its stored files out.
 * ReadInstallerImage decodes the trailer at the end of the file to find where the header starts.
 * It then reads the header, the documents it names and the entry list through a TOutputReader, and
 * records each stored file's offset and size as a TInstallerBlock. ExtractInstallerImage takes
 * such an image and checks every stored name with IsSafeStoredName before touching the disk. It
 * then reopens the installer and copies each block into the target folder with WriteBlock.
 */
#include "stubs/TInstallerImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// A Block of the installer as a stored file of the given role and name.
TInstallerBlock StoredBlock(TOutputReader& in, const QString& role, const QString& name, const char* what)
{
    // Offset and Size come from the reader as they are; role and name are only attached here.
    const TBlockSpan span = in.Block(what);
    return TInstallerBlock{role, name, span.Offset, span.Size};
}

bool WriteBlock(QFile& source, const TInstallerBlock& block, const QString& target, QString& error)
{
    QFile out(target);
    // A leftover entry of that name (a link included) is removed first, so the new file is
    // created in the folder itself and never written through a link.
    if (QFileInfo(target).isSymLink() || QFile::exists(target))
        QFile::remove(target);
    // NewOnly makes the open fail if an entry of that name still exists, for instance when the
    // removal above did not succeed, so an existing file is never opened and written over in
    // place.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        error = QStringLiteral("cannot create %1: %2").arg(QDir::toNativeSeparators(target), out.errorString());
        return false;
    }
    if (!source.seek(block.Offset)) {
        error = QStringLiteral("cannot read the entry %1").arg(block.Name);
        return false;
    }
    // Copies in chunks of at most 1 MiB: a 2.5 MiB block takes reads of 1 MiB, 1 MiB and 0.5 MiB.
    constexpr qint64 kBuffer = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[kBuffer]);
    qint64 left = block.Size;
    while (left > 0) {
        const qint64 n = source.read(buffer.get(), std::min(left, kBuffer));
        // A read of zero bytes means the block runs past the end of the installer; it ends the
        // copy with an error instead of looping forever, as does a short write.
        if (n <= 0 || out.write(buffer.get(), n) != n) {
            error = QStringLiteral("cannot copy the entry %1").arg(block.Name);
            return false;
        }
        left -= n;
    }
    return true;
}

}  // namespace

bool ReadInstallerImage(const QString& path, TInstallerImage& image, QString& error)
{
    // Reset first so a failed read never leaves values from an earlier image.
    image = TInstallerImage();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot open %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    image.FileSize = file.size();
    if (image.FileSize < TrailerSize) {
        error = QStringLiteral("no installation data: the file is too short");
        return false;
    }
    // Position of the trailer; the header, the documents and the entries must all lie before it.
    const qint64 trailer = image.FileSize - TrailerSize;
    file.seek(trailer);
    const std::optional<qint32> start = DecodeTrailer(file.read(TrailerSize));
    if (!start) {
        error = QStringLiteral("no installation data: the file does not end with the installer trailer");
        return false;
    }
    // Accepts 0 through trailer inclusive; a start past the trailer would place the header inside
    // or after the trailer bytes.
    if (*start < 0 || *start > trailer) {
        error = QStringLiteral("the start of the installation data (%1) lies outside the file").arg(*start);
        return false;
    }
    image.Start = *start;
    file.seek(*start);
    // trailer is passed as the reader's end, the same position Pos() must reach once the end
    // marker has been read.
    TOutputReader in(file, trailer);
    TInstallData& h = image.Header;
    ReadInstallHeader(in, h);

    // Fixed order in which the documents follow the header. The background is stored only when
    // UsePicture is set; each of the others is stored whenever its name is non-empty.
    const struct {
        const char* Role;
        const QString& Name;
        bool Present;
    } documents[] = {
        {"license", h.LicenseFile, !h.LicenseFile.isEmpty()}, {"before", h.BeforeFile, !h.BeforeFile.isEmpty()},
        {"after", h.AfterFile, !h.AfterFile.isEmpty()},       {"icon", h.IconFile, !h.IconFile.isEmpty()},
        {"background", h.BackgroundPicture, h.UsePicture},
    };
    for (const auto& document : documents) {
        // Once the reader has failed, later documents are skipped and the failure is reported
        // after the entry loop.
        if (document.Present && !in.Failed())
            image.Documents.push_back(StoredBlock(in, QLatin1String(document.Role), document.Name, document.Role));
    }

    // Each entry is a name length, the name and a block; the list ends with a length equal to
    // EndOfEntries.
    while (!in.Failed()) {
        const qint32 length = in.Int("the entry list");
        if (in.Failed())
            break;
        if (length == EndOfEntries)
            break;
        const QString name = in.StrOfLength(length, "an entry name");
        const TInstallerBlock block = StoredBlock(in, QStringLiteral("entry"), name, "an entry");
        if (!in.Failed())
            image.Entries.push_back(block);
    }
    if (in.Failed()) {
        error = in.Error();
        return false;
    }
    // Every byte between the header and the trailer must belong to a document or an entry; a
    // reader stopping 12 bytes short reports 12 bytes following the end marker.
    if (in.Pos() != trailer) {
        error = QStringLiteral("%1 bytes follow the end marker").arg(trailer - in.Pos());
        return false;
    }
    return true;
}

bool IsSafeStoredName(const QString& name)
{
    // Only the exact names "." and ".." are refused; "..x" or "a.b" pass since they contain no
    // separator.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20 ||
            c.unicode() == 0x7F)
            return false;
    }
    return true;
}

bool ExtractInstallerImage(const QString& path, const TInstallerImage& image, const QString& folder, QString& error)
{
    // Documents come first, then entries, so of two blocks with the same name the later one
    // replaces the file written for the earlier.
    std::vector<const TInstallerBlock*> blocks;
    for (const auto& block : image.Documents)
        blocks.push_back(&block);
    for (const auto& block : image.Entries)
        blocks.push_back(&block);
    // All names are checked before the folder is created, so a refused name leaves the disk
    // unchanged.
    for (const TInstallerBlock* block : blocks) {
        if (!IsSafeStoredName(block->Name)) {
            error = QStringLiteral("refused: the %1 name \"%2\" is not a plain file name; nothing was extracted")
                        .arg(block->Role, block->Name);
            return false;
        }
    }
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot open %1: %2").arg(QDir::toNativeSeparators(path), source.errorString());
        return false;
    }
    // Stops at the first failing block; files already written stay in the folder.
    for (const TInstallerBlock* block : blocks) {
        if (!WriteBlock(source, *block, QDir(folder).filePath(block->Name), error))
            return false;
    }
    return true;
}
