/*
 * Installs the files an installer image carries into a folder, adds menu, desktop and XScreenSaver
 * entries, and removes such an installation again. Install runs in a fixed order: it checks for an
 * earlier installation, runs Preflight, then MakeFolder, WriteEntries, WriteShortcuts and
 * Register, and writes the manifest last. Each folder, file, link and XScreenSaver change is
 * recorded in m_manifest as it is made, so a failure rolls back through RemoveInstalled and an
 * uninstall removes only what was recorded. Uninstalling reads and validates the saved list first,
 * then removes files and entries before folders.
 */
#include "stubs/setup/TSetupInstaller.h"

#include "model/ProjectText.h"
#include "system/TXScreenSaverConfig.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QSaveFile>
#include <QStorageInfo>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Bytes per copy step and the size of the fallback buffer, 16 MiB, so each step moves a bounded
// amount before progress is reported.
constexpr qint64 ChunkBytes = 16 << 20;
// Lists larger than this are not read, so an unrelated or damaged file is not loaded whole.
constexpr qint64 MaxManifestBytes = 16 << 20;
// rwxr-xr-x, given to programs and desktop icons so they can be run.
constexpr QFileDevice::Permissions Executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
    QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
    QFileDevice::ExeOther;

QString SystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A dangling symbolic link counts as existing, because QFileInfo::exists follows links and would
// report it absent.
bool Exists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Hex digest, stored as text in XScreenSaverMade records and compared as text.
QByteArray Sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The largest picture of an icon file, as PNG; empty when it cannot be read.
QByteArray IconAsPng(const QByteArray& ico)
{
    QBuffer buffer;
    buffer.setData(ico);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    QImage best;
    // imageCount can be 0 when the reader cannot tell, so the first image is still tried once. The
    // largest by area wins: of 16x16, 48x48 and 32x32 pictures, the 48x48 one is kept.
    for (int i = 0; i < std::max(reader.imageCount(), 1); ++i) {
        if (!reader.jumpToImage(i) && i > 0)
            break;
        const QImage image = reader.read();
        if (!image.isNull() && image.width() * image.height() > best.width() * best.height())
            best = image;
    }
    if (best.isNull())
        return {};
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    best.save(&out, "PNG");
    return png;
}

// The icon used when the author chose none: a screen in the installer's colours.
QByteArray DefaultIconPng(quint32 beginColor, quint32 endColor)
{
    // The colour's low byte is red, the next byte green and the next blue.
    auto rgb = [](quint32 c) { return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff); };
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 3));
    p.setBrush(QColor(70, 70, 70));
    p.drawRoundedRect(QRectF(4, 8, 56, 40), 4, 4);
    QLinearGradient gradient(0, 12, 0, 44);
    gradient.setColorAt(0, rgb(beginColor));
    gradient.setColorAt(1, rgb(endColor));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRect(QRectF(9, 13, 46, 30));
    p.setBrush(QColor(70, 70, 70));
    p.drawRect(QRectF(28, 48, 8, 6));
    p.drawRoundedRect(QRectF(18, 54, 28, 5), 2, 2);
    p.end();
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return png;
}

// Copies size bytes at offset of in to out, in the kernel where it can.
bool CopyRange(int in, qint64 offset, qint64 size, int out, const std::function<void(qint64)>& step)
{
    // copy_file_range advances from itself, and the fallback advances it by hand, so a switch
    // between the two continues at the same place.
    off_t from = offset;
    qint64 left = size;
    bool kernel = true;
    std::unique_ptr<char[]> buffer;
    while (left > 0) {
        const qint64 want = std::min(left, ChunkBytes);
        ssize_t n = -1;
        if (kernel) {
            n = ::copy_file_range(in, &from, out, nullptr, static_cast<size_t>(want), 0);
            // These errors mean the kernel cannot copy between these two files, e.g. across file
            // systems; the same chunk is then retried with pread and write, and so is the rest of
            // the copy.
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
                kernel = false;
                continue;
            }
        } else {
            if (!buffer)
                buffer.reset(new char[ChunkBytes]);
            n = ::pread(in, buffer.get(), static_cast<size_t>(want), from);
            if (n > 0) {
                // write may take fewer bytes than asked, so it loops until the whole chunk is out.
                for (ssize_t written = 0; written < n;) {
                    const ssize_t w = ::write(out, buffer.get() + written, static_cast<size_t>(n - written));
                    if (w <= 0)
                        return false;
                    written += w;
                }
                from += n;
            }
        }
        // A zero count means the source ended before size bytes were copied; errno is set to EIO
        // so the caller's message has a reason.
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        left -= n;
        // step gets each chunk's byte count, which WriteEntries adds up for progress.
        step(n);
    }
    return true;
}

std::optional<TInstallManifest> ReadManifest(const QString& folder, const TSetupFolders& folders, QString& error);
void RemoveInstallation(const QString& folder, TInstallManifest manifest, TRemoval removal, QStringList& kept);

}  // namespace

TSetupInstaller::TSetupInstaller(QString installerPath, const TInstallerImage& image, TSetupFolders folders)
    : m_installerPath(std::move(installerPath))
    , m_image(image)
    , m_folders(std::move(folders))
{}

QString TSetupInstaller::DocumentText(const QByteArray& bytes)
{
    return DecodeStoredText(bytes);
}

// The first document with that role, or null when none has it.
const TInstallerBlock* TSetupInstaller::Document(const QString& role) const
{
    for (const TInstallerBlock& block : m_image.Documents)
        if (block.Role == role)
            return &block;
    return nullptr;
}

// Opens the installer anew on each call; an open or seek failure gives no bytes.
QByteArray TSetupInstaller::ReadBlock(const TInstallerBlock& block) const
{
    QFile file(m_installerPath);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(block.Offset))
        return {};
    return file.read(block.Size);
}

// None when no list file exists; SameTitle when the list decodes and its title equals this
// image's; Other in every other case, including an unreadable or oversized list.
TSetupInstaller::TExisting TSetupInstaller::ExistingInstallation(const QString& target) const
{
    QFile file(QDir(target).filePath(TInstallManifest::FileName()));
    if (!Exists(file.fileName()))
        return TExisting::None;
    QString error;
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxManifestBytes)
        return TExisting::Other;
    const auto manifest = TInstallManifest::Decode(file.readAll(), error);
    // The image's title goes through Encode and Decode so it is compared in its stored form, with
    // control characters already turned to blanks.
    TInstallManifest ours;
    ours.Title = m_image.Header.Title;
    const auto title = TInstallManifest::Decode(ours.Encode(), error);
    return manifest && title && manifest->Title == title->Title ? TExisting::SameTitle : TExisting::Other;
}

// replaced holds paths that may exist because an earlier installation of this title is about to be
// removed; any other existing path stops the installation before anything is written.
bool TSetupInstaller::Preflight(const QString& target, const std::set<QString>& replaced, QString& error)
{
    if (!QDir::isAbsolutePath(target) || QDir::cleanPath(target) != target || target == QLatin1String("/")) {
        error = QStringLiteral("The installation folder \"%1\" is not a full folder name.").arg(target);
        return false;
    }
    for (const QChar c : target) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            error = QStringLiteral("The installation folder name holds a control character.");
            return false;
        }
    }
    // Names written into the folder beside the entries: the list, the uninstall program and the
    // icon picture. Icon and background documents are not copied as files, so they are left out of
    // the checks and the size.
    std::set<QString> names{TInstallManifest::FileName(), QStringLiteral("uninstall"),
                            SafeTitle(m_image.Header.Title) + QStringLiteral(".png")};
    // Start is the installer's length without its appended data, and that part is copied as the
    // uninstall program, so it counts toward the space needed.
    qint64 needed = m_image.Start;
    std::vector<const TInstallerBlock*> blocks;
    for (const TInstallerBlock& block : m_image.Documents)
        if (block.Role != QLatin1String("icon") && block.Role != QLatin1String("background"))
            blocks.push_back(&block);
    for (const TInstallerBlock& block : m_image.Entries)
        blocks.push_back(&block);
    for (const TInstallerBlock* block : blocks) {
        if (!IsSafeStoredName(block->Name)) {
            error = QStringLiteral("Refused: the %1 name \"%2\" is not a plain file name. Nothing was installed.")
                        .arg(block->Role, block->Name);
            return false;
        }
        // A duplicate among entries, or with one of the three fixed names, is refused here because
        // the exclusive create would fail on it halfway through the copy.
        if (!names.insert(block->Name).second) {
            error = QStringLiteral("Refused: the installer holds two files named \"%1\". Nothing was installed.")
                        .arg(block->Name);
            return false;
        }
        needed += block->Size;
    }
    for (const QString& name : names) {
        const QString path = QDir(target).filePath(name);
        if (Exists(path) && !replaced.count(path)) {
            error = QStringLiteral("\"%1\" already exists; it is not replaced. Choose another folder.").arg(path);
            return false;
        }
    }
    // m_menuId is set here and used later by WriteShortcuts and Register, so Preflight must run
    // before them.
    m_menuId = MenuId(m_image.Header.Title);
    // Every menu and desktop file this installation could write is checked, whether or not the
    // header asks for it, so a clash with another installation is found before any writing.
    QStringList planned{QDir(m_folders.DesktopDirectories()).filePath(m_menuId + QStringLiteral(".directory")),
                        QDir(m_folders.MergedMenus()).filePath(m_menuId + QStringLiteral(".menu"))};
    for (const char* suffix : {"-run", "-configure", "-web", "-readme", "-uninstall"})
        planned.append(
            QDir(m_folders.Applications()).filePath(m_menuId + QLatin1String(suffix) + QStringLiteral(".desktop")));
    if (!m_folders.Desktop.isEmpty())
        planned.append(QDir(m_folders.Desktop).filePath(m_menuId + QStringLiteral(".desktop")));
    for (const QString& path : planned) {
        if (Exists(path) && !replaced.count(path)) {
            error = QStringLiteral("\"%1\" already exists: \"%2\" seems to be installed in another folder. "
                                   "Uninstall it first.")
                        .arg(path, m_image.Header.Title);
            return false;
        }
    }
    // Free space where the folder will be.
    QString existing = target;
    // Walks up to the nearest existing folder, because free space is measured where the new folder
    // will be created.
    while (!QFileInfo(existing).exists() && existing != QLatin1String("/"))
        existing = QFileInfo(existing).path();
    const QStorageInfo storage(existing);
    // An invalid or negative reading skips the check. Example: 1.5 MiB needed is shown rounded up
    // as 2 MB, while free bytes are rounded down.
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < needed) {
        error = QStringLiteral("There is not enough free space in \"%1\": %2 MB are needed, %3 MB are free.")
                    .arg(existing)
                    .arg((needed + (1 << 20) - 1) >> 20)
                    .arg(storage.bytesAvailable() >> 20);
        return false;
    }
    return true;
}

bool TSetupInstaller::MakeFolder(const QString& path, QString& error)
{
    QStringList missing;
    // Collects the missing folders from the deepest up, then creates them top down, recording each
    // one so an uninstall removes only the folders it made. Example: with /home/u existing,
    // /home/u/a/b records /home/u/a, then /home/u/a/b.
    for (QString p = QDir::cleanPath(path); !QFileInfo(p).exists() && p != QLatin1String("/"); p = QFileInfo(p).path())
        missing.prepend(p);
    for (const QString& p : missing) {
        // A dangling link in the way is not followed: it does not count as existing above, so it
        // reaches this test and stops the creation.
        if (QFileInfo(p).isSymLink() || !QDir().mkdir(p)) {
            error = QStringLiteral("The folder \"%1\" cannot be created.").arg(p);
            return false;
        }
        m_manifest.Add(TManifestRecord::TKind::Folder, p);
    }
    if (!QFileInfo(path).isDir()) {
        error = QStringLiteral("\"%1\" is not a folder.").arg(path);
        return false;
    }
    return true;
}

bool TSetupInstaller::WriteFile(const QString& path, const QByteArray& bytes, QString& error)
{
    QFile file(path);
    // NewOnly never replaces an existing file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        error = QStringLiteral("\"%1\" cannot be created: %2").arg(path, file.errorString());
        return false;
    }
    // The file is recorded before writing so a half-written file is still removed by the rollback.
    // The record is replaced after closing with the final size and time, which a KeepChanged
    // uninstall compares.
    m_manifest.AddFile(path);
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        error = QStringLiteral("\"%1\" cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    file.close();
    m_manifest.Records.pop_back();
    m_manifest.AddFile(path);
    return true;
}

bool TSetupInstaller::WriteEntries(const QString& target, const TProgress& progress, QString& error)
{
    QFile source(m_installerPath);
    if (!source.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("The installer cannot be read: %1").arg(source.errorString());
        return false;
    }
    std::vector<TInstallerBlock> blocks;
    for (const TInstallerBlock& block : m_image.Documents)
        if (block.Role != QLatin1String("icon") && block.Role != QLatin1String("background"))
            blocks.push_back(block);
    blocks.insert(blocks.end(), m_image.Entries.begin(), m_image.Entries.end());
    // The uninstall program is the setup program without what was appended to it.
    blocks.push_back({QStringLiteral("program"), QStringLiteral("uninstall"), 0, m_image.Start});
    qint64 total = 0;
    for (const auto& block : blocks)
        total += block.Size;
    qint64 done = 0;
    // Progress is reported as bytes done out of the total, starting at zero.
    if (progress)
        progress(0, total);
    for (const TInstallerBlock& block : blocks) {
        const QString path = QDir(target).filePath(block.Name);
        // O_EXCL refuses any existing path, a symbolic link included, so nothing already there is
        // written through.
        const int out = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (out < 0) {
            error = QStringLiteral("\"%1\" cannot be created: %2").arg(path, SystemError());
            return false;
        }
        m_manifest.AddFile(path);
        const bool copied = CopyRange(source.handle(), block.Offset, block.Size, out, [&](qint64 n) {
            done += n;
            if (progress)
                progress(done, total);
        });
        // errno is saved before close, which may change it, so the copy's own failure is the one
        // reported.
        const QString reason = SystemError();
        if (::close(out) != 0 || !copied) {
            error = QStringLiteral("\"%1\" cannot be written: %2").arg(path, copied ? SystemError() : reason);
            return false;
        }
        // Program blocks and .scr entries are made executable; the record is taken again
        // afterwards.
        if (block.Role == QLatin1String("program") || block.Name.endsWith(QLatin1String(".scr"), Qt::CaseInsensitive))
            QFile::setPermissions(path, Executable);
        m_manifest.Records.pop_back();
        m_manifest.AddFile(path);
        // The first .scr entry becomes the program that shortcuts and XScreenSaver run. Without
        // one, no run, configure or desktop entry is made and nothing is registered.
        if (m_program.isEmpty() && block.Role == QLatin1String("entry") &&
            block.Name.endsWith(QLatin1String(".scr"), Qt::CaseInsensitive))
            m_program = path;
    }
    return true;
}

bool TSetupInstaller::WriteShortcuts(const QString& target, QString& error)
{
    const TInstallData& h = m_image.Header;
    const QString title = h.Title;
    // Pairs of file-name suffix and entry; the suffixes match the names Preflight checked.
    std::vector<std::pair<QString, TDesktopEntry>> menu;
    auto app = [&](const QString& name, const QStringList& exec) {
        TDesktopEntry entry;
        entry.Name = name;
        entry.Exec = exec;
        entry.Path = target;
        return entry;
    };
    if (h.RunShortcut && !m_program.isEmpty())
        menu.emplace_back(QStringLiteral("-run"),
                          app(QStringLiteral("Run %1").arg(title), {m_program, QStringLiteral("z")}));
    if (h.ConfigureShortcut && !m_program.isEmpty())
        menu.emplace_back(QStringLiteral("-configure"),
                          app(QStringLiteral("Configure %1").arg(title), {m_program, QStringLiteral("v")}));
    if (h.InternetShortcut) {
        QString address = h.WebSite.trimmed();
        if (!address.isEmpty() && !address.contains(QLatin1String("://")))
            address.prepend(QStringLiteral("http://"));
        const QUrl url(address, QUrl::TolerantMode);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
            !url.host().isEmpty()) {
            TDesktopEntry entry;
            entry.Type = QStringLiteral("Link");
            entry.Name = QStringLiteral("%1 on the Web").arg(title);
            entry.Url = QString::fromLatin1(url.toEncoded());
            menu.emplace_back(QStringLiteral("-web"), entry);
        } else {
            m_notes.append(
                QStringLiteral("The web site \"%1\" is not an http or https address; no Internet shortcut was made.")
                    .arg(h.WebSite));
        }
    }
    if (h.ReadmeShortcut) {
        // ReadmeIsBefore picks the "before" document, otherwise the "after" one; the shortcut
        // opens its copy in the target with xdg-open.
        const TInstallerBlock* readme = Document(h.ReadmeIsBefore ? QStringLiteral("before") : QStringLiteral("after"));
        if (readme)
            menu.emplace_back(QStringLiteral("-readme"),
                              app(QStringLiteral("%1 Readme").arg(title),
                                  {QStringLiteral("xdg-open"), QDir(target).filePath(readme->Name)}));
        else
            m_notes.append(QStringLiteral("The installer carries no readme document; no Readme shortcut was made."));
    }
    if (h.UninstallIcon)
        menu.emplace_back(
            QStringLiteral("-uninstall"),
            app(QStringLiteral("Uninstall %1").arg(title), {QDir(target).filePath(QStringLiteral("uninstall"))}));

    // With neither a menu group nor a desktop icon, no icon picture is written either.
    const bool group = h.StartMenuGroup && !menu.empty();
    const bool desktop = h.DesktopIcon && !m_program.isEmpty();
    if (!group && !desktop)
        return true;

    // The icon of every entry.
    const TInstallerBlock* ico = Document(QStringLiteral("icon"));
    // An icon document that cannot be read falls back to the drawn picture, with a note.
    QByteArray png = ico ? IconAsPng(ReadBlock(*ico)) : QByteArray();
    if (ico && png.isEmpty())
        m_notes.append(QStringLiteral("The icon \"%1\" cannot be read; the default icon is used.").arg(ico->Name));
    if (png.isEmpty())
        png = DefaultIconPng(static_cast<quint32>(h.BeginColor), static_cast<quint32>(h.EndColor));
    m_icon = QDir(target).filePath(SafeTitle(title) + QStringLiteral(".png"));
    if (!WriteFile(m_icon, png, error))
        return false;

    if (group) {
        if (!MakeFolder(m_folders.Applications(), error) || !MakeFolder(m_folders.DesktopDirectories(), error) ||
            !MakeFolder(m_folders.MergedMenus(), error))
            return false;
        QStringList files;
        // Each entry gets the icon's full path and the file name menu-id plus suffix, and the
        // merged menu lists those names.
        for (auto& [suffix, entry] : menu) {
            entry.Icon = m_icon;
            const QString name = m_menuId + suffix + QStringLiteral(".desktop");
            if (!WriteFile(QDir(m_folders.Applications()).filePath(name), DesktopEntryText(entry).toUtf8(), error))
                return false;
            files.append(name);
        }
        TDesktopEntry directory;
        directory.Type = QStringLiteral("Directory");
        directory.Name = title;
        directory.Icon = m_icon;
        const QString directoryName = m_menuId + QStringLiteral(".directory");
        if (!WriteFile(QDir(m_folders.DesktopDirectories()).filePath(directoryName),
                       DesktopEntryText(directory).toUtf8(), error) ||
            !WriteFile(QDir(m_folders.MergedMenus()).filePath(m_menuId + QStringLiteral(".menu")),
                       MergedMenuText(m_menuId, directoryName, files).toUtf8(), error))
            return false;
    }
    if (desktop) {
        if (m_folders.Desktop.isEmpty()) {
            m_notes.append(QStringLiteral("You have no desktop folder; no desktop icon was made."));
        } else {
            TDesktopEntry entry = app(h.DesktopTitle.trimmed().isEmpty() ? title : h.DesktopTitle.trimmed(),
                                      {m_program, QStringLiteral("z")});
            entry.Icon = m_icon;
            const QString path = QDir(m_folders.Desktop).filePath(m_menuId + QStringLiteral(".desktop"));
            if (!WriteFile(path, DesktopEntryText(entry).toUtf8(), error))
                return false;
            // The desktop file is made executable, and its record is taken again after the change.
            QFile::setPermissions(path, Executable);
            m_manifest.Records.pop_back();
            m_manifest.AddFile(path);
        }
    }
    return true;
}

void TSetupInstaller::Register()
{
    if (m_program.isEmpty())
        return;
    // The command shown to the user in the notes.
    const QString start = QStringLiteral("\"%1\" z").arg(m_program);
    // Without XScreenSaver and without its user file, nothing is changed, and the user gets only a
    // note.
    if (!TXScreenSaverConfig::IsInstalled() && !QFile::exists(m_folders.XScreenSaverFile)) {
        m_notes.append(QStringLiteral("XScreenSaver is not installed. To show the screen saver, set your desktop's "
                                      "screen saver to run %1, or run it yourself.")
                           .arg(start));
        return;
    }
    std::optional<QString> command = TXScreenSaverConfig::CommandLine(m_program, {QStringLiteral("--root")});
    // When the program's path cannot serve as an XScreenSaver command, a link named after the menu
    // id is made in the screen saver links folder and registered instead. An existing link, or a
    // failure to make the folder or the link, ends with a note.
    if (!command) {
        // XScreenSaver cannot keep a path with blanks: register a link without them.
        QString error;
        const QString link = QDir(m_folders.ScreenSaverLinks()).filePath(m_menuId + QStringLiteral(".scr"));
        if (Exists(link) || !MakeFolder(m_folders.ScreenSaverLinks(), error) || !QFile::link(m_program, link)) {
            m_notes.append(
                QStringLiteral("The screen saver could not be added to XScreenSaver. Run it with %1.").arg(start));
            return;
        }
        m_manifest.Add(TManifestRecord::TKind::Link, link, m_program);
        command = TXScreenSaverConfig::CommandLine(link, {QStringLiteral("--root")});
    }
    TXScreenSaverConfig config;
    const bool existed = QFile::exists(m_folders.XScreenSaverFile);
    if (!command || !config.Load(m_folders.XScreenSaverFile)) {
        m_notes.append(
            QStringLiteral("The screen saver could not be added to XScreenSaver: %1").arg(config.ErrorString()));
        return;
    }
    // The text before the change, hashed for the record made when the file did not exist.
    const QByteArray before = config.Text();
    // A line that was already present is not recorded, so uninstalling leaves alone a line this
    // installation did not add.
    const bool present = config.IndexOf(*command) >= 0;
    if (config.AddProgram(*command, m_image.Header.Title.simplified().remove(u'"')) < 0 || !config.Save()) {
        m_notes.append(
            QStringLiteral("The screen saver could not be added to XScreenSaver: %1").arg(config.ErrorString()));
        return;
    }
    // XScreenSaverMade is added before XScreenSaver, so the reverse pass in RemoveInstalled first
    // takes the line out. It then deletes the file only if its contents hash to the text as it was
    // before the line was added.
    if (!existed)
        m_manifest.Add(TManifestRecord::TKind::XScreenSaverMade, m_folders.XScreenSaverFile,
                       QString::fromLatin1(Sha256(before)));
    if (!present)
        m_manifest.Add(TManifestRecord::TKind::XScreenSaver, m_folders.XScreenSaverFile, *command);
    m_notes.append(QStringLiteral("The screen saver was added to XScreenSaver as \"%1\"; choose it in XScreenSaver's "
                                  "settings (xscreensaver-settings).")
                       .arg(m_image.Header.Title));
}

bool TSetupInstaller::Install(const QString& targetFolder, const TProgress& progress, QString& error)
{
    // All per-run state is reset, so one installer object can install more than once.
    m_manifest = TInstallManifest();
    m_manifest.Title = m_image.Header.Title;
    m_notes.clear();
    m_program.clear();
    const QString target = QDir::cleanPath(targetFolder);
    switch (ExistingInstallation(target)) {
    case TExisting::None:
        break;
    case TExisting::Other:
        error = QStringLiteral("\"%1\" holds another installation. Choose another folder.").arg(target);
        return false;
    case TExisting::SameTitle: {
        // The earlier installation of this title makes way: what its list names is replaced
        // (changed files too, as the user agreed to replace it); files the user added stay.
        const auto old = ReadManifest(target, m_folders, error);
        if (!old)
            return false;
        std::set<QString> replaced{QDir(target).filePath(TInstallManifest::FileName())};
        for (const TManifestRecord& r : old->Records)
            replaced.insert(r.Path);
        if (!Preflight(target, replaced, error))
            return false;
        QStringList kept;
        // Everything listed is removed, changed files too.
        RemoveInstallation(target, *old, TRemoval::Everything, kept);
        break;
    }
    }
    if (!Preflight(target, {}, error))
        return false;

    // Each step runs only after the one before it succeeded.
    bool ok = MakeFolder(target, error) && WriteEntries(target, progress, error) && WriteShortcuts(target, error);
    if (ok) {
        Register();
        // The list is written last and atomically through QSaveFile. It is not among its own
        // records, and a failure to write it also rolls back.
        QSaveFile file(QDir(target).filePath(TInstallManifest::FileName()));
        const QByteArray text = m_manifest.Encode();
        ok = file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
        if (!ok)
            error = QStringLiteral("The uninstall list cannot be written: %1").arg(file.errorString());
    }
    if (!ok) {
        QStringList kept;
        // Everything recorded so far is removed, including files that were only partly written.
        RemoveInstalled(m_manifest, TRemoval::Everything, kept);
        error += QStringLiteral(" Nothing was installed.");
        return false;
    }
    return true;
}

void RemoveInstalled(const TInstallManifest& manifest, TRemoval removal, QStringList& kept)
{
    using TKind = TManifestRecord::TKind;
    const auto& records = manifest.Records;
    // Files and entries first, in reverse order; folders last, only when empty.
    for (auto r = records.rbegin(); r != records.rend(); ++r) {
        const QFileInfo info(r->Path);
        switch (r->Kind) {
        case TKind::File:
            // A path that is now a link or not a file is left in place and reported; a missing
            // file is skipped silently.
            if (info.isSymLink() || (info.exists() && !info.isFile())) {
                kept.append(r->Path);
            } else if (info.exists()) {
                // KeepChanged removes a file only when its size and millisecond time still match
                // the record; any difference keeps it.
                if (removal == TRemoval::Everything ||
                    (info.size() == r->Size && info.lastModified().toMSecsSinceEpoch() == r->ModifiedMs))
                    QFile::remove(r->Path);
                else
                    kept.append(r->Path);
            }
            break;
        case TKind::Link:
            // Removed only while it is still a link, whatever it points to now.
            if (info.isSymLink())
                QFile::remove(r->Path);
            break;
        case TKind::XScreenSaver: {
            TXScreenSaverConfig config;
            if (info.isFile() && config.Load(r->Path) && config.IndexOf(r->Value) >= 0) {
                config.RemoveProgram(r->Value);
                config.Save();
            }
            break;
        }
        case TKind::XScreenSaverMade: {
            QFile file(r->Path);
            if (info.isFile() && !info.isSymLink() && file.open(QIODevice::ReadOnly) &&
                Sha256(file.readAll()) == r->Value.toLatin1()) {
                file.close();
                QFile::remove(r->Path);
            }
            break;
        }
        case TKind::Folder:
            break;
        }
    }
    // rmdir removes only empty folders, and reverse order takes the deeper ones first, because
    // MakeFolder recorded them top down.
    for (auto r = records.rbegin(); r != records.rend(); ++r)
        if (r->Kind == TKind::Folder && !QFileInfo(r->Path).isSymLink())
            QDir().rmdir(r->Path);
}

namespace {

std::optional<TInstallManifest> ReadManifest(const QString& folder, const TSetupFolders& folders, QString& error)
{
    const QString path = QDir(folder).filePath(TInstallManifest::FileName());
    QFile file(path);
    // A missing list, or one that is a link, means no installation is found here.
    if (!QFileInfo(path).isFile() || QFileInfo(path).isSymLink()) {
        error = QStringLiteral("No installation was found in \"%1\".").arg(folder);
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxManifestBytes) {
        error = QStringLiteral("The uninstall list \"%1\" cannot be read.").arg(path);
        return std::nullopt;
    }
    QString reason;
    auto manifest = TInstallManifest::Decode(file.readAll(), reason);
    // Both Decode and Validate must pass, so a list naming any other place is refused before
    // anything is removed.
    if (!manifest || !manifest->Validate(folder, folders, reason)) {
        error = QStringLiteral("The uninstall list \"%1\" is damaged: %2. Nothing was removed.").arg(path, reason);
        return std::nullopt;
    }
    return manifest;
}

// Removes an installation: what its list names, then the list, then its empty folders.
void RemoveInstallation(const QString& folder, TInstallManifest manifest, TRemoval removal, QStringList& kept)
{
    // The list file lies in the installation folder, so it is removed after the other records and
    // before the folders, which lets rmdir find that folder empty.
    TInstallManifest files = manifest;
    std::erase_if(files.Records, [](const TManifestRecord& r) { return r.Kind == TManifestRecord::TKind::Folder; });
    RemoveInstalled(files, removal, kept);
    QFile::remove(QDir(folder).filePath(TInstallManifest::FileName()));
    std::erase_if(manifest.Records, [](const TManifestRecord& r) { return r.Kind != TManifestRecord::TKind::Folder; });
    RemoveInstalled(manifest, removal, kept);
}

}  // namespace

bool UninstallFolder(const QString& folderName, const TSetupFolders& folders, QStringList& kept, QString& error)
{
    // A relative name is resolved against the working folder and cleaned, the form Validate
    // compares paths against.
    const QString folder = QDir::cleanPath(QDir(folderName).absolutePath());
    const auto manifest = ReadManifest(folder, folders, error);
    if (!manifest)
        return false;
    // Files the user changed since installation stay and are named in kept.
    RemoveInstallation(folder, *manifest, TRemoval::KeepChanged, kept);
    return true;
}
