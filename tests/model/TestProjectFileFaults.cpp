// Damaged, hostile and failing project files: the reader never crashes or over-reads,
// and a failed write never loses the previous file.

#include "RawProjectWriter.h"
#include "model/TScreenSaverFile.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

// ASSERT in a void helper returns only from the helper, so a failed write does not stop the
// calling test by itself.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A file that cannot be opened reads as an empty array, so it never matches non-empty expected
// content.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Compares against a new project, copying p's ThemeName first because SetDefaults keeps the theme
// name. EffectCount and both lists must be empty.
void ExpectDefaults(const TScreenSaverFile& p)
{
    TScreenSaverFile fresh;
    fresh.ThemeName = p.ThemeName;
    EXPECT_EQ(static_cast<const TProjectFields&>(p).Title, fresh.Title);
    EXPECT_EQ(p.ImageInterval, fresh.ImageInterval);
    EXPECT_EQ(p.EffectCount, 0);
    EXPECT_EQ(p.CaptionFont, fresh.CaptionFont);
    EXPECT_EQ(p.MediaList().Count(), 0);
    EXPECT_EQ(p.MusicList().Count(), 0);
}

// A file that fails the format check is never attached, so Save has nothing to write to and the
// text is left as it was. LoadFromFile throws instead of returning false, and the error names the
// file.
TEST(ProjectFileFaults, NotAProjectIsNeitherOpenedNorOverwritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.txt");
    WriteAll(path, "plain text, not a project");
    TScreenSaverFile p;
    EXPECT_FALSE(p.Open(path, true));
    EXPECT_FALSE(p.IsAttached());
    EXPECT_EQ(p.LastReadError(), TReadError::NotAProject);
    EXPECT_FALSE(p.Save());
    EXPECT_EQ(ReadAll(path), QByteArray("plain text, not a project"));
    try {
        p.LoadFromFile(path);
        FAIL() << "no error";
    } catch (const TProjectFileError& e) {
        EXPECT_TRUE(e.Message().contains("notes.txt"));
        EXPECT_TRUE(e.Message().contains("is not a Tavolin project file"));
    }
}

// A wrong magic leaves the title and the media item in place, unlike the truncation cases, where a
// failed load resets the project.
TEST(ProjectFileFaults, WrongMagicChangesNothingInTheProject)
{
    TScreenSaverFile p;
    p.Title = "kept";
    p.MediaList().Add().Caption = "kept";
    QBuffer buffer;
    buffer.setData(QByteArray(64, 'x'));
    buffer.open(QIODevice::ReadOnly);
    EXPECT_FALSE(p.LoadFromStream(&buffer));
    EXPECT_EQ(p.Title, "kept");
    EXPECT_EQ(p.MediaList().Count(), 1);
}

// Every prefix from 4 bytes up to one byte short of the whole file must fail with Truncated or
// Corrupt and leave defaults, even though each project had a title and an item beforehand. The
// full bytes must then load, which shows the prefixes were cut from a valid file.
TEST(ProjectFileFaults, EveryTruncationFailsCleanlyToDefaults)
{
    TRawProjectWriter::Item item;
    item.fileName = "http://x";
    item.caption = "web";
    const QByteArray whole = TRawProjectWriter::Project(0x10005, {item, item}, {item});
    for (int length = 4; length < whole.size(); ++length) {
        TScreenSaverFile p;
        p.Title = "something";
        p.MediaList().Add();
        QBuffer buffer;
        buffer.setData(whole.left(length));
        buffer.open(QIODevice::ReadOnly);
        ASSERT_FALSE(p.LoadFromStream(&buffer)) << length;
        EXPECT_TRUE(p.LastReadError() == TReadError::Truncated || p.LastReadError() == TReadError::Corrupt) << length;
        ExpectDefaults(p);
    }
    TScreenSaverFile p;
    QBuffer buffer;
    buffer.setData(whole);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_TRUE(p.LoadFromStream(&buffer));
}

// Replaces the 4 bytes at offset with the complement of value.
QByteArray Patched(QByteArray bytes, int offset, qint32 value)
{
    // For example, 257 (0x101) complements to 0xFFFFFEFE and is written FE FE FF FF; -1
    // complements to 0.
    const quint32 v = ~static_cast<quint32>(value);
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char((v >> (8 * i)) & 0xFF);
    return bytes;
}

// Counts out of range are Corrupt: below zero, or 257, one more than the 256 effects SetEffects
// keeps. A string length reaching past the data is Truncated.
TEST(ProjectFileFaults, CorruptCountsAndLengthsAreErrors)
{
    QTemporaryDir dir;
    const QByteArray whole = TRawProjectWriter::Project(0x10005, {}, {});
    const int effectCount = TRawProjectWriter::effectCountOffset;
    const int mediaCount = TRawProjectWriter::mediaCountOffset;
    struct Case {
        const char* what;
        QByteArray bytes;
        TReadError error;
    };
    QByteArray hugeString = whole;
    hugeString[8] = char(0xFF);  // Title length far past the end
    hugeString[9] = char(0xFF);
    hugeString[10] = char(0xFF);
    hugeString[11] = char(0x7F);
    const Case cases[] = {
        {"effect count -1", Patched(whole, effectCount, -1), TReadError::Corrupt},
        {"effect count 257", Patched(whole, effectCount, 257), TReadError::Corrupt},
        {"media count -2", Patched(whole, mediaCount, -2), TReadError::Corrupt},
        {"media count huge", Patched(whole, mediaCount, 0x7FFFFFFF), TReadError::Corrupt},
        {"string past the end", hugeString, TReadError::Truncated},
    };
    // QFile's WriteOnly mode truncates, so reusing one path never leaves bytes from an earlier
    // case behind.
    for (const Case& c : cases) {
        const QString path = dir.filePath("c.ssp");
        WriteAll(path, c.bytes);
        TScreenSaverFile p;
        EXPECT_FALSE(p.Open(path, true)) << c.what;
        EXPECT_FALSE(p.IsAttached()) << c.what;
        EXPECT_EQ(p.LastReadError(), c.error) << c.what;
        ExpectDefaults(p);
        EXPECT_THROW(p.LoadFromFile(path), TProjectFileError) << c.what;
    }
}

// A write that fails part-way (the file-size limit stands in for a full disk) leaves
// the previous file exactly as it was and reports the failure.
TEST(ProjectFileFaults, FailedSaveKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.ssp");
    TScreenSaverFile p;
    p.Title = "first";
    ASSERT_TRUE(p.SaveAs(path));
    const QByteArray before = ReadAll(path);

    p.Note = QString(200000, 'x');
    // With SIGXFSZ ignored, going over the file-size limit makes the write fail instead of ending
    // the process. The 64 KiB limit is below the 200000-character note, so no save can finish.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = p.Save();
    const bool savedAs = p.SaveAs(path);
    // The limit and the signal are restored before the checks, so reading back and test output are
    // not limited.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_FALSE(saved);
    EXPECT_FALSE(savedAs);
    EXPECT_EQ(ReadAll(path), before);
    TScreenSaverFile q;
    q.LoadFromFile(path);
    EXPECT_EQ(q.Title, "first");
    QDir d(dir.path());
    // Exactly one file must remain: a failed save leaves no partial file beside the project.
    EXPECT_EQ(d.entryList(QDir::Files).size(), 1) << d.entryList(QDir::Files).join(",").toStdString();
}

TEST(ProjectFileFaults, SaveIntoAMissingFolderFails)
{
    QTemporaryDir dir;
    TScreenSaverFile p;
    EXPECT_FALSE(p.SaveAs(dir.filePath("no/such/folder/a.ssp")));
    EXPECT_FALSE(p.IsAttached());
    // CreateNew on a folder's path fails.
    EXPECT_FALSE(p.CreateNew(dir.path()));  // a folder is not a file
}

}  // namespace
