#pragma once
// Installs what an installer carries for the current user, all or nothing: the package
// entries and documents into the installation folder, an uninstall program beside them,
// the menu, desktop and XScreenSaver entries the author asked for, and the list of all of
// it. Uninstalling removes exactly what that list names.

#include "stubs/TInstallerImage.h"
#include "stubs/setup/SetupFolders.h"
#include "stubs/setup/TInstallManifest.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <set>

class TSetupInstaller {
public:
    // done and total in bytes of the entries.
    using TProgress = std::function<void(qint64 done, qint64 total)>;

    TSetupInstaller(QString installerPath, const TInstallerImage& image, TSetupFolders folders);

    const TSetupFolders& Folders() const { return m_folders; }
    QString DefaultTarget() const { return m_folders.DefaultTarget(m_image.Header.Title); }

    enum class TExisting { None, SameTitle, Other };
    // What the folder already holds: nothing of ours, an installation of this title (which a
    // new installation replaces), or another one.
    TExisting ExistingInstallation(const QString& target) const;

    // Installs into target. An installation of the same title there is replaced: the files
    // its list names go (changed ones too), files the user added stay.
    // On failure everything written so far is removed again and error says why.
    bool Install(const QString& target, const TProgress& progress, QString& error);

    // After Install: the installed screen saver program (empty when the package has none)
    // and remarks for the user (shortcuts left out and why, how to start the screen saver).
    QString InstalledProgram() const { return m_program; }
    QStringList Notes() const { return m_notes; }

    // The text of a stored document: UTF-8 when it is valid UTF-8, else Windows-1252.
    static QString DocumentText(const QByteArray& bytes);
    QByteArray ReadBlock(const TInstallerBlock& block) const;
    const TInstallerBlock* Document(const QString& role) const;

private:
    // Checks names, free space and that nothing of the names to write exists, apart from the
    // replaced paths of an earlier installation.
    bool Preflight(const QString& target, const std::set<QString>& replaced, QString& error);
    bool WriteEntries(const QString& target, const TProgress& progress, QString& error);
    bool WriteFile(const QString& path, const QByteArray& bytes, QString& error);
    bool MakeFolder(const QString& path, QString& error);
    bool WriteShortcuts(const QString& target, QString& error);
    void Register();

    QString m_installerPath;
    const TInstallerImage& m_image;
    TSetupFolders m_folders;
    TInstallManifest m_manifest;
    QString m_menuId;
    QString m_program;
    QString m_icon;
    QStringList m_notes;
};

// Removes what the list in folder names. Files changed since they were written are kept
// (and the folders holding them), and so is everything the list does not name. False with
// a reason, and nothing removed, when there is no list or it is damaged.
bool UninstallFolder(const QString& folder, const TSetupFolders& folders, QStringList& kept, QString& error);
enum class TRemoval { KeepChanged, Everything };
// Removes what manifest names. KeepChanged keeps files whose size or time differ from the
// list; Everything (taking back an installation that failed) removes them too.
void RemoveInstalled(const TInstallManifest& manifest, TRemoval removal, QStringList& kept);
