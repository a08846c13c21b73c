#include "stubs/TInstallerImage.h"

#include "model/ProjectText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace {

constexpr quint32 kTrailerMagic = 0xFFEEFFEE;

// Reads little-endian values from a file between a start and a limit, never past it.
class TBoundedReader {
public:
    TBoundedReader(QFile& file, qint64 limit)
        : m_file(file)
        , m_limit(limit)
    {}

    bool Failed() const { return !m_error.isEmpty(); }
    const QString& Error() const { return m_error; }
    qint64 Pos() const { return m_file.pos(); }
    void Fail(const QString& error)
    {
        if (m_error.isEmpty())
            m_error = error;
    }

    qint32 Int(const char* what)
    {
        if (Failed())
            return 0;
        unsigned char b[4] = {};
        if (m_limit - m_file.pos() < 4 || m_file.read(reinterpret_cast<char*>(b), 4) != 4) {
            Fail(QStringLiteral("the file ends inside %1").arg(QLatin1String(what)));
            return 0;
        }
        return static_cast<qint32>(quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) |
                                   (quint32(b[3]) << 24));
    }
    bool Bool(const char* what) { return Int(what) != 0; }

    QString Str(const char* what)
    {
        const qint32 length = Int(what);
        return StrOfLength(length, what);
    }
    QString StrOfLength(qint32 length, const char* what)
    {
        if (Failed())
            return QString();
        if (length < 0 || length > m_limit - m_file.pos()) {
            Fail(QStringLiteral("the length of %1 (%2) lies outside the file").arg(QLatin1String(what)).arg(length));
            return QString();
        }
        const QByteArray bytes = m_file.read(length);
        if (bytes.size() != length) {
            Fail(QStringLiteral("cannot read %1").arg(QLatin1String(what)));
            return QString();
        }
        return DecodeStoredText(bytes);
    }

    // A Block: its size, then its bytes, which are skipped and recorded.
    TInstallerBlock Block(const QString& role, const QString& name, const char* what)
    {
        TInstallerBlock block;
        block.Role = role;
        block.Name = name;
        const qint32 size = Int(what);
        if (Failed())
            return block;
        if (size < 0 || size > m_limit - m_file.pos()) {
            Fail(QStringLiteral("the size of %1 (%2) lies outside the file").arg(QLatin1String(what)).arg(size));
            return block;
        }
        block.Offset = m_file.pos();
        block.Size = size;
        m_file.seek(block.Offset + size);
        return block;
    }

private:
    QFile& m_file;
    qint64 m_limit;
    QString m_error;
};

bool WriteBlock(QFile& source, const TInstallerBlock& block, const QString& target, QString& error)
{
    QFile out(target);
    // A leftover entry of that name (a link included) is removed first, so the new file is
    // created in the folder itself and never written through a link.
    if (QFileInfo(target).isSymLink() || QFile::exists(target))
        QFile::remove(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        error = QStringLiteral("cannot create %1: %2").arg(QDir::toNativeSeparators(target), out.errorString());
        return false;
    }
    if (!source.seek(block.Offset)) {
        error = QStringLiteral("cannot read the entry %1").arg(block.Name);
        return false;
    }
    constexpr qint64 kBuffer = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[kBuffer]);
    qint64 left = block.Size;
    while (left > 0) {
        const qint64 n = source.read(buffer.get(), std::min(left, kBuffer));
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
    image = TInstallerImage();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot open %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    image.FileSize = file.size();
    if (image.FileSize < 8) {
        error = QStringLiteral("no installation data: the file is too short");
        return false;
    }
    const qint64 trailer = image.FileSize - 8;
    file.seek(trailer);
    TBoundedReader tail(file, image.FileSize);
    const qint32 start = tail.Int("the trailer");
    const quint32 magic = static_cast<quint32>(tail.Int("the trailer"));
    if (tail.Failed() || magic != kTrailerMagic) {
        error = QStringLiteral("no installation data: the file does not end with the installer trailer");
        return false;
    }
    if (start < 0 || start > trailer) {
        error = QStringLiteral("the start of the installation data (%1) lies outside the file").arg(start);
        return false;
    }
    image.Start = start;
    file.seek(start);
    TBoundedReader in(file, trailer);
    TInstallData& h = image.Header;
    h.Title = in.Str("the title");
    h.Copyright = in.Str("the copyright");
    h.WebSite = in.Str("the web site");
    h.LicenseFile = in.Str("the licence name");
    h.BeforeFile = in.Str("the before-installation name");
    h.AfterFile = in.Str("the after-installation name");
    h.BeginColor = in.Int("the begin colour");
    h.EndColor = in.Int("the end colour");
    h.GradientDirection = in.Int("the gradient direction");
    h.UseBackground = in.Bool("the header");
    h.StartMenuGroup = in.Bool("the header");
    h.InternetShortcut = in.Bool("the header");
    h.UninstallIcon = in.Bool("the header");
    h.ConfigureShortcut = in.Bool("the header");
    h.RunShortcut = in.Bool("the header");
    h.DesktopIcon = in.Bool("the header");
    h.DesktopTitle = in.Str("the desktop title");
    h.IconFile = in.Str("the icon name");
    h.BackgroundPicture = in.Str("the background picture name");
    h.UsePicture = in.Bool("the header");
    h.ReadmeShortcut = in.Bool("the header");
    h.ReadmeIsBefore = in.Bool("the header");
    h.ThemeName = in.Str("the theme name");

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
        if (document.Present && !in.Failed())
            image.Documents.push_back(in.Block(QLatin1String(document.Role), document.Name, document.Role));
    }

    while (!in.Failed()) {
        const qint32 length = in.Int("the entry list");
        if (in.Failed())
            break;
        if (length == -1)
            break;
        const QString name = in.StrOfLength(length, "an entry name");
        const TInstallerBlock block = in.Block(QStringLiteral("entry"), name, "an entry");
        if (!in.Failed())
            image.Entries.push_back(block);
    }
    if (in.Failed()) {
        error = in.Error();
        return false;
    }
    if (in.Pos() != trailer) {
        error = QStringLiteral("%1 bytes follow the end marker").arg(trailer - in.Pos());
        return false;
    }
    return true;
}

bool IsSafeStoredName(const QString& name)
{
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
    std::vector<const TInstallerBlock*> blocks;
    for (const auto& block : image.Documents)
        blocks.push_back(&block);
    for (const auto& block : image.Entries)
        blocks.push_back(&block);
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
    for (const TInstallerBlock* block : blocks) {
        if (!WriteBlock(source, *block, QDir(folder).filePath(block->Name), error))
            return false;
    }
    return true;
}
