/*
 * Checks the UnitGlobe helpers for paths, folders, permission marks, integer scaling, fitting a
 * picture into an area, settings-stored names, address filtering and file-name handling. Tests
 * that touch the file system work in a fresh QTemporaryDir, and tests that read or write settings
 * open a TTempSettings first, so the folder and stored values they use belong to that test. Most
 * tests run a table of cases through one function and print the inputs when a case fails.
 */
#include "TestSupport.h"
#include "system/UnitGlobe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Opening for writing creates an empty file; a failed open ends only this helper, not the calling
// test.
void Touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(UnitGlobe, PathExistsForFilesFoldersAndPatterns)
{
    QTemporaryDir dir;
    Touch(dir.filePath("a.ssp"));
    EXPECT_TRUE(PathExists(dir.filePath("a.ssp")));
    EXPECT_TRUE(PathExists(dir.path()));
    // Wildcards count as existing when at least one file matches; a pattern inside a missing
    // folder does not.
    EXPECT_TRUE(PathExists(dir.filePath("*.ssp")));
    EXPECT_TRUE(PathExists(dir.filePath("?.ssp")));
    EXPECT_FALSE(PathExists(dir.filePath("*.dfp")));
    EXPECT_FALSE(PathExists(dir.filePath("b.ssp")));
    EXPECT_FALSE(PathExists(QString()));
    EXPECT_FALSE(PathExists(dir.filePath("missing/*.ssp")));
}

TEST(UnitGlobe, FolderExistsAndForceFolder)
{
    QTemporaryDir dir;
    Touch(dir.filePath("file"));
    EXPECT_TRUE(FolderExists(dir.path()));
    EXPECT_FALSE(FolderExists(dir.filePath("file")));
    EXPECT_FALSE(FolderExists(dir.filePath("none")));

    const QString made = dir.filePath("made");
    ForceFolder(made);
    EXPECT_TRUE(FolderExists(made));
    ForceFolder(made);  // existing: nothing happens
    EXPECT_TRUE(FolderExists(made));
    // Only the last level is created.
    ForceFolder(dir.filePath("x/y"));
    EXPECT_FALSE(FolderExists(dir.filePath("x/y")));
}

// FileReadOnly and FolderTakesFiles are the expected results of FileIsReadOnly and
// FolderAcceptsNewFiles for the path after Permissions is applied.
struct WriteMarkCase {
    const char* Name;
    const char* Path;  // inside the temporary folder
    QFileDevice::Permissions Permissions;
    bool FileReadOnly;
    bool FolderTakesFiles;
};

// The read-only marks count for every user, whatever rights the user has beyond them.
TEST(UnitGlobe, ReadOnlyMarksOfFilesAndFolders)
{
    using P = QFileDevice;
    const P::Permissions readable = P::ReadOwner | P::ReadGroup | P::ReadOther;
    const P::Permissions folder = readable | P::ExeOwner | P::ExeGroup | P::ExeOther;
    // A folder is never reported as a read-only file, and a folder without its owner write bit
    // takes no new files; a missing path gives false for both.
    const WriteMarkCase cases[] = {
        {"writable file", "file", readable | P::WriteOwner, false, false},
        {"read-only file", "file", readable, true, false},
        {"writable folder", "folder", folder | P::WriteOwner, false, true},
        {"read-only folder", "folder", folder, false, false},
        {"missing", "none", readable, false, false},
    };
    for (const WriteMarkCase& c : cases) {
        QTemporaryDir dir;
        Touch(dir.filePath("file"));
        ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
        const QString path = dir.filePath(QString::fromLatin1(c.Path));
        QFile::setPermissions(path, c.Permissions);
        EXPECT_EQ(FileIsReadOnly(path), c.FileReadOnly) << c.Name;
        EXPECT_EQ(FolderAcceptsNewFiles(path), c.FolderTakesFiles) << c.Name;
        QFile::setPermissions(dir.filePath("folder"), folder | P::WriteOwner);
    }
}

TEST(UnitGlobe, TempFolderHasNoTrailingSeparator)
{
    const QString temp = GetTempFolder();
    ASSERT_FALSE(temp.isEmpty());
    // A lone "/" is allowed; any longer path must not end in a separator.
    EXPECT_FALSE(temp.size() > 1 && temp.endsWith('/'));
    EXPECT_TRUE(FolderExists(temp));
}

TEST(UnitGlobe, SystemFolderIsCreatedUnderUserData)
{
    TTempSettings settings;
    const QString folder = GetSystemFolder();
    EXPECT_TRUE(folder.startsWith(settings.Path()));
    EXPECT_TRUE(FolderExists(folder));
}

TEST(UnitGlobe, MulDivRoundsHalvesAwayFromZero)
{
    struct Case {
        int n, num, den, expected;
    };
    const Case cases[] = {
        {50, 200, 100, 100}, {1, 1, 2, 1},   {-1, 1, 2, -1}, {3, 1, 2, 2},       {5, 2, 3, 3},
        {4, 1, 3, 1},        {-5, 2, 3, -3}, {7, 1, 0, -1},  {30, 153, 40, 115}, {153, 113, 115, 150},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.n, c.num, c.den), c.expected) << c.n << "*" << c.num << "/" << c.den;
}

// The source is scaled to fit the target, keeping its proportions, and centred; the result holds
// left, top, right, bottom: 100x50 in 200x200 scales to 200x100, so top = 50 and bottom = 150.
TEST(UnitGlobe, FitRectCases)
{
    struct Case {
        int sw, sh, tw, th;
        TFitRect expected;
    };
    const Case cases[] = {
        {100, 50, 200, 200, {0, 50, 200, 150}},
        {100, 400, 200, 200, {75, 0, 125, 200}},
        {200, 200, 200, 200, {0, 0, 200, 200}},
        {40, 30, 153, 113, {1, 0, 151, 113}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitRect(c.sw, c.sh, c.tw, c.th), c.expected) << c.sw << "x" << c.sh << " in " << c.tw << "x" << c.th;
}

TEST(UnitGlobe, ThemeAndExeNamesLiveInTheSettingsStore)
{
    TTempSettings settings;
    QString name = QStringLiteral("unchanged");
    ReadThemeName(name);
    EXPECT_EQ(name, QString());  // missing value gives the empty string
    WriteThemeName(QStringLiteral("Luna"));
    ReadThemeName(name);
    EXPECT_EQ(name, QStringLiteral("Luna"));
    WriteExeName(QStringLiteral("/opt/tavolin/tavolin"));
    // WriteExeName stores the name under the ExeName value of the key OpenRegistryKey opens.
    EXPECT_EQ(OpenRegistryKey()->value("ExeName").toString(), QStringLiteral("/opt/tavolin/tavolin"));
}

// Only http and https addresses with a host pass, whatever their case; the second argument also
// admits mailto, and the Open functions refuse what the check refuses.
TEST(UnitGlobe, OnlyWebAddressesAreOpened)
{
    struct Case {
        const char* address;
        bool web;
        bool mail;
    };
    const Case cases[] = {
        {"http://example.com", true, true},
        {"https://example.com/a?b=c", true, true},
        {"HTTPS://EXAMPLE.COM", true, true},
        {"mailto:someone@example.com", false, true},
        {"file:///etc/passwd", false, false},
        {"javascript:alert(1)", false, false},
        {"example.com", false, false},
        {"/usr/bin/xterm", false, false},
        {"http://", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsOpenableAddress(c.address), c.web) << c.address;
        EXPECT_EQ(IsOpenableAddress(c.address, true), c.mail) << c.address;
    }
    EXPECT_FALSE(OpenWebPage(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(OpenMailAddress(QStringLiteral("http://example.com")));
}

TEST(UnitGlobe, FileNameParts)
{
    // The extension is taken only from the last name part, with its dot and case kept; both
    // separators and a drive prefix end the folder part.
    EXPECT_EQ(ExtractFileExt("C:\\a\\B.JPG"), ".JPG");
    EXPECT_EQ(ExtractFileExt("a.b.jpg"), ".jpg");
    EXPECT_EQ(ExtractFileExt("C:\\a.dir\\file"), "");
    EXPECT_EQ(ExtractFileExt("/a.dir/file"), "");
    EXPECT_EQ(ExtractFileExt("c:x"), "");
    EXPECT_EQ(ExtractFileExt("noext"), "");
    EXPECT_EQ(ExtractFileName("C:\\P\\a.ssp"), "a.ssp");
    EXPECT_EQ(ExtractFileName("/home/u/b.ssp"), "b.ssp");
    EXPECT_EQ(ExtractFileName("c:x.ssp"), "x.ssp");
    EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
}

TEST(UnitGlobe, SafeFileNameKeepsNamesInsideTheirFolder)
{
    // Each result must be non-empty, free of separators, not a dot name, and stay in the same
    // folder once ".scr" is added; ordinary and non-ASCII titles come back unchanged.
    const char* hostile[] = {"../../evil", "a/b", "..\\x", "con:x", "..", ".", "", "a\nb", "x*?<>|\"y"};
    QTemporaryDir dir;
    for (const char* title : hostile) {
        const QString name = SafeFileName(QString::fromUtf8(title));
        EXPECT_FALSE(name.isEmpty()) << title;
        EXPECT_FALSE(name.contains('/')) << title;
        EXPECT_FALSE(name.contains('\\')) << title;
        EXPECT_NE(name, "..");
        EXPECT_NE(name, ".");
        const QString path = QDir(dir.path()).absoluteFilePath(name + ".scr");
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(dir.path()).absolutePath()) << title;
    }
    EXPECT_EQ(SafeFileName("My Saver"), "My Saver");
    EXPECT_EQ(SafeFileName("Ünïcode Title"), "Ünïcode Title");
}

// ProgramFolder keeps a trailing slash while the other folders do not; only Project and Output are
// created, Bin is not.
TEST(UnitGlobe, InitializeFoldersCreatesProjectAndOutput)
{
    TTempSettings settings;
    QTemporaryDir app;
    InitializeFolders(app.path());
    EXPECT_EQ(ProgramFolder, app.path() + "/");
    EXPECT_EQ(ProjectFolder, app.path() + "/Project");
    EXPECT_EQ(OutputFolder, app.path() + "/Output");
    EXPECT_EQ(BinFolder, app.path() + "/Bin");
    EXPECT_EQ(ImageFolder, app.path() + "/Image");
    EXPECT_TRUE(FolderExists(ProjectFolder));
    EXPECT_TRUE(FolderExists(OutputFolder));
    EXPECT_FALSE(FolderExists(BinFolder));
    EXPECT_EQ(TempFolder, GetTempFolder());
}

}  // namespace
