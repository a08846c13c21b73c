/*
 * Defines the process-wide folder values and the helpers declared with them. InitializeFolders
 * must run before any folder value is read: it turns the program folder into a '/'-ended path,
 * tries to create a file in it, and puts Project and Output under it or under the user's data
 * location. The settings helpers all open the store through OpenRegistryKey, which turns backslash
 * keys below RegistryKey into QSettings groups. OpenWebPage and OpenMailAddress both pass through
 * IsOpenableAddress, so only http, https and mailto addresses reach the desktop.
 */
#include "system/UnitGlobe.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#include <cmath>
#include <sys/stat.h>

QString ProgramFolder;
QString ProjectFolder;
QString OutputFolder;
QString TempFolder;
QString ImageFolder;
QString BinFolder;
bool RealPlayerAvailable = false;
bool MediaPlayerAvailable = false;

namespace {

// Tests by actually creating a uniquely named file in the folder; QTemporaryFile removes it when
// probe goes out of scope, so nothing is left behind.
bool FolderIsWritable(const QString& folder)
{
    QTemporaryFile probe(JoinPath(folder, QStringLiteral(".tavolin-probe-XXXXXX")));
    return probe.open();
}

}  // namespace

void InitializeFolders(const QString& programFolder)
{
    // Backslashes become '/' and one '/' is ensured at the end, so subfolder names can be appended
    // directly: "C:\App" gives "C:/App/" and ImageFolder "C:/App/Image".
    ProgramFolder = QDir::fromNativeSeparators(programFolder);
    if (!ProgramFolder.endsWith(QLatin1Char('/')))
        ProgramFolder += QLatin1Char('/');

    QString dataRoot = ProgramFolder;
    // Only Project and Output move when the program folder refuses a new file; Image and Bin stay
    // under ProgramFolder in either case.
    if (!FolderIsWritable(ProgramFolder)) {
        dataRoot = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(dataRoot);
        if (!dataRoot.endsWith(QLatin1Char('/')))
            dataRoot += QLatin1Char('/');
    }
    ProjectFolder = dataRoot + QStringLiteral("Project");
    // ForceFolder makes only the last level, which is enough because dataRoot either passed the
    // probe or was made by mkpath above.
    ForceFolder(ProjectFolder);
    OutputFolder = dataRoot + QStringLiteral("Output");
    ForceFolder(OutputFolder);
    TempFolder = GetTempFolder();
    ImageFolder = ProgramFolder + QStringLiteral("Image");
    BinFolder = ProgramFolder + QStringLiteral("Bin");
}

std::unique_ptr<QSettings> OpenRegistryKey(const QString& key)
{
    // Every key opens the same store; the root key gets no group. Any other key becomes a group:
    // "\SOFTWARE\Tavolin\Themes" gives "SOFTWARE/Tavolin/Themes" once the leading slashes are
    // stripped.
    auto settings = std::make_unique<QSettings>(QStringLiteral("Tavolin"), QStringLiteral("Tavolin"));
    if (key != QLatin1String(RegistryKey)) {
        QString group = key;
        group.replace(QLatin1Char('\\'), QLatin1Char('/'));
        while (group.startsWith(QLatin1Char('/')))
            group.remove(0, 1);
        settings->beginGroup(group);
    }
    return settings;
}

bool IsOpenableAddress(const QString& address, bool allowMailTo)
{
    // StrictMode refuses malformed text rather than repairing it, and a relative URL (no scheme)
    // is refused. An http or https address needs a host and a mailto address a non-empty path;
    // every other scheme gives false.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (allowMailTo && scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return false;
}

bool OpenWebPage(const QString& address)
{
    if (!IsOpenableAddress(address))
        return false;
    return QDesktopServices::openUrl(QUrl(address.trimmed(), QUrl::StrictMode));
}

bool OpenMailAddress(const QString& address)
{
    // The prefix test is needed because IsOpenableAddress with allowMailTo still accepts http and
    // https addresses.
    if (!IsOpenableAddress(address, true) ||
        !address.trimmed().startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return false;
    return QDesktopServices::openUrl(QUrl(address.trimmed(), QUrl::StrictMode));
}

QString GetTempFolder()
{
    QString path = QDir::tempPath();
    // One trailing separator is dropped unless the path is a single character, so "/" stays the
    // root and does not become empty.
    if (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

QString GetSystemFolder()
{
    // Empty when no writable data location exists. Otherwise mkpath makes both levels, and its
    // failure is not reported.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return QString();
    const QString folder = JoinPath(base, QStringLiteral("tavolin/screensavers"));
    QDir().mkpath(folder);
    return folder;
}

namespace {

constexpr QFileDevice::Permissions AnyWrite =
    QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

}  // namespace

bool FileIsReadOnly(const QString& fileName)
{
    const QFileInfo info(fileName);
    // Only regular files can be read-only here; folders and missing names give false.
    return info.isFile() && (!(info.permissions() & AnyWrite) || !info.isWritable());
}

bool FolderAcceptsNewFiles(const QString& path)
{
    const QFileInfo info(path);
#ifdef Q_OS_WIN
    // The read-only attribute of a folder only marks it as customised: files can still be
    // created in it, and the attempt itself tells whether the user may.
    return info.isDir();
#else
    return info.isDir() && info.isWritable() && (info.permissions() & AnyWrite);
#endif
}

bool PathExists(const QString& name)
{
    if (name.isEmpty())
        return false;
    const QString path = name.contains(QLatin1Char('\\')) ? QDir::fromNativeSeparators(name) : name;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (path.indexOf(QLatin1Char('*'), slash + 1) >= 0 || path.indexOf(QLatin1Char('?'), slash + 1) >= 0) {
        const QString base = path.mid(slash + 1);
        const QString folder = slash >= 0 ? path.left(slash + 1) : QStringLiteral(".");
        QDir dir(folder.isEmpty() ? QStringLiteral("/") : folder);
        if (!dir.exists())
            return false;
        const auto entries =
            dir.entryList(QStringList{base}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        return !entries.isEmpty();
    }
    // stat follows symbolic links, so a link whose target is missing counts as absent.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

bool FolderExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat st {};
    if (::stat(QFile::encodeName(QDir::fromNativeSeparators(path)).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode);
}

void ForceFolder(const QString& path)
{
    if (!FolderExists(path))
        QDir().mkdir(QDir::fromNativeSeparators(path));
}

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    // The product is 64-bit, so int times int cannot overflow. MulDiv(5,3,2): product 15, q 7, r
    // 1, 2 ≥ 2, so the result is 8. MulDiv(-5,3,2): q -7, r -1, the signs differ, so the result is
    // -8.
    const long long product = static_cast<long long>(number) * numerator;
    long long q = product / denominator;
    const long long r = product % denominator;
    // Round half away from zero: compare twice the remainder with the divisor.
    if (2 * std::llabs(r) >= std::llabs(static_cast<long long>(denominator)))
        q += ((product < 0) != (denominator < 0)) ? -1 : 1;
    // A quotient outside the int range also gives -1.
    if (q > INT32_MAX || q < INT32_MIN)
        return -1;
    return static_cast<int>(q);
}

// Source 400×300 in target 800×400: width 800 and height MulDiv(300,800,400)=600 > 400, so width
// becomes MulDiv(800,400,600)=533 and height 400. Left is floor(267/2)=133, giving
// (133,0,666,400).
TFitRect FitRect(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight)
{
    int width = sourceWidth;
    int height = sourceHeight;
    if (sourceWidth != targetWidth) {
        width = targetWidth;
        height = MulDiv(sourceHeight, targetWidth, sourceWidth);
    }
    if (height > targetHeight) {
        width = MulDiv(width, targetHeight, height);
        height = targetHeight;
    }
    TFitRect r;
    r.Left = static_cast<int>(std::floor((targetWidth - width) / 2.0));
    r.Top = static_cast<int>(std::floor((targetHeight - height) / 2.0));
    r.Right = r.Left + width;
    r.Bottom = r.Top + height;
    return r;
}

void ReadThemeName(QString& name)
{
    auto key = OpenRegistryKey();
    if (key->status() != QSettings::NoError)
        return;
    // A readable store without ThemeName sets name to an empty string; it is left unchanged only
    // when the store cannot be read.
    name = key->value(QStringLiteral("ThemeName"), QString()).toString();
}

void WriteThemeName(const QString& name)
{
    auto key = OpenRegistryKey();
    key->setValue(QStringLiteral("ThemeName"), name);
}

void WriteExeName(const QString& path)
{
    auto key = OpenRegistryKey();
    key->setValue(QStringLiteral("ExeName"), path);
}

// Scans from the end and stops at the first separator: "dir/file.tar.gz" gives ".gz", and "a.b/c"
// gives "" because the dot lies before the '/'.
QString ExtractFileExt(const QString& fileName)
{
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        const QChar c = fileName.at(i);
        if (c == QLatin1Char('.'))
            return fileName.mid(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':'))
            break;
    }
    return QString();
}

QString ExtractFileName(const QString& fileName)
{
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        const QChar c = fileName.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':'))
            return fileName.mid(i + 1);
    }
    return fileName;
}

// An empty folder leaves name as it is, so the result stays relative.
QString JoinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString SafeFileName(const QString& title)
{
    static const QString refused = QStringLiteral("\\/:*?\"<>|");
    QString out;
    out.reserve(title.size());
    for (const QChar c : title) {
        // Each refused character becomes exactly one '_', so the length is kept: "../My.scrap"
        // becomes ".._My.scrap".
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || refused.contains(c))
            out += QLatin1Char('_');
        else
            out += c;
    }
    // Names made only of dots ("." and "..") would name a folder, not a file in it.
    bool onlyDots = !out.isEmpty();
    // ".." has already lost no character at this point, so it becomes "__". An empty title becomes
    // "_" below.
    for (const QChar c : out)
        onlyDots = onlyDots && c == QLatin1Char('.');
    if (onlyDots)
        out.fill(QLatin1Char('_'));
    if (out.isEmpty())
        out = QStringLiteral("_");
    return out;
}
