#pragma once
// Process-wide values and the small shell, file, folder and settings helpers the whole
// program uses. Nothing here shows a message; failures are reported through results.

#include <QRect>
#include <QSettings>
#include <QString>

#include <memory>

// The settings key every per-user value lives under.
inline constexpr const char* RegistryKey = "\\SOFTWARE\\Tavolin";

// Process-wide folders, fixed by InitializeFolders. Folder values carry no trailing
// separator except ProgramFolder, which ends with '/'.
extern QString ProgramFolder;
extern QString ProjectFolder;
extern QString OutputFolder;
extern QString TempFolder;
extern QString ImageFolder;
extern QString BinFolder;
extern bool RealPlayerAvailable;
extern bool MediaPlayerAvailable;

// Sets the folder values from the program file's folder and creates Project/ and Output/.
// When the program folder cannot be written (installed system-wide), Project/ and Output/
// go under the user's data folder instead.
void InitializeFolders(const QString& programFolder);

// Opens the per-user settings store at the given key (RegistryKey is the store's root).
std::unique_ptr<QSettings> OpenRegistryKey(const QString& key = QString::fromLatin1(RegistryKey));

// Opens an http or https address in the default browser. Anything else is refused and
// the result is false; a text without a scheme is refused too (callers add "http://").
bool OpenWebPage(const QString& address);
// True for http://, https:// and mailto: addresses that the desktop may open.
bool IsOpenableAddress(const QString& address, bool allowMailTo = false);
// Opens a mailto: address in the default mail program.
bool OpenMailAddress(const QString& address);

QString GetTempFolder();
// Folder where screen savers are installed (created on demand).
QString GetSystemFolder();

// True when a file or folder of that name exists, or when a name holding '*' or '?'
// matches at least one entry of its folder.
bool PathExists(const QString& name);
bool FolderExists(const QString& path);
// Creates the last level of path when it is missing; silent on failure.
void ForceFolder(const QString& path);
// True for an existing file that the user may not write or that is marked read-only (no
// write permission for anyone); a marked file is not written even by a user whose rights
// would allow it.
bool FileIsReadOnly(const QString& fileName);
// True when new files may be created in the folder: the user may write there and the
// folder is not marked read-only.
bool FolderAcceptsNewFiles(const QString& path);

// Multiply-then-divide rounded to the nearest integer, halves away from zero; -1 when
// the divisor is 0 (the platform's MulDiv rule).
int MulDiv(int number, int numerator, int denominator);

// The largest rectangle with the source's proportions inside the target, centred in it.
// Returned as (left, top, right, bottom) relative to the target's origin.
struct TFitRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TFitRect&) const = default;
    QRect toQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
};
TFitRect FitRect(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

// Leaves name unchanged when the settings store cannot be read.
void ReadThemeName(QString& name);
void WriteThemeName(const QString& name);
void WriteExeName(const QString& path);

// The extension of a file name, dot included: the text from the last dot that is not
// followed by '\\', '/' or ':'; empty when there is none.
QString ExtractFileExt(const QString& fileName);
// The file name part of a stored path: the text after the last '\\', '/' or ':'.
QString ExtractFileName(const QString& fileName);
// Joins a folder and a name with one '/'.
QString JoinPath(const QString& folder, const QString& name);

// A file name made from a title that anyone may have written: path separators, "..",
// control characters and characters file systems refuse are replaced by '_', so the
// result always names an entry inside the folder it is joined to.
QString SafeFileName(const QString& title);
