// tavolin-cli media add / remove / list driven as a user would, through the program itself.

#include "model/TScreenSaverFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TResult {
    int Code = -1;
    QByteArray Out, Err;
};

TResult Cli(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Leak checking is off so that leak reports at exit cannot change the exit code or add to
    // standard error.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TAVOLIN_CLI), args);
    p.waitForFinished(120000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

QString Fixture(const QString& name)
{
    return QStringLiteral(TAVOLIN_FIXTURES "/media/") + name;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, which never equals a saved project's
    // bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class CliMedia : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts from a saved project titled Sea, so later checks can tell that commands
        // changed only the lists.
        TScreenSaverFile project;
        project.Title = QStringLiteral("Sea");
        ASSERT_TRUE(project.SaveAs(Project()));
        project.Close();
    }
    QString Project() const { return m_dir.filePath(QStringLiteral("sea.ssp")); }
    QString Copy(const QString& fixture, const QString& name) const
    {
        const QString path = m_dir.filePath(name);
        // Parent folders are made first, so names such as shots/c-clip.wmv work.
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(QFile::copy(Fixture(fixture), path)) << path.toStdString();
        return path;
    }
    QString Write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QJsonObject List() const
    {
        // media list prints both lists as one JSON object, with the keys MediaList and MusicList.
        const TResult r = Cli({"media", "list", Project()});
        EXPECT_EQ(r.Code, 0) << r.Err.constData();
        return QJsonDocument::fromJson(r.Out).object();
    }
    static QStringList Names(const QJsonArray& items)
    {
        QStringList names;
        for (const QJsonValue& item : items)
            names << QFileInfo(item.toObject().value("FileName").toString()).fileName();
        return names;
    }

    QTemporaryDir m_dir;
};

TEST_F(CliMedia, AddsFilesAndFoldersInOrderToTheRightList)
{
    // A folder gives the files it holds that the list takes, in name order.
    Copy("movie.wmv", "shots/c-clip.wmv");
    Copy("photo.jpg", "shots/a-photo.jpg");
    Copy("song.mp3", "shots/b-song.mp3");
    // d-skipped.png goes into neither list, and b-song.mp3 is taken only when the folder is added
    // again with --music.
    Copy("photo.png", "shots/d-skipped.png");
    const QString movie = Copy("movie.rm", "my clip.final.rm");
    TResult r = Cli({"media", "add", Project(), movie, m_dir.filePath("shots")});
    ASSERT_EQ(r.Code, 0) << r.Err.constData();
    // Folder files that the list does not take are passed over silently, unlike files named
    // directly, which the next test shows.
    EXPECT_TRUE(r.Err.isEmpty()) << r.Err.constData();
    // Three entries: the .rm file, plus a-photo.jpg and c-clip.wmv from the folder.
    EXPECT_EQ(r.Out.count("added "), 3);

    r = Cli({"media", "add", "--music", Project(), m_dir.filePath("shots"), Copy("song.mid", "tune.mid")});
    ASSERT_EQ(r.Code, 0) << r.Err.constData();

    const QJsonObject lists = List();
    const QJsonArray media = lists.value("MediaList").toArray();
    EXPECT_EQ(Names(media), QStringList({"my clip.final.rm", "a-photo.jpg", "c-clip.wmv"}));
    EXPECT_EQ(Names(lists.value("MusicList").toArray()), QStringList({"b-song.mp3", "tune.mid"}));
    const QJsonObject first = media.at(0).toObject();
    // The caption is the file name cut at its first dot, so "my clip.final.rm" gives "my clip",
    // while FileExt is only the last suffix, ".rm".
    EXPECT_EQ(first.value("Caption").toString(), "my clip");
    // The stored name is the absolute path, not the path as it was typed.
    EXPECT_EQ(first.value("FileName").toString(), QFileInfo(movie).absoluteFilePath());
    EXPECT_EQ(first.value("FileExt").toString(), ".rm");
    EXPECT_EQ(first.value("Kind").toInt(), 4);
    EXPECT_EQ(first.value("Offset").toInt(), -1);
    EXPECT_EQ(first.value("Size").toInt(), QFileInfo(movie).size());
    // Width, height and length are the values the program reads from the movie fixture.
    EXPECT_EQ(first.value("Width").toInt(), 64);
    EXPECT_EQ(first.value("Height").toInt(), 48);
    EXPECT_EQ(first.value("Length").toInt(), 2);

    // The rest of the project is untouched.
    TScreenSaverFile project;
    // Loading the saved project back shows that adding media kept its other fields.
    project.LoadFromFile(Project());
    EXPECT_EQ(project.Title, QStringLiteral("Sea"));
}

TEST_F(CliMedia, FilesLeftOutAreNamedAndTheOthersStillAdded)
{
    const QString good = Copy("photo.jpg", "good.jpg");
    const QString bad = Write("bad.avi", "not a movie");
    const QString music = Copy("song.mp3", "song.mp3");
    // A bad .avi and an .mp3 named directly for the media list are both refused and named on
    // standard error. The good photo is still added, but the exit code is 1.
    const TResult r = Cli({"media", "add", Project(), good, bad, music});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Err.contains("left out " + bad.toLocal8Bit())) << r.Err.constData();
    EXPECT_TRUE(r.Err.contains("left out " + music.toLocal8Bit())) << r.Err.constData();
    EXPECT_EQ(Names(List().value("MediaList").toArray()), QStringList({"good.jpg"}));
}

TEST_F(CliMedia, BadArgumentsChangeNothing)
{
    // These are the project's bytes before any case runs; every failing case must leave them
    // unchanged.
    const QByteArray before = ReadAll(Project());
    const QString photo = Copy("photo.jpg", "photo.jpg");
    const QString notProject = Write("text.ssp", "not a project");
    struct TCase {
        const char* Name;
        QStringList Args;
        const char* Error;
    };
    const TCase cases[] = {
        {"MissingFile", {"media", "add", Project(), photo, m_dir.filePath("gone.jpg")}, "no such file or folder"},
        {"MissingProject", {"media", "add", m_dir.filePath("none.ssp"), photo}, "no such project file"},
        {"NotAProject", {"media", "add", notProject, photo}, "not a readable project file"},
        {"IndexOutOfRange", {"media", "remove", Project(), "0"}, "no such item"},
        {"IndexNotANumber", {"media", "remove", Project(), "first"}, "no such item"},
        {"NoFiles", {"media", "add", Project()}, "usage"},
        {"UnknownVerb", {"media", "shuffle", Project()}, "usage"},
    };
    for (const TCase& c : cases) {
        const TResult r = Cli(c.Args);
        EXPECT_NE(r.Code, 0) << c.Name;
        EXPECT_TRUE(r.Err.contains(c.Error)) << c.Name << ": " << r.Err.constData();
        EXPECT_EQ(ReadAll(Project()), before) << c.Name;
    }
    // A file that is not a project must not be rewritten either.
    EXPECT_EQ(ReadAll(notProject), QByteArray("not a project"));
}

TEST_F(CliMedia, RemovesByIndex)
{
    QStringList files;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        files << Copy("photo.jpg", QLatin1String(name));
    ASSERT_EQ(Cli(QStringList({"media", "add", Project()}) + files).Code, 0);
    ASSERT_EQ(Cli({"media", "add", "--music", Project(), Copy("song.wav", "s.wav")}).Code, 0);

    // Indices are positions before any removal, and a repeated index counts once: removing 3 and 1
    // from a, b, c, d leaves a, c. Removing one index at a time would have run out of range at the
    // second 3.
    TResult r = Cli({"media", "remove", Project(), "3", "1", "3"});
    ASSERT_EQ(r.Code, 0) << r.Err.constData();
    EXPECT_EQ(Names(List().value("MediaList").toArray()), QStringList({"a.jpg", "c.jpg"}));
    // An index past the music list's end is refused even when the media list is longer.
    r = Cli({"media", "remove", "--music", Project(), "1"});
    EXPECT_EQ(r.Code, 1);
    // The music list holds only s.wav, so index 0 empties it and the media list keeps its two
    // items.
    r = Cli({"media", "remove", "--music", Project(), "0"});
    ASSERT_EQ(r.Code, 0) << r.Err.constData();
    const QJsonObject lists = List();
    EXPECT_TRUE(lists.value("MusicList").toArray().isEmpty());
    EXPECT_EQ(lists.value("MediaList").toArray().size(), 2);
}

}  // namespace
