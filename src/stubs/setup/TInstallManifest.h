#pragma once
// The list of everything an installation created: folders, files, links and the line it
// added to ~/.xscreensaver. It lies in the installation folder; the uninstaller removes
// exactly what it names and nothing else.

#include "stubs/setup/SetupFolders.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

struct TManifestRecord {
    enum class TKind { Folder, File, Link, XScreenSaver, XScreenSaverMade };
    TKind Kind = TKind::File;
    QString Path;
    qint64 Size = 0;        // File: size when written
    qint64 ModifiedMs = 0;  // File: modification time when written (ms since the epoch)
    QString Value;          // Link: its target; XScreenSaver: the command; ...Made: hash
    bool operator==(const TManifestRecord&) const = default;
};

class TInstallManifest {
public:
    static QString FileName() { return QStringLiteral("uninstall.manifest"); }

    QString Title;
    std::vector<TManifestRecord> Records;

    QByteArray Encode() const;
    // nullopt with a reason for text that is not a manifest.
    static std::optional<TInstallManifest> Decode(const QByteArray& text, QString& error);

    // True when every record names a place this installation may have written: inside
    // folder, a folder above it, or the user's menu, desktop and screen saver folders
    // (and ~/.xscreensaver for its line). False with the first offending path otherwise.
    bool Validate(const QString& folder, const TSetupFolders& folders, QString& error) const;

    // Records a created file with its present size and time.
    void AddFile(const QString& path);
    void Add(TManifestRecord::TKind kind, const QString& path, const QString& value = QString());
};
