/*
 * Checks how a project is kept in memory and laid out on disk. Most tests build raw project files
 * with TRawProjectWriter, sometimes patching single fields, and then check what LoadFromFile or
 * Open gives back. Others save a project and check the bytes, or read it back and compare. The
 * last test follows one project through CreateNew, Save, Close and Open, with its attached file as
 * the state carried between the calls.
 */
#include "RawProjectWriter.h"
#include "model/TScreenSaverFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT in a void helper returns only from this helper, so a failed write ends the helper but the
// calling test goes on and fails later on the missing bytes.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

TEST(TScreenSaverFile, NewProjectHasTheDefaults)
{
    TScreenSaverFile p;
    EXPECT_EQ(p.ImageInterval, 15);
    EXPECT_EQ(p.MusicInterval, 5);
    EXPECT_EQ(p.EffectDelay, 40);
    EXPECT_EQ(p.BackgroundFillType, 1);
    EXPECT_EQ(p.BackgroundBeginColor, 0xFFFFFF);
    EXPECT_EQ(p.BannerOffset, -1);
    EXPECT_EQ(p.StaticOffset, -1);
    EXPECT_EQ(p.BackgroundImageOffset, 0);
    EXPECT_EQ(p.Version, 0x10005u);
    EXPECT_EQ(p.Magic, 0xFFEEFFEEu);
    EXPECT_EQ(p.CaptionFont.Name, "MS Sans Serif");
    EXPECT_EQ(p.CaptionFont.Size, 8);
    // Color is a signed 32-bit value with its top bit set, so it is compared as unsigned to match
    // the unsigned hex constant.
    EXPECT_EQ(static_cast<quint32>(p.CaptionFont.Color), 0x80000008u);
    EXPECT_EQ(p.MediaList().Count(), 0);
    EXPECT_EQ(p.MusicList().Count(), 0);
    EXPECT_FALSE(p.IsAttached());
    EXPECT_TRUE(p.ProjectFileName.isEmpty());
}

// SetDefaults clears both item lists and the caption font but keeps ThemeName, which is why
// ExpectDefaults in the fault tests copies the theme name before comparing.
TEST(TScreenSaverFile, SetDefaultsKeepsOnlyTheThemeName)
{
    TScreenSaverFile p;
    p.ThemeName = "Luna";
    p.Title = "x";
    p.ImageInterval = 3;
    p.CaptionFont.Name = "Arial";
    p.MediaList().Add().Caption = "a";
    p.MusicList().Add().Caption = "b";
    EXPECT_TRUE(p.SetDefaults());
    EXPECT_EQ(p.ThemeName, "Luna");
    EXPECT_EQ(p.Title, "");
    EXPECT_EQ(p.ImageInterval, 15);
    EXPECT_EQ(p.CaptionFont, TCaptionFont{});
    EXPECT_EQ(p.MediaList().Count(), 0);
    EXPECT_EQ(p.MusicList().Count(), 0);
}

TEST(TScreenSaverFile, EffectsCountsAtTheEdges)
{
    TScreenSaverFile p;
    // GetEffects writes only the first count entries, so the -7 filler shows which slots a call
    // left untouched.
    std::array<qint32, MaxEffects> buffer{};
    buffer.fill(-7);
    qint32 count = -1;
    p.SetEffects(buffer.data(), 0);
    p.GetEffects(buffer, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(buffer[0], -7);

    std::vector<qint32> many(300);
    for (int i = 0; i < 300; ++i)
        many[i] = 1000 - i;
    p.SetEffects(many.data(), 256);
    p.GetEffects(buffer, count);
    ASSERT_EQ(count, 256);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(buffer[i], 1000 - i);

    // 300 values are cut to 256: count becomes 256 and the last stored value is 1000 - 255 = 745.
    p.SetEffects(many.data(), 300);  // keeps the first 256
    p.GetEffects(buffer, count);
    EXPECT_EQ(count, 256);
    EXPECT_EQ(buffer[255], 1000 - 255);

    p.SetEffects(many.data(), -3);  // stores none
    p.GetEffects(buffer, count);
    EXPECT_EQ(count, 0);
}

TEST(TScreenSaverFile, CaptionFontIsTheProjectsOwnCopy)
{
    TScreenSaverFile p;
    TCaptionFont font;
    font.Name = "Arial";
    p.CaptionFont = font;
    font.Name = "Courier";
    EXPECT_EQ(p.CaptionFont.Name, "Arial");
}

// Every 32-bit value is stored complemented, low byte first: the magic 0xFFEEFFEE becomes
// 0x00110011, written 11 00 11 00; the version 0x10005 becomes 0xFFFEFFFA, written FA FF FE FF.
TEST(ProjectFile, EmptyProjectLayout)
{
    TScreenSaverFile p;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(p.SaveToStream(&buffer));
    const QByteArray bytes = buffer.data();
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("11001100"));
    EXPECT_EQ(bytes.mid(4, 4), QByteArray::fromHex("faffFEff"));  // ~0x10005
    EXPECT_EQ(bytes.mid(8, 4), QByteArray::fromHex("00000000"));  // empty Title
    // Media count 0 and music count 0 close the file.
    EXPECT_EQ(bytes.right(8), QByteArray::fromHex("ffffffffffffffff"));
    EXPECT_EQ(bytes.size(), 289);
}

// A version 0x10000 file has no stored extension, so FileExt comes from the file name:
// "C:\a\B.JPG" gives ".JPG". It has no theme either, so the ThemeName set before loading stays.
TEST(ProjectFile, Version10000DerivesExtensionsAndKeepsTheme)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("old.ssp");
    TRawProjectWriter::Item item;
    item.fileName = "C:\\a\\B.JPG";
    item.offset = 0;
    WriteAll(path, TRawProjectWriter::Project(0x10000, {item}, {}));
    TScreenSaverFile p;
    p.ThemeName = "Kept";
    p.LoadFromFile(path);
    EXPECT_EQ(p.Version, 0x10000u);
    EXPECT_EQ(p.ThemeName, "Kept");
    ASSERT_EQ(p.MediaList().Count(), 1);
    EXPECT_EQ(p.MediaList().At(0).FileExt, ".JPG");
    EXPECT_EQ(p.Title, "Title");
    EXPECT_TRUE(p.DisableMouse);
    EXPECT_EQ(p.CaptionFont.Name, "Arial");
    EXPECT_EQ(p.CaptionFont.Style, 1);  // the higher bit is ignored
    EXPECT_EQ(p.EffectCount, 3);
    EXPECT_EQ(p.Effects[0], 5);
    EXPECT_EQ(p.Effects[1], 1);
    EXPECT_EQ(p.Effects[2], 18);  // stored order, never sorted
    EXPECT_EQ(p.BackgroundDirection, 3);
    EXPECT_EQ(p.StaticName, "static.jpg");
}

TEST(ProjectFile, VersionsBetweenCarryFileExtButNoTheme)
{
    QTemporaryDir dir;
    struct Case {
        quint32 stored;
        quint32 read;
        bool theme;
    };
    // Each case is the version stored in the file, the version read back, and whether a theme is
    // read. Versions above 0x10005 read as 0x10005 and those below 0x10001 read as 0x10000.
    const Case cases[] = {{0x10003, 0x10003, false},
                          {0x10001, 0x10001, false},
                          {0x10005, 0x10005, true},
                          {0x20000, 0x10005, true},
                          {0x00001, 0x10000, false}};
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::number(c.stored, 16) + ".ssp");
        TRawProjectWriter::Item item;
        item.fileName = "http://x/y";
        item.fileExt = ".rm";
        // The body is laid out for the nearest known version. For example, 0x20000 is written in
        // the 0x10005 layout, so the theme "Luna" and the extension ".rm" are read, and the
        // version reads back as 0x10005.
        const quint32 layout = c.stored > 0x10005 ? 0x10005 : (c.stored < 0x10001 ? 0x10000 : c.stored);
        WriteAll(path, TRawProjectWriter::Project(layout, {item}, {}));
        // Patch the stored version in place.
        QByteArray bytes = ReadAll(path);
        // Bytes 4 to 7 hold the version, complemented like every other 32-bit field.
        const quint32 v = ~c.stored;
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = char((v >> (8 * i)) & 0xFF);
        WriteAll(path, bytes);
        TScreenSaverFile p;
        p.ThemeName = "Before";
        p.LoadFromFile(path);
        EXPECT_EQ(p.Version, c.read) << std::hex << c.stored;
        EXPECT_EQ(p.ThemeName, c.theme ? "Luna" : "Before") << std::hex << c.stored;
        ASSERT_EQ(p.MediaList().Count(), 1);
        EXPECT_EQ(p.MediaList().At(0).FileExt, layout >= 0x10001 ? ".rm" : "") << std::hex << c.stored;
    }
}

// Only local items whose path does not exist are dropped. With offset -1, gone.jpg is removed,
// while the same path with offset -5, the folder, the existing file and the offset-0 item all
// stay: 4 of 5 media items. The missing music file is dropped too.
TEST(ProjectFile, MissingLocalFilesAreDroppedOthersStay)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath("here.jpg");
    WriteAll(existing, "x");
    QDir().mkdir(dir.filePath("folder"));
    std::vector<TRawProjectWriter::Item> media(5);
    media[0].fileName = dir.filePath("gone.jpg").toUtf8();
    media[0].offset = -1;
    media[1].fileName = dir.filePath("gone.jpg").toUtf8();
    media[1].offset = -5;
    media[2].fileName = dir.filePath("folder").toUtf8();
    media[2].offset = -1;
    media[3].fileName = existing.toUtf8();
    media[3].offset = -1;
    media[4].fileName = "packed";
    media[4].offset = 0;
    std::vector<TRawProjectWriter::Item> music(1);
    music[0].fileName = dir.filePath("gone.mp3").toUtf8();
    music[0].offset = -1;
    const QString path = dir.filePath("p.ssp");
    WriteAll(path, TRawProjectWriter::Project(0x10005, media, music));
    TScreenSaverFile p;
    p.LoadFromFile(path);
    ASSERT_EQ(p.MediaList().Count(), 4);
    EXPECT_EQ(p.MediaList().At(0).Offset, -5);
    EXPECT_EQ(p.MediaList().At(1).FileName, dir.filePath("folder"));
    EXPECT_EQ(p.MediaList().At(2).FileName, existing);
    EXPECT_EQ(p.MediaList().At(3).Offset, 0);
    EXPECT_EQ(p.MusicList().Count(), 0);
}

// The Boolean is written as the value 256; only its low 8 bits count, so it reads as 0, which is
// false.
TEST(ProjectFile, ByteValuesKeepTheLowEightBits)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("b.ssp");
    WriteAll(path, TRawProjectWriter::Project(0x10005, {}, {}, "Luna", 256));
    TScreenSaverFile p;
    ASSERT_TRUE(p.Open(path, true));
    EXPECT_FALSE(p.DisableMouse);
    ASSERT_TRUE(p.Save());
    TScreenSaverFile q;
    q.LoadFromFile(path);
    EXPECT_FALSE(q.DisableMouse);
    // The Boolean is now stored as 0.
    EXPECT_EQ(ReadAll(path).mid(8 + 4 + 5 + 4 + 6 + 4 + 4 + 4 + 8 + 4 + 3, 4), QByteArray::fromHex("ffffffff"));
}

// Long text fields, non-ASCII text and a local item beside a web item must survive a save, a load
// and a second save with identical bytes.
TEST(ProjectFile, ProjectWrittenHereIsWrittenBackByteForByte)
{
    QTemporaryDir dir;
    const QString media = dir.filePath("pic.jpg");
    WriteAll(media, "jpeg");
    TScreenSaverFile p;
    p.Title = "Ünïcode title";
    p.Note = QString(300, 'n') + "\r\nsecond line";
    p.SaleInformation = QString(5000, 's');
    p.CaptionFont.Style = 5;
    const qint32 effects[] = {1, 2, 18, 127, 5};
    p.SetEffects(effects, 5);
    TItemRecord& item = p.MediaList().Add();
    item.Caption = "pic";
    item.FileName = media;
    item.FileExt = ".jpg";
    item.Kind = 1;
    item.Size = 4;
    TItemRecord& web = p.MusicList().Add();
    web.FileName = "http://x/y.mp3";
    web.Offset = -5;
    const QString first = dir.filePath("first.ssp");
    ASSERT_TRUE(p.SaveAs(first));
    EXPECT_TRUE(p.IsAttached());

    TScreenSaverFile q;
    ASSERT_TRUE(q.Open(first, true));
    EXPECT_EQ(q.Note, p.Note);  // longer than 256 characters: read whole
    EXPECT_EQ(q.SaleInformation.size(), 5000);
    EXPECT_EQ(q.Title, p.Title);
    const QString second = dir.filePath("second.ssp");
    ASSERT_TRUE(q.SaveAs(second));
    EXPECT_EQ(ReadAll(first), ReadAll(second));
}

// The stream need not start at zero. The project is written after 5000 existing bytes, so the
// magic starts at offset 5000 and the stream ends at the last written byte. Loading from that same
// offset stops exactly at that end.
TEST(ProjectFile, SaveToStreamWritesAtThePosition)
{
    TScreenSaverFile p;
    p.Title = "x";
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    buffer.write(QByteArray(5000, 'a'));
    ASSERT_TRUE(p.SaveToStream(&buffer));
    const qint64 end = buffer.pos();
    EXPECT_EQ(end, buffer.size());
    EXPECT_EQ(buffer.data().mid(5000, 4), QByteArray::fromHex("11001100"));
    EXPECT_FALSE(p.SaveToStream(nullptr));
    // And it reads back from the same position.
    buffer.seek(5000);
    TScreenSaverFile q;
    ASSERT_TRUE(q.LoadFromStream(&buffer));
    EXPECT_EQ(q.Title, "x");
    EXPECT_EQ(buffer.pos(), end);
}

TEST(ProjectFile, Windows1252StringsAreDecoded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("w.ssp");
    // "Café – €" in Windows-1252 (not valid UTF-8).
    WriteAll(path, TRawProjectWriter::Project(0x10005, {}, {}, "Luna", 1, QByteArray("Caf\xE9 \x96 \x80")));
    TScreenSaverFile p;
    p.LoadFromFile(path);
    EXPECT_EQ(p.Note, QString::fromUtf8("Café – €"));
}

TEST(ProjectFile, OperationsOnAttachedFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ssp");
    TScreenSaverFile p;
    EXPECT_FALSE(p.Save());  // nothing attached
    EXPECT_FALSE(p.Open(dir.filePath("missing.ssp"), true));
    // Open records the file name before trying to read, so the name stays set even though opening
    // failed.
    EXPECT_EQ(p.ProjectFileName, dir.filePath("missing.ssp"));  // set before trying
    EXPECT_FALSE(p.IsAttached());
    ASSERT_TRUE(p.CreateNew(path));
    p.Title = "one";
    ASSERT_TRUE(p.Save());
    EXPECT_TRUE(p.IsAttached());
    p.Title = "two";
    ASSERT_TRUE(p.Save());  // still attached after a save: writes again
    TScreenSaverFile q;
    q.LoadFromFile(path);
    EXPECT_EQ(q.Title, "two");
    // Close detaches the project and resets it, so both the file name and Title come back empty.
    EXPECT_TRUE(p.Close());
    EXPECT_TRUE(p.ProjectFileName.isEmpty());
    EXPECT_EQ(p.Title, "");
    // Read-only attachment does not write.
    ASSERT_TRUE(p.Open(path, false));
    EXPECT_FALSE(p.Save());
    EXPECT_THROW(q.LoadFromFile(dir.filePath("missing.ssp")), TProjectFileError);
}

}  // namespace
