#pragma once
// Reads the part the builder appends to the installer stub: the installation header, the
// documents, the package entries and the trailer. Positions are checked against the file
// before anything is trusted; names are checked before anything is written.

#include "model/OutputFormat.h"

#include <QString>
#include <QtGlobal>

#include <vector>

// One stored file: its name as written and where its bytes lie in the installer.
struct TInstallerBlock {
    QString Role;  // "license", "before", "after", "icon", "background" or "entry"
    QString Name;
    qint64 Offset = 0;
    qint64 Size = 0;
};

struct TInstallerImage {
    qint64 FileSize = 0;
    qint64 Start = 0;  // position of the header: the stub's size
    // The header. LicenseFile, BeforeFile, AfterFile, IconFile and BackgroundPicture hold
    // the stored names (file name parts), not paths.
    TInstallData Header;
    std::vector<TInstallerBlock> Documents;
    std::vector<TInstallerBlock> Entries;
};

// Reads the installer at path. False with a one-line reason for anything inconsistent
// (no trailer, a position or length outside the file, missing end marker, bytes left over).
bool ReadInstallerImage(const QString& path, TInstallerImage& image, QString& error);

// True for a name that can only name an entry directly inside a folder: not empty, no
// '/', '\\' or ':' (drive), not "." or "..", no control character.
bool IsSafeStoredName(const QString& name);

// Writes every document and entry of image into folder under its stored name. Every name
// is checked first; when one is refused nothing is written. Existing files of the same
// name are replaced (a link in their place is removed, never followed).
bool ExtractInstallerImage(const QString& path, const TInstallerImage& image, const QString& folder, QString& error);
