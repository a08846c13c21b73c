// Project files and folders that may not be written: a read-only file is opened for
// reading only, a file in a folder that takes no new files is rewritten in place, and a
// saved project stays attached to its file.

#include "model/TScreenSaverFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

constexpr QFileDevice::Permissions ReadOnlyFile =
    QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
constexpr QFileDevice::Permissions ReadOnlyFolder =
    ReadOnlyFile | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString TitleIn(const QString& path)
{
    TScreenSaverFile project;
    project.LoadFromFile(path);
    return project.Title;
}

ino_t Inode(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

QString WriteProject(const QString& path, const QString& title)
{
    TScreenSaverFile project;
    project.Title = title;
    EXPECT_TRUE(project.SaveAs(path));
    return path;
}

// A folder marked read-only for as long as the object lives.
class TLockedFolder {
public:
    explicit TLockedFolder(QString path)
        : m_path(std::move(path))
    {
        QFile::setPermissions(m_path, ReadOnlyFolder);
    }
    ~TLockedFolder() { QFile::setPermissions(m_path, ReadOnlyFolder | QFileDevice::WriteOwner); }

private:
    QString m_path;
};

struct ReadOnlyCase {
    const char* Name;
    bool MarkedBeforeOpening;
};

TEST(ProjectFileAccess, ReadOnlyFileOpensForReadingAndIsNeverWritten)
{
    const ReadOnlyCase cases[] = {{"read-only when opened", true}, {"marked read-only after opening", false}};
    for (const ReadOnlyCase& c : cases) {
        QTemporaryDir dir;
        const QString path = WriteProject(dir.filePath("fixed.ssp"), "Kept");
        const QByteArray before = ReadAll(path);
        if (c.MarkedBeforeOpening)
            QFile::setPermissions(path, ReadOnlyFile);
        TScreenSaverFile p;
        ASSERT_TRUE(p.Open(path, true)) << c.Name;
        if (!c.MarkedBeforeOpening)
            QFile::setPermissions(path, ReadOnlyFile);
        EXPECT_EQ(p.Title, "Kept") << c.Name;
        EXPECT_EQ(p.ProjectFileName, path) << c.Name;

        p.Title = "Changed";
        EXPECT_FALSE(p.Save()) << c.Name;
        EXPECT_TRUE(p.IsAttached()) << c.Name;
        EXPECT_TRUE(p.IsReadOnly()) << c.Name;
        EXPECT_FALSE(p.SaveAs(path)) << c.Name;  // not under its own name either
        EXPECT_EQ(ReadAll(path), before) << c.Name;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"fixed.ssp"})) << c.Name;

        const QString copy = dir.filePath("copy.ssp");
        ASSERT_TRUE(p.SaveAs(copy)) << c.Name;
        EXPECT_FALSE(p.IsReadOnly()) << c.Name;
        EXPECT_EQ(TitleIn(copy), "Changed") << c.Name;
        EXPECT_EQ(TitleIn(path), "Kept") << c.Name;
    }
}

// The folder refuses new files, so the project cannot be written beside the file and
// moved over it; the file itself is writable and is rewritten where it is.
TEST(ProjectFileAccess, SaveInAFolderThatTakesNoNewFilesRewritesTheFileInPlace)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("locked");
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    const QString path = WriteProject(folder + "/p.ssp", "Before");
    TScreenSaverFile p;
    ASSERT_TRUE(p.Open(path, true));
    const ino_t inode = Inode(path);
    TLockedFolder lock(folder);

    p.Title = "After";
    p.Note = QString(200, 'n');
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(TitleIn(path), "After");
    EXPECT_EQ(Inode(path), inode);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"p.ssp"}));

    // A shorter project leaves nothing of the longer one behind.
    p.Note.clear();
    ASSERT_TRUE(p.Save());
    QBuffer expected;
    expected.open(QIODevice::WriteOnly);
    ASSERT_TRUE(p.SaveToStream(&expected));
    EXPECT_EQ(ReadAll(path), expected.data());

    // Save As onto the existing file works the same way; a new file cannot be made there.
    TScreenSaverFile other;
    other.Title = "Other";
    EXPECT_TRUE(other.SaveAs(path));
    EXPECT_EQ(TitleIn(path), "Other");
    EXPECT_FALSE(other.SaveAs(folder + "/new.ssp"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"p.ssp"}));
}

// A rewrite in place that fails part-way (the file-size limit stands in for a full disk)
// is reported and puts the previous project back.
TEST(ProjectFileAccess, FailedRewriteInPlaceKeepsThePreviousProject)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("locked");
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    const QString path = WriteProject(folder + "/p.ssp", "First");
    const QByteArray before = ReadAll(path);
    TScreenSaverFile p;
    ASSERT_TRUE(p.Open(path, true));
    TLockedFolder lock(folder);

    p.Title = "Second";
    p.Note = QString(200000, 'x');
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = p.Save();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(TitleIn(path), "First");
    EXPECT_TRUE(p.IsAttached());
}

// Opens like any project, but while Refuse is set none of its files can be opened.
class TUnopenableProject : public TScreenSaverFile {
public:
    bool Refuse = false;

protected:
    bool OpenHandle(QFile& file, QIODevice::OpenMode mode) override
    {
        return !Refuse && TScreenSaverFile::OpenHandle(file, mode);
    }
};

TEST(ProjectFileAccess, ProjectStaysAttachedWhenTheSavedFileCannotBeOpenedAgain)
{
    QTemporaryDir dir;
    const QString path = WriteProject(dir.filePath("p.ssp"), "Before");
    TUnopenableProject p;
    ASSERT_TRUE(p.Open(path, true));
    p.Refuse = true;
    p.Title = "Saved";
    ASSERT_TRUE(p.Save());
    EXPECT_TRUE(p.IsAttached());
    EXPECT_FALSE(p.IsReadOnly());
    EXPECT_EQ(p.ProjectFileName, path);
    EXPECT_EQ(TitleIn(path), "Saved");

    p.Title = "Again";
    EXPECT_TRUE(p.Save());
    EXPECT_EQ(TitleIn(path), "Again");
}

}  // namespace
