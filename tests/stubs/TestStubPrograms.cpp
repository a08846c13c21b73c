// The player and installer programs against crafted inputs: hostile names, positions
// outside their files, damaged trailers.

#include "output/BuildTestSupport.h"

#include "stubs/TInstallerImage.h"

#include <QBuffer>
#include <QImage>

namespace {

// Writes the appended part of an installer by hand.
class TCraftedInstaller {
public:
    // Starts from the bytes of the built Install.bin stub and records their length as m_start, the
    // offset where the appended part begins, so End can write that offset into the trailer.
    TCraftedInstaller()
        : m_bytes(ReadAll(QStringLiteral(TAVOLIN_APP_DIR "/Bin/Install.bin")))
        , m_start(m_bytes.size())
    {}

    // Appends v as four bytes, least significant first, through an unsigned cast so negative
    // values keep their bit pattern: 258 becomes 02 01 00 00 and -1 becomes FF FF FF FF.
    void Int(qint32 v)
    {
        const quint32 u = static_cast<quint32>(v);
        const char b[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char((u >> 24) & 0xFF)};
        m_bytes.append(b, 4);
    }
    // Writes a four-byte length followed by the raw bytes, so "Sea" takes 7 bytes (03 00 00 00 S e
    // a) and an empty string takes just four zero bytes.
    void Str(const QByteArray& s)
    {
        Int(static_cast<qint32>(s.size()));
        m_bytes.append(s);
    }
    // A block uses the same length-prefixed layout as a string, so n bytes of content take n + 4
    // bytes.
    void Block(const QByteArray& s) { Str(s); }
    // The header with the given licence name (empty: no licence block).
    void Header(const QByteArray& licenseName)
    {
        // The licence name is the fourth string; when it is non-empty a licence text block follows
        // the header, and extraction writes that text under the licence name.
        Str("Sea");
        Str("(c)");
        Str("");
        Str(licenseName);
        Str("");
        Str("");
        for (int i = 0; i < 3 + 7; ++i)
            Int(0);
        Str("Sea");
        Str("");
        Str("");
        for (int i = 0; i < 3; ++i)
            Int(0);
        Str("Luna");
        if (!licenseName.isEmpty())
            Block("licence text");
    }
    // Each stored file is its name string followed by its content block; entries must come after
    // Header and before End.
    void Entry(const QByteArray& name, const QByteArray& content)
    {
        Str(name);
        Block(content);
    }
    // The -1 stands where the next entry's name length would be and ends the list; the last eight
    // bytes, the start offset and the marker value, form the trailer that the damage cases below
    // cut and rewrite.
    void End()
    {
        Int(-1);
        Int(static_cast<qint32>(m_start));
        Int(static_cast<qint32>(0xFFEEFFEE));
    }
    // Adds owner execute permission so RunProgram can start the saved file.
    QString Save(const QString& folder) const
    {
        const QString path = QDir(folder).filePath(QStringLiteral("Sea-Installer.exe"));
        TBuildSandbox::WriteFile(path, m_bytes);
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }
    // Gives mutable access so damage can be applied after End has written the trailer.
    QByteArray& Bytes() { return m_bytes; }

private:
    QByteArray m_bytes;
    qint64 m_start;
};

// Dots inside a name and blanks are accepted; empty and dot-only names, either separator, a drive
// prefix, absolute paths and line breaks are refused.
TEST(StoredNames, OnlyPlainFileNamesAreSafe)
{
    for (const char* name : {"Sea.mda", "Sea.001", "license.txt", "a..b", "Sea scr"})
        EXPECT_TRUE(IsSafeStoredName(QString::fromUtf8(name))) << name;
    for (const char* name : {"", ".", "..", "../evil", "a/b", "a\\b", "C:evil", "/etc/passwd", "x\ny"})
        EXPECT_FALSE(IsSafeStoredName(QString::fromUtf8(name))) << name;
}

TEST(InstallerProgram, HostileNamesAreRefusedAndNothingIsWritten)
{
    // Licence names go through the same check as entry names, so both fields get hostile values.
    const struct {
        QByteArray License;
        QByteArray Entry;
    } cases[] = {
        {"", "../evil.txt"},
        {"", "a/b"},
        {"", "sub\\evil.txt"},
        {"", "C:evil.txt"},
        {"", ""},
        {"", ".."},
        {"../evil.txt", "Sea.mda"},
        {"/tmp/evil.txt", "Sea.mda"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.License.toStdString() + " | " + c.Entry.toStdString());
        QTemporaryDir dir;
        // A harmless Sea.ssp entry precedes the hostile one, so the checks below also show that
        // nothing from earlier entries gets written.
        TCraftedInstaller crafted;
        crafted.Header(c.License);
        crafted.Entry("Sea.ssp", "project");
        crafted.Entry(c.Entry, "payload");
        crafted.End();
        const QString program = crafted.Save(dir.path());
        // The target is nested in inner/, so an entry like ../evil.txt would land at
        // inner/evil.txt, which the last check looks for.
        const QString target = dir.filePath(QStringLiteral("inner/out"));
        const TRunResult result = RunProgram(program, {QStringLiteral("--extract"), target});
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_TRUE(result.Err.contains("refused")) << result.Err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
        // Only the installer may remain: no target, no inner folder and no stray file next to it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("Sea-Installer.exe")}));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("inner/evil.txt"))));
    }
}

// A symbolic link at the target's Sea.mda points at a file outside; extraction has to replace the
// link with a regular file, leaving the outside file unchanged.
TEST(InstallerProgram, ExtractReplacesALinkInsteadOfWritingThroughIt)
{
    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("outside.txt"));
    TBuildSandbox::WriteFile(outside, "keep me");
    const QString target = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(target);
    ASSERT_TRUE(QFile::link(outside, QDir(target).filePath(QStringLiteral("Sea.mda"))));
    TCraftedInstaller crafted;
    crafted.Header("license.txt");
    crafted.Entry("Sea.mda", "archive bytes");
    crafted.End();
    const TRunResult result = RunProgram(crafted.Save(dir.path()), {QStringLiteral("--extract"), target});
    ASSERT_EQ(result.ExitCode, 0) << result.Err.toStdString();
    EXPECT_EQ(ReadAll(outside), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo(QDir(target).filePath(QStringLiteral("Sea.mda"))).isSymLink());
    EXPECT_EQ(ReadAll(QDir(target).filePath(QStringLiteral("Sea.mda"))), QByteArray("archive bytes"));
    EXPECT_EQ(ReadAll(QDir(target).filePath(QStringLiteral("license.txt"))), QByteArray("licence text"));
}

// Each case damages an otherwise valid installer after End, then both --list and --extract must
// exit with 1 and name the reason, and the extract target must never be created.
TEST(InstallerProgram, DamagedInstallersAreRefusedWithAReason)
{
    const struct {
        const char* Name;
        std::function<void(TCraftedInstaller&)> Damage;
        const char* Message;
    } cases[] = {
        {"no trailer", [](TCraftedInstaller& c) { c.Bytes().chop(4); }, "trailer"},
        {"start past the end",
         [](TCraftedInstaller& c) {
             // Drops the start offset and the marker and writes a start far beyond the file's
             // size.
             c.Bytes().chop(8);
             c.Int(0x7FFFFFF0);
             c.Int(static_cast<qint32>(0xFFEEFFEE));
         },
         "outside the file"},
        {"entry larger than the file",
         [](TCraftedInstaller& c) {
             // The four bytes before "payload" hold its size; setting the most significant byte to
             // 0x10 turns 7 into 0x10000007, far more than the file holds.
             const qint64 at = c.Bytes().lastIndexOf("payload") - 4;
             c.Bytes()[at + 3] = 0x10;
         },
         "outside the file"},
        {"bytes after the end marker",
         [](TCraftedInstaller& c) {
             // Drops the trailer but keeps the -1 end marker, so "xxxx" sits between that marker
             // and a freshly written trailer.
             c.Bytes().chop(8);
             c.Bytes().append("xxxx");
             // The stub size is read again because the lambda cannot reach m_start; it equals the
             // offset the undamaged trailer held.
             c.Int(static_cast<qint32>(ReadAll(QStringLiteral(TAVOLIN_APP_DIR "/Bin/Install.bin")).size()));
             c.Int(static_cast<qint32>(0xFFEEFFEE));
         },
         "follow the end marker"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        TCraftedInstaller crafted;
        crafted.Header("");
        crafted.Entry("Sea.mda", "payload");
        crafted.End();
        c.Damage(crafted);
        const QString program = crafted.Save(dir.path());
        for (const QStringList& args :
             {QStringList{QStringLiteral("--list")},
              QStringList{QStringLiteral("--extract"), dir.filePath(QStringLiteral("out"))}}) {
            const TRunResult result = RunProgram(program, args);
            EXPECT_EQ(result.ExitCode, 1);
            EXPECT_TRUE(result.Err.contains(c.Message)) << result.Err.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("out"))));
    }
}

// A packed screen saver laid out by hand: Sea.scr, Sea.ssp, Sea.mda (and entries).
class PlayerProgram : public ::testing::Test {
protected:
    // Lays out a packed screen saver in m_dir: the player stub copied as Sea.scr, the project
    // saved as Sea.ssp after fill has added its records, and archiveSize Pattern bytes as Sea.mda;
    // returns the Sea.scr path.
    QString Lay(const std::function<void(TScreenSaverFile&)>& fill, qint64 archiveSize)
    {
        const QString scr = m_dir.filePath(QStringLiteral("Sea.scr"));
        QFile::copy(QStringLiteral(TAVOLIN_APP_DIR "/Bin/Screensaver.bin"), scr);
        TScreenSaverFile project;
        project.Title = QStringLiteral("Sea");
        fill(project);
        EXPECT_TRUE(project.SaveAs(m_dir.filePath(QStringLiteral("Sea.ssp"))));
        TBuildSandbox::WriteFile(m_dir.filePath(QStringLiteral("Sea.mda")), Pattern(archiveSize, 1));
        return scr;
    }
    QTemporaryDir m_dir;
};

TEST_F(PlayerProgram, PositionsOutsideTheirFilesAreInconsistent)
{
    // Adds a movie record with the given offset, size and file name to the project's media list.
    auto item = [](TScreenSaverFile& p, qint32 offset, qint32 size, const char* name) {
        TItemRecord& r = p.MediaList().Add();
        r.Kind = KindMovie;
        r.Offset = offset;
        r.Size = size;
        r.FileName = QString::fromUtf8(name);
    };
    const struct {
        const char* Name;
        std::function<void(TScreenSaverFile&)> Fill;
        int ExitCode;
        const char* Message;
    } cases[] = {
        {"inside",
         [&](TScreenSaverFile& p) {
             // With Lay's 1000-byte archive, 0+100 and 100+900 end exactly at the last byte, so a
             // range reaching the end is accepted, while 500+501 = 1001 and the banner's 990+20 =
             // 1010 go past it.
             item(p, 0, 100, "001.001");
             item(p, 100, 900, "001.001");
         },
         0, ""},
        {"past the end", [&](TScreenSaverFile& p) { item(p, 500, 501, "001.001"); }, 1, "outside Sea.mda"},
        {"negative size", [&](TScreenSaverFile& p) { item(p, 0, -1, "001.001"); }, 1, "outside Sea.mda"},
        {"unknown position", [&](TScreenSaverFile& p) { item(p, -3, 10, "001.001"); }, 1, "not a valid position"},
        {"missing entry", [&](TScreenSaverFile& p) { item(p, -2, 10, "Sea.001"); }, 1, "Sea.001 is missing"},
        {"hostile entry", [&](TScreenSaverFile& p) { item(p, -2, 10, "../Sea.001"); }, 1, "not a plain file name"},
        {"banner outside",
         [&](TScreenSaverFile& p) {
             p.UseBanner = true;
             p.BannerOffset = 990;
             p.BannerSize = 20;
         },
         1, "outside Sea.mda"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case lays its files into the same m_dir, replacing those of the case before.
        const QString scr = Lay(c.Fill, 1000);
        const TRunResult result = RunProgram(scr, {QStringLiteral("--list")});
        EXPECT_EQ(result.ExitCode, c.ExitCode) << result.Err.toStdString();
        // The good case expects an empty message, which contains() always finds.
        EXPECT_TRUE(result.Err.contains(c.Message)) << result.Err.toStdString();
        // The window refuses the same inputs before it shows anything.
        if (c.ExitCode != 0) {
            const TRunResult shown = RunProgram(scr, {QStringLiteral("z")});
            EXPECT_EQ(shown.ExitCode, 1);
        }
    }
}

// A stand-alone program is the Execute.bin stub, the project stream, then a trailer of the start
// offset and the marker; start is the stub size, the offset where the project begins.
TEST_F(PlayerProgram, StandAloneTrailerIsChecked)
{
    const QString exe = m_dir.filePath(QStringLiteral("Sea.exe"));
    QByteArray bytes = ReadAll(QStringLiteral(TAVOLIN_APP_DIR "/Bin/Execute.bin"));
    const qint32 start = static_cast<qint32>(bytes.size());
    TScreenSaverFile project;
    project.Title = QStringLiteral("Sea");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(project.SaveToStream(&buffer));
    // Same little-endian encoding as TCraftedInstaller::Int.
    const auto int32 = [](qint32 v) {
        const quint32 u = static_cast<quint32>(v);
        const char b[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char((u >> 24) & 0xFF)};
        return QByteArray(b, 4);
    };
    const struct {
        const char* Name;
        QByteArray Tail;
        int ExitCode;
    } cases[] = {
        {"good", buffer.data() + int32(start) + int32(static_cast<qint32>(0xFFEEFFEE)), 0},
        {"start past the end", buffer.data() + int32(0x7FFFFF00) + int32(static_cast<qint32>(0xFFEEFFEE)), 1},
        {"start inside the stub", buffer.data() + int32(start - 100) + int32(static_cast<qint32>(0xFFEEFFEE)), 1},
        {"no trailer and no project", buffer.data(), 1},
    };
    // The cases vary only the tail: an exact start, a start far past the file, a start 100 bytes
    // inside the stub, and no trailer at all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TBuildSandbox::WriteFile(exe, bytes + c.Tail);
        QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
        const TRunResult result = RunProgram(exe, {QStringLiteral("--list")});
        EXPECT_EQ(result.ExitCode, c.ExitCode) << result.Err.toStdString();
        if (c.ExitCode == 0) {
            EXPECT_TRUE(result.Out.contains("form: stand-alone program\n"));
        }
    }
}

TEST_F(PlayerProgram, WindowNamesTheProjectAndItsItems)
{
    // One image record covering all 10 archive bytes, so the project is consistent and the window
    // can start.
    const QString scr = Lay(
        [](TScreenSaverFile& p) {
            TItemRecord& r = p.MediaList().Add();
            r.Kind = KindImage;
            r.Offset = 0;
            r.Size = 10;
            r.FileName = QStringLiteral("a.jpg");
        },
        10);
    const QString shot = m_dir.filePath(QStringLiteral("window.png"));
    const TRunResult result = RunProgram(scr, {QStringLiteral("--screenshot"), shot});
    ASSERT_EQ(result.ExitCode, 0) << result.Err.toStdString();
    const QImage image(shot);
    EXPECT_FALSE(image.isNull());
    // When the variable is set, its value names a folder that receives a copy of the screenshot,
    // kept after the temporary folder is deleted.
    if (qEnvironmentVariableIsSet("TAVOLIN_KEEP_SCREENSHOTS"))
        QFile::copy(shot, qEnvironmentVariable("TAVOLIN_KEEP_SCREENSHOTS") + QStringLiteral("/player.png"));
    EXPECT_EQ(RunProgram(scr, {QStringLiteral("x")}).ExitCode, 1);
}

}  // namespace
