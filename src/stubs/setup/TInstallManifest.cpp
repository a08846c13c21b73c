/*
 * Turns an installation's record list into line-based text and back, and checks a read list before
 * anything it names is removed. Encode writes a magic line, a title line and one tab-separated
 * line per record; Decode accepts only that shape and stops at the first line it cannot read.
 * Validate limits each path, by its kind, to the installation folder, the user's shortcut folders
 * or the XScreenSaver file.
 */
#include "stubs/setup/TInstallManifest.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

const char* const Magic = "tavolin-install-manifest 1";

const struct {
    TManifestRecord::TKind Kind;
    const char* Name;
} KindNames[] = {
    {TManifestRecord::TKind::Folder, "folder"},
    {TManifestRecord::TKind::File, "file"},
    {TManifestRecord::TKind::Link, "link"},
    {TManifestRecord::TKind::XScreenSaver, "xscreensaver"},
    {TManifestRecord::TKind::XScreenSaverMade, "xscreensaver-made"},
};

bool HasControl(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// The appended '/' keeps sibling names apart: "/a/bc" is not inside "/a/b", and a folder is not
// inside itself.
bool Inside(const QString& path, const QString& folder)
{
    return path.startsWith(folder + u'/');
}

// Demands exactly the form cleanPath gives, so paths holding "..", "." or doubled slashes are
// refused rather than normalized.
bool IsCleanAbsolute(const QString& path)
{
    return QDir::isAbsolutePath(path) && QDir::cleanPath(path) == path && !HasControl(path);
}

}  // namespace

QByteArray TInstallManifest::Encode() const
{
    QString text = QString::fromLatin1(Magic) + u'\n';
    // Control characters in the title become blanks, so a newline or tab cannot split the line or
    // add a field.
    QString title = Title;
    for (QChar& c : title)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    text += QStringLiteral("title\t%1\n").arg(title);
    for (const TManifestRecord& r : Records) {
        for (const auto& k : KindNames) {
            if (k.Kind != r.Kind)
                continue;
            text += QString::fromLatin1(k.Name) + u'\t' + r.Path;
            // A File line carries size and time, a Folder line only its path, and every other kind
            // its Value as the third field.
            if (r.Kind == TManifestRecord::TKind::File)
                text += QStringLiteral("\t%1\t%2").arg(r.Size).arg(r.ModifiedMs);
            else if (r.Kind != TManifestRecord::TKind::Folder)
                text += u'\t' + r.Value;
            text += u'\n';
        }
    }
    return text.toUtf8();
}

std::optional<TInstallManifest> TInstallManifest::Decode(const QByteArray& text, QString& error)
{
    // Blank lines are skipped, so a trailing newline does no harm; a title line may appear
    // anywhere after the magic line, and the last one wins.
    const QStringList lines = QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty() || lines.first() != QLatin1String(Magic)) {
        error = QStringLiteral("it is not an installation list");
        return std::nullopt;
    }
    TInstallManifest manifest;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(u'\t');
        auto bad = [&] {
            error = QStringLiteral("line %1 cannot be read").arg(i + 1);
            return std::nullopt;
        };
        if (fields.first() == QLatin1String("title") && fields.size() == 2) {
            manifest.Title = fields[1];
            continue;
        }
        TManifestRecord record;
        bool known = false;
        for (const auto& k : KindNames) {
            if (fields.first() == QLatin1String(k.Name)) {
                record.Kind = k.Kind;
                known = true;
            }
        }
        // An unknown first word, or a line with a single field, fails the whole list.
        if (!known || fields.size() < 2)
            return bad();
        record.Path = fields[1];
        switch (record.Kind) {
        case TManifestRecord::TKind::Folder:
            if (fields.size() != 2)
                return bad();
            break;
        case TManifestRecord::TKind::File: {
            bool sizeOk = false, timeOk = false;
            if (fields.size() != 4)
                return bad();
            record.Size = fields[2].toLongLong(&sizeOk);
            record.ModifiedMs = fields[3].toLongLong(&timeOk);
            if (!sizeOk || !timeOk)
                return bad();
            break;
        }
        default:
            if (fields.size() != 3)
                return bad();
            record.Value = fields[2];
        }
        manifest.Records.push_back(record);
    }
    return manifest;
}

// Example: for the folder /home/u/.local/share/S, a Folder record /home/u/.local/share lies above
// it and passes, while /home/u/other is neither near it nor on the way to a shortcut folder, so it
// fails.
bool TInstallManifest::Validate(const QString& folder, const TSetupFolders& folders, QString& error) const
{
    const QStringList shortcutFolders = folders.ShortcutFolders();
    for (const TManifestRecord& r : Records) {
        bool allowed = IsCleanAbsolute(r.Path);
        if (allowed) {
            switch (r.Kind) {
            case TManifestRecord::TKind::Folder: {
                // Its own folder, one inside or above it, or one on the way to the shortcut
                // folders within the user's own folders; removed later only when empty.
                bool near = r.Path == folder || Inside(r.Path, folder) || Inside(folder, r.Path);
                // own limits the shortcut rule to folders inside the home, data or config folders,
                // so a folder above a shortcut folder but outside those passes only when it is
                // also near the installation folder.
                const bool own = Inside(r.Path, folders.Home) || r.Path == folders.DataHome ||
                    Inside(r.Path, folders.DataHome) || r.Path == folders.ConfigHome ||
                    Inside(r.Path, folders.ConfigHome);
                for (const QString& shortcuts : shortcutFolders)
                    near = near || (own && (r.Path == shortcuts || Inside(shortcuts, r.Path)));
                allowed = near && r.Path != QLatin1String("/");
                break;
            }
            case TManifestRecord::TKind::File:
            case TManifestRecord::TKind::Link: {
                bool near = Inside(r.Path, folder);
                for (const QString& shortcuts : shortcutFolders)
                    near = near || QFileInfo(r.Path).path() == shortcuts;
                allowed = near;
                break;
            }
            case TManifestRecord::TKind::XScreenSaver:
            case TManifestRecord::TKind::XScreenSaverMade:
                // Both XScreenSaver kinds must name exactly the user's XScreenSaver file.
                allowed = r.Path == folders.XScreenSaverFile;
                break;
            }
        }
        if (!allowed) {
            error = QStringLiteral("it names \"%1\", which this installation cannot have made").arg(r.Path);
            return false;
        }
    }
    return true;
}

// Size and time are read at the call, so callers record a file again once it is finished to keep
// its final state.
void TInstallManifest::AddFile(const QString& path)
{
    const QFileInfo info(path);
    TManifestRecord record;
    record.Kind = TManifestRecord::TKind::File;
    record.Path = path;
    record.Size = info.size();
    record.ModifiedMs = info.lastModified().toMSecsSinceEpoch();
    Records.push_back(record);
}

void TInstallManifest::Add(TManifestRecord::TKind kind, const QString& path, const QString& value)
{
    TManifestRecord record;
    record.Kind = kind;
    record.Path = path;
    record.Value = value;
    Records.push_back(record);
}
