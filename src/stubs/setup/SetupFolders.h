#pragma once
// Where an installation goes for the current user, and the texts of the freedesktop files
// that make its menu, its desktop icon and its shortcuts.

#include <QString>
#include <QStringList>

struct TSetupFolders {
    QString Home;
    QString DataHome;    // $XDG_DATA_HOME, else ~/.local/share
    QString ConfigHome;  // $XDG_CONFIG_HOME, else ~/.config
    QString Desktop;     // xdg-user-dir DESKTOP; empty when the user has no desktop folder
    QString XScreenSaverFile;

    // From the environment of this process.
    static TSetupFolders FromEnvironment();

    QString Applications() const { return DataHome + QStringLiteral("/applications"); }
    QString DesktopDirectories() const { return DataHome + QStringLiteral("/desktop-directories"); }
    QString MergedMenus() const { return ConfigHome + QStringLiteral("/menus/applications-merged"); }
    // Links to installed screen savers under names XScreenSaver can keep (no blanks).
    QString ScreenSaverLinks() const { return DataHome + QStringLiteral("/tavolin/screensavers"); }
    // The folder offered for a title: a folder named after it below the user's data folder.
    QString DefaultTarget(const QString& title) const;
    // The folders an installation may write in besides its own folder.
    QStringList ShortcutFolders() const;
};

// A title made fit to name a file or folder: no separators, wildcards, quotes or control
// characters, no leading or trailing dots and blanks; "Screen Saver" when nothing is left.
QString SafeTitle(const QString& title);
// A name of ASCII letters, digits and '-' for the installation's menu files, e.g.
// "tavolin-sea-saver".
QString MenuId(const QString& title);
// The name of the file menu-id + suffix.
QString MenuFileName(const QString& menuId, const QString& suffix);

// A value of a desktop entry key of type string (escapes \, newline, tab, return).
QString DesktopString(const QString& value);
// An Exec key value for program and arguments: each argument quoted when it holds a
// reserved character, '%' doubled, then escaped as a string.
QString DesktopExec(const QStringList& arguments);

struct TDesktopEntry {
    QString Type = QStringLiteral("Application");  // "Application", "Link" or "Directory"
    QString Name;
    QString Comment;
    QString Icon;
    QStringList Exec;  // program and arguments (Application)
    QString Path;      // working folder (Application)
    QString Url;       // address (Link)
};
// The text of a .desktop or .directory file.
QString DesktopEntryText(const TDesktopEntry& entry);
// The text of a merged .menu file that makes a submenu menuId of the applications menu
// with the .directory file directoryFile, holding the given desktop files.
QString MergedMenuText(const QString& menuId, const QString& directoryFile, const QStringList& desktopFiles);
