/*
 * Works out the current user's installation folders from the environment and builds the text of
 * the freedesktop desktop entries and merged menu that an installation writes. FromEnvironment
 * fills the folder fields once, and the path helpers in the header derive the menu,
 * desktop-directory and link folders from those fields. SafeTitle and MenuId turn a title into
 * file names. DesktopExec escapes arguments in two layers, first its own quoting and then
 * DesktopString, before DesktopEntryText places them in an entry.
 */
#include "stubs/setup/SetupFolders.h"

#include "system/TXScreenSaverConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Relative or unset values count as absent and give an empty string, so callers fall back to their
// defaults; absolute values are normalized, e.g. "/home/u//x/" becomes "/home/u/x".
QString AbsoluteEnv(const char* name)
{
    const QString value = QString::fromLocal8Bit(qgetenv(name));
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QString();
}

// When xdg-user-dir exists, its answer alone is used, waiting at most ten seconds; if it fails or
// times out, no desktop folder is given, and neither the variable nor ~/Desktop is tried.
QString DesktopFolder(const QString& home)
{
    QString folder;
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-user-dir"));
    if (!tool.isEmpty()) {
        QProcess process;
        process.start(tool, {QStringLiteral("DESKTOP")});
        if (process.waitForFinished(10000) && process.exitCode() == 0)
            folder = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    } else {
        folder = AbsoluteEnv("XDG_DESKTOP_DIR");
        if (folder.isEmpty())
            folder = home + QStringLiteral("/Desktop");
    }
    if (!QDir::isAbsolutePath(folder))
        return {};
    folder = QDir::cleanPath(folder);
    // Without a desktop folder of their own the tool names the home folder: no icon then.
    if (folder == QDir::cleanPath(home) || !QFileInfo(folder).isDir())
        return {};
    return folder;
}

// Characters that force an Exec argument into double quotes: blanks and shell-special characters.
bool IsReserved(QChar c)
{
    return c.isSpace() || QStringLiteral("\"'\\><~|&;$*?#()`").contains(c);
}

}  // namespace

// HOME falls back to Qt's home path only when it is unset or relative; the data and config folders
// follow HOME unless their own absolute variables are set.
TSetupFolders TSetupFolders::FromEnvironment()
{
    TSetupFolders folders;
    folders.Home = AbsoluteEnv("HOME");
    if (folders.Home.isEmpty())
        folders.Home = QDir::homePath();
    folders.DataHome = AbsoluteEnv("XDG_DATA_HOME");
    if (folders.DataHome.isEmpty())
        folders.DataHome = folders.Home + QStringLiteral("/.local/share");
    folders.ConfigHome = AbsoluteEnv("XDG_CONFIG_HOME");
    if (folders.ConfigHome.isEmpty())
        folders.ConfigHome = folders.Home + QStringLiteral("/.config");
    folders.Desktop = DesktopFolder(folders.Home);
    folders.XScreenSaverFile = TXScreenSaverConfig::UserFileName();
    return folders;
}

QString TSetupFolders::DefaultTarget(const QString& title) const
{
    return ScreenSaverLinks() + u'/' + SafeTitle(title);
}

// The folders Validate accepts for shortcut files and links; the desktop joins only when
// DesktopFolder found one.
QStringList TSetupFolders::ShortcutFolders() const
{
    QStringList folders{Applications(), DesktopDirectories(), MergedMenus(), ScreenSaverLinks()};
    if (!Desktop.isEmpty())
        folders.append(Desktop);
    return folders;
}

// Example: "  ..My/Saver?. " loses '/' and '?', giving "  ..MySaver. ", then its leading blanks
// and dots and its trailing dot and blank, giving "MySaver".
QString SafeTitle(const QString& title)
{
    QString safe;
    for (const QChar c : title) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c))
            continue;
        safe += c;
    }
    while (!safe.isEmpty() && (safe.front() == u'.' || safe.front().isSpace()))
        safe.remove(0, 1);
    while (!safe.isEmpty() && (safe.back() == u'.' || safe.back().isSpace()))
        safe.chop(1);
    return safe.isEmpty() ? QStringLiteral("Screen Saver") : safe;
}

// Characters other than a to z and digits act as separators: a run of them becomes one '-', none
// lead, trailing ones are cut, and the slug is cut to 60 characters. Example: "Sea Saver 2!" gives
// "sea-saver-2".
QString MenuId(const QString& title)
{
    QString id;
    for (const QChar c : title.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            id += c;
        else if (!id.isEmpty() && !id.endsWith(u'-'))
            id += u'-';
    }
    while (id.endsWith(u'-'))
        id.chop(1);
    return QStringLiteral("tavolin-") + (id.isEmpty() ? QStringLiteral("screensaver") : id.left(60));
}

QString MenuFileName(const QString& menuId, const QString& suffix)
{
    return menuId + suffix;
}

QString DesktopString(const QString& value)
{
    QString out;
    for (const QChar c : value) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

// Example: the argument a$b holds a reserved '$', so it becomes "a\$b" with quotes, and
// DesktopString then doubles the backslash, giving "a\\$b" in the file; an empty argument is
// written as "".
QString DesktopExec(const QStringList& arguments)
{
    QStringList words;
    for (const QString& argument : arguments) {
        QString word;
        bool quote = argument.isEmpty();
        for (const QChar c : argument) {
            if (IsReserved(c))
                quote = true;
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                word += u'\\';
            word += c;
        }
        // Percent signs are doubled after quoting so that none is read as a field code such as %f.
        word.replace(u'%', QStringLiteral("%%"));
        words.append(quote ? u'"' + word + u'"' : word);
    }
    return DesktopString(words.join(u' '));
}

// Exec, Path and Terminal are written only for an Application and URL only for a Link, so a
// Directory carries just Type, Name and the optional Comment and Icon.
QString DesktopEntryText(const TDesktopEntry& entry)
{
    QString text = QStringLiteral("[Desktop Entry]\nType=%1\n").arg(entry.Type);
    text += QStringLiteral("Name=%1\n").arg(DesktopString(entry.Name));
    if (!entry.Comment.isEmpty())
        text += QStringLiteral("Comment=%1\n").arg(DesktopString(entry.Comment));
    if (!entry.Icon.isEmpty())
        text += QStringLiteral("Icon=%1\n").arg(DesktopString(entry.Icon));
    if (entry.Type == QLatin1String("Application")) {
        text += QStringLiteral("Exec=%1\n").arg(DesktopExec(entry.Exec));
        if (!entry.Path.isEmpty())
            text += QStringLiteral("Path=%1\n").arg(DesktopString(entry.Path));
        text += QStringLiteral("Terminal=false\n");
    } else if (entry.Type == QLatin1String("Link")) {
        text += QStringLiteral("URL=%1\n").arg(DesktopString(entry.Url));
    }
    return text;
}

// A submenu nested in Applications that takes its name and icon from the .directory file and
// includes exactly the listed desktop files, all values escaped for XML.
QString MergedMenuText(const QString& menuId, const QString& directoryFile, const QStringList& desktopFiles)
{
    QString text = QStringLiteral("<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                                  " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
                                  "<Menu>\n"
                                  "  <Name>Applications</Name>\n"
                                  "  <Menu>\n"
                                  "    <Name>%1</Name>\n"
                                  "    <Directory>%2</Directory>\n"
                                  "    <Include>\n")
                       .arg(menuId.toHtmlEscaped(), directoryFile.toHtmlEscaped());
    for (const QString& file : desktopFiles)
        text += QStringLiteral("      <Filename>%1</Filename>\n").arg(file.toHtmlEscaped());
    text += QStringLiteral("    </Include>\n  </Menu>\n</Menu>\n");
    return text;
}
