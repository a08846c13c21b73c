// The ~/.xscreensaver editor against files written by XScreenSaver's own settings program
// (tests/fixtures/xscreensaver, made by make-fixtures.sh there).

#include "system/TXScreenSaverConfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using TProgram = TXScreenSaverConfig::TProgram;

// A failed open is recorded without stopping the test, and readAll then yields an empty array.
QByteArray ReadFixture(const char* name)
{
    QFile file(QStringLiteral(TAVOLIN_FIXTURES "/xscreensaver/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Returns the full path; the file is closed when the function returns, so the text is on disk
// before the caller loads it.
QString Write(const QTemporaryDir& dir, const QByteArray& text, const QString& name = QStringLiteral(".xscreensaver"))
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return file.fileName();
}

// Drops one zero-based line; index 1 is the second line, which names the writer and the time.
QList<QByteArray> LinesWithout(const QByteArray& text, int line)
{
    QList<QByteArray> lines = text.split('\n');
    lines.removeAt(line);
    return lines;
}

// The programs the settings program rewrote in settings-rewritten-entries.xscreensaver, in
// the order they stand there (it turns "-root" into "--root").
const TProgram WrittenPrograms[] = {
    {true, {}, QStringLiteral("Short One"), QStringLiteral("/tmp/a.scr")},
    {false,
     {},
     QStringLiteral("My Long Named Screen Saver Title"),
     QStringLiteral("'/home/someone/.local/share/My Long Named Screen Saver Title/My Long Named Screen Saver "
                    "Title.scr' --root")},
    {true, {}, {}, QStringLiteral("'/home/someone/.local/share/Wörld Saver/Wörld Saver.scr'")},
    {true, QStringLiteral("GL"), QStringLiteral("Label With GL"), QStringLiteral("/x/y.scr --root")},
};

TEST(XScreenSaverConfig, DefaultsBecomeTheFileTheSettingsProgramWrites)
{
    // The text built from the application defaults must match what the settings program wrote,
    // line for line apart from the second.
    const QByteArray made = TXScreenSaverConfig::FromDefaults(ReadFixture("app-defaults-6.06"));
    const QByteArray written = ReadFixture("settings-written.xscreensaver");
    // Line 2 names the writer and the time.
    EXPECT_EQ(LinesWithout(made, 1), LinesWithout(written, 1));
}

TEST(XScreenSaverConfig, ProgramsAreLaidOutAsTheSettingsProgramDoes)
{
    const QByteArray written = ReadFixture("settings-rewritten-entries.xscreensaver");
    for (const TProgram& program : WrittenPrograms) {
        const QByteArray lines = TXScreenSaverConfig::FormatProgram(program);
        // The surrounding newlines require FormatProgram's output to appear as whole lines, not
        // inside a longer one.
        EXPECT_TRUE(written.contains('\n' + lines + '\n')) << lines.constData();
    }
}

TEST(XScreenSaverConfig, ReadsProgramsAsTheDaemonDoes)
{
    QTemporaryDir dir;
    TXScreenSaverConfig config;
    ASSERT_TRUE(config.Load(Write(dir, ReadFixture("settings-rewritten-entries.xscreensaver"))));
    const QList<TProgram> programs = config.Programs();
    // More than four programs are needed so that indexes 4 and 5, read after the written ones,
    // exist.
    ASSERT_GT(programs.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(programs[i].Enabled, WrittenPrograms[i].Enabled) << i;
        EXPECT_EQ(programs[i].Visual, WrittenPrograms[i].Visual) << i;
        EXPECT_EQ(programs[i].Label, WrittenPrograms[i].Label) << i;
        // The daemon keeps the blanks of a wrapped line; only the words count.
        EXPECT_EQ(programs[i].Command.simplified(), WrittenPrograms[i].Command) << i;
    }
    EXPECT_EQ(programs[4], (TProgram{true, {}, {}, QStringLiteral("maze --root")}));
    EXPECT_EQ(programs[5], (TProgram{false, QStringLiteral("GL"), {}, QStringLiteral("superquadrics --root")}));
    EXPECT_EQ(programs.last(), (TProgram{false, QStringLiteral("GL"), {}, QStringLiteral("squirtorus --root")}));
    EXPECT_EQ(config.Mode(), QStringLiteral("random"));
    // Mode random with Selected -1 means no single program is chosen.
    EXPECT_EQ(config.Selected(), -1);
}

// Files of several layouts: adding a program and removing it again gives back the same
// bytes, and adding changes nothing but the new lines.
struct TLayoutCase {
    const char* Name;
    QByteArray Text;
};

// Layouts covering continued lists with and without a final separator, Windows line ends, a
// one-line list, text left after the list, no list and no final newline.
QList<TLayoutCase> LayoutCases()
{
    return {
        {"written by the settings program", ReadFixture("settings-written.xscreensaver")},
        {"last program without separator",
         "# mine\nmode:\t\tone\nselected:\t1\nprograms:\t\\\n  maze --root \\n\\\n- GL: rubik --root\\n\\\n"
         "  xmatrix --root\n\ntimeout: 0:05:00\n"},
        {"Windows line ends", "mode:\t\trandom\r\nprograms:\t\\\r\n\t\tmaze --root \\n\\\r\n\r\nlock: False\r\n"},
        {"one-line list", "programs: maze --root\nlock:\t\tTrue\n"},
        {"list ending on a separator's line", "programs:\t\\\n\tmaze --root \\n\nlock:\t\tTrue\n"},
        {"list ending in text that is no program", "programs:\t\\\n\tmaze --root \\n\\\n  \"label only\"\n"},
        {"no list at all", "timeout:\t0:01:00\nlock:\t\tTrue"},
        {"no final newline", "programs:\t\\\n\tmaze --root \\n\\\n"},
    };
}

TEST(XScreenSaverConfig, AddThenRemoveKeepsEveryOtherLine)
{
    const QString command = QStringLiteral("/home/u/.local/share/tavolin/screensavers/Very_Long_Title_For_A_Screen_"
                                           "Saver_That_Wraps.scr --root");
    for (const TLayoutCase& layout : LayoutCases()) {
        SCOPED_TRACE(layout.Name);
        QTemporaryDir dir;
        const QString name = Write(dir, layout.Text);
        const QString defaults = Write(dir, ReadFixture("app-defaults-6.06"), QStringLiteral("XScreenSaver"));
        TXScreenSaverConfig config;
        ASSERT_TRUE(config.Load(name, defaults));
        const QList<TProgram> before = config.Programs();
        TXScreenSaverConfig system;
        // Loading a missing file with the same defaults gives the list a file without its own list
        // falls back to.
        ASSERT_TRUE(system.Load(dir.filePath(QStringLiteral("absent")), defaults));

        const int index = config.AddProgram(command, QStringLiteral("Very Long Title"));
        ASSERT_GE(index, 0) << config.ErrorString().toStdString();
        const QList<TProgram> after = config.Programs();
        // A file without a list of its own keeps the system's list and adds to it.
        const QList<TProgram> kept = before.isEmpty() ? system.Programs() : before;
        ASSERT_EQ(after.size(), kept.size() + 1);
        // Taking the new program out at its index must leave the old list unchanged.
        EXPECT_EQ(after.mid(0, index) + after.mid(index + 1), kept);
        EXPECT_EQ(after[index].Label, QStringLiteral("Very Long Title"));
        EXPECT_EQ(after[index].Command.simplified(), command);
        // Adding an existing command returns its index instead of adding a duplicate.
        EXPECT_EQ(config.AddProgram(command, QStringLiteral("Again")), index) << "added twice";

        // For files with their own continued list, removing each line of the new program's
        // formatted text from the new text must give the old lines back exactly.
        if (!before.isEmpty() && layout.Text.contains("\\n\\\n")) {
            // Only new lines: the old file is the new one with them taken out.
            QList<QByteArray> oldLines = layout.Text.split('\n');
            QList<QByteArray> newLines = config.Text().split('\n');
            for (const QByteArray& line : TXScreenSaverConfig::FormatProgram(after[index]).split('\n'))
                newLines.removeOne(line);
            EXPECT_EQ(newLines, oldLines);
        }
        ASSERT_TRUE(config.Save()) << config.ErrorString().toStdString();

        TXScreenSaverConfig reread;
        ASSERT_TRUE(reread.Load(name));
        EXPECT_EQ(reread.Programs(), after);
        ASSERT_TRUE(reread.RemoveProgram(command));
        ASSERT_TRUE(reread.Save());
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray result = file.readAll();
        // For those same layouts, removing the program and saving restores the original bytes; the
        // others only need their list back, checked below.
        if (layout.Text.contains("\\n\\\n") && !before.isEmpty()) {
            EXPECT_EQ(result, layout.Text);
        }
        TXScreenSaverConfig last;
        ASSERT_TRUE(last.Load(name));
        EXPECT_EQ(last.Programs(), kept);
    }
}

TEST(XScreenSaverConfig, SelectChangesOnlyModeAndSelected)
{
    QTemporaryDir dir;
    const QByteArray original = ReadFixture("settings-written.xscreensaver");
    TXScreenSaverConfig config;
    ASSERT_TRUE(config.Load(Write(dir, original)));
    const int index = config.AddProgram(QStringLiteral("/opt/s/Mine.scr --root"), QStringLiteral("Mine"));
    // Selecting sets mode to one and selected to the index, changing no other lines.
    ASSERT_TRUE(config.Select(index));
    EXPECT_EQ(config.Mode(), QStringLiteral("one"));
    EXPECT_EQ(config.Selected(), index);
    const QList<QByteArray> lines = config.Text().split('\n');
    EXPECT_TRUE(lines.contains("mode:\t\tone"));
    EXPECT_TRUE(lines.contains("selected:\t" + QByteArray::number(index)));
    // Removing the chosen program goes back to a random one.
    ASSERT_TRUE(config.RemoveProgram(QStringLiteral("/opt/s/Mine.scr --root")));
    EXPECT_EQ(config.Text().split('\n'), original.split('\n'));
    // An index past the list is refused.
    EXPECT_FALSE(config.Select(10000));
}

TEST(XScreenSaverConfig, RemovingAProgramKeepsTheChoicePointingAtTheSameProgram)
{
    struct TCase {
        int Selected;
        int Removed;
        int SelectedAfter;
        const char* ModeAfter;
    };
    // Removing a program before the chosen one shifts the index down (2 becomes 1), removing one
    // after it leaves it (0 stays 0), and removing the chosen one returns to random with -1.
    const TCase cases[] = {{2, 0, 1, "one"}, {0, 2, 0, "one"}, {1, 1, -1, "random"}};
    for (const TCase& c : cases) {
        QTemporaryDir dir;
        TXScreenSaverConfig config;
        // The list holds three programs, a, b and c, each on its own continued line.
        ASSERT_TRUE(config.Load(Write(dir,
                                      "mode:\t\tone\nselected:\t" + QByteArray::number(c.Selected) +
                                          "\nprograms:\t\\\n\ta \\n\\\n\tb \\n\\\n\tc \\n\\\n\n")));
        const QString removed = config.Programs()[c.Removed].Command;
        const QString chosen = config.Programs()[c.Selected].Command;
        ASSERT_TRUE(config.RemoveProgram(removed));
        EXPECT_EQ(config.Selected(), c.SelectedAfter) << c.Removed;
        EXPECT_EQ(config.Mode(), QString::fromLatin1(c.ModeAfter));
        if (c.SelectedAfter >= 0) {
            EXPECT_EQ(config.Programs()[c.SelectedAfter].Command, chosen);
        }
    }
}

TEST(XScreenSaverConfig, MissingFileIsMadeFromTheDefaults)
{
    QTemporaryDir dir;
    const QString defaults = Write(dir, ReadFixture("app-defaults-6.06"), QStringLiteral("XScreenSaver"));
    const QString name = dir.filePath(QStringLiteral("home/.xscreensaver"));
    QDir().mkpath(dir.filePath(QStringLiteral("home")));
    TXScreenSaverConfig config;
    ASSERT_TRUE(config.Load(name, defaults));
    const int count = config.Programs().size();
    EXPECT_GT(count, 200);
    const int index = config.AddProgram(QStringLiteral("/s/Mine.scr --root"), QStringLiteral("Mine"));
    // A program added to a list made from the defaults goes to the end, so its index equals the
    // old count.
    EXPECT_EQ(index, count);
    ASSERT_TRUE(config.Save());
    TXScreenSaverConfig reread;
    ASSERT_TRUE(reread.Load(name, defaults));
    EXPECT_EQ(reread.Programs().size(), count + 1);
    EXPECT_EQ(reread.IndexOf(QStringLiteral("/s/Mine.scr --root")), index);

    TXScreenSaverConfig none;
    // With neither the file nor the defaults present, loading fails and sets an error.
    EXPECT_FALSE(none.Load(dir.filePath(QStringLiteral("absent")), dir.filePath(QStringLiteral("no-defaults"))));
    EXPECT_FALSE(none.ErrorString().isEmpty());
}

TEST(XScreenSaverConfig, RefusesWhatCannotBeStoredAndChangesNothing)
{
    QTemporaryDir dir;
    const QByteArray original = ReadFixture("settings-written.xscreensaver");
    TXScreenSaverConfig config;
    ASSERT_TRUE(config.Load(Write(dir, original)));
    const struct {
        QString Command;
        QString Label;
    } refused[] = {
        {QStringLiteral("/a/b.scr\n--root"), QStringLiteral("x")},
        {QStringLiteral("/a/b\\n.scr"), QStringLiteral("x")},
        {QStringLiteral("-/a/b.scr"), QStringLiteral("x")},
        {QStringLiteral("GL:/a/b.scr"), QStringLiteral("x")},
        {QStringLiteral("   "), QStringLiteral("x")},
        {QStringLiteral("/a/b.scr"), QStringLiteral("say \"hi\"")},
        {QStringLiteral("/a/b.scr"), QStringLiteral("two\nlines")},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(config.AddProgram(r.Command, r.Label), -1) << r.Command.toStdString();
        EXPECT_FALSE(config.ErrorString().isEmpty());
        // A refused add leaves the text exactly as loaded.
        EXPECT_EQ(config.Text(), original);
    }
    EXPECT_FALSE(config.RemoveProgram(QStringLiteral("/not/there.scr")));
    EXPECT_EQ(config.Text(), original);
    // A refused add or removal leaves the configuration unmodified.
    EXPECT_FALSE(config.IsModified());
}

TEST(XScreenSaverConfig, UnreadableOrUnwritableFilesAreReported)
{
    QTemporaryDir dir;
    TXScreenSaverConfig config;
    // The explicit length keeps the two NUL bytes: "programs:" (9) + 2 NULs + "binary" (6) = 17.
    EXPECT_FALSE(config.Load(Write(dir, QByteArray("programs:\0\0binary", 17))));
    EXPECT_FALSE(config.ErrorString().isEmpty());
    EXPECT_FALSE(config.Load(dir.path()));  // a folder
    EXPECT_FALSE(config.ErrorString().isEmpty());

    // A settings file whose folder is a file cannot be saved; the error names it.
    const QString blocker = Write(dir, "x", QStringLiteral("blocker"));
    // Loading succeeds even though the file's folder is in fact a file, using a minimal defaults
    // text; only Save fails, and the error names the blocking file.
    ASSERT_TRUE(config.Load(blocker + QStringLiteral("/.xscreensaver"), Write(dir, "*mode: random\n", "defaults")));
    EXPECT_GE(config.AddProgram(QStringLiteral("/s/x.scr"), QString()), 0);
    EXPECT_FALSE(config.Save());
    EXPECT_TRUE(config.ErrorString().contains(QStringLiteral("blocker")));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The failed save leaves the blocking file's content untouched.
    EXPECT_EQ(file.readAll(), QByteArray("x"));
}

TEST(XScreenSaverConfig, CommandLinesQuoteWhatTheShellWouldReadAndRefuseBlanks)
{
    struct TCase {
        QString Program;
        QStringList Args;
        std::optional<QString> Expected;
    };
    // Plain paths stay unquoted and shell characters get single quotes, so "A&B;$(x)" becomes
    // '/home/u/A&B;$(x).scr'; a blank, a single quote, a backslash or an empty argument gives no
    // command line.
    const TCase cases[] = {
        {QStringLiteral("/home/u/Saver.scr"), {QStringLiteral("--root")}, QStringLiteral("/home/u/Saver.scr --root")},
        {QStringLiteral("/home/u/A&B;$(x).scr"), {}, QStringLiteral("'/home/u/A&B;$(x).scr'")},
        {QStringLiteral("/home/u/Wörld.scr"), {}, QStringLiteral("/home/u/Wörld.scr")},
        {QStringLiteral("/home/u/My Saver.scr"), {}, std::nullopt},
        {QStringLiteral("/home/u/it's.scr"), {}, std::nullopt},
        {QStringLiteral("/home/u/a\\b.scr"), {}, std::nullopt},
        {QStringLiteral("/home/u/a.scr"), {QString()}, std::nullopt},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TXScreenSaverConfig::CommandLine(c.Program, c.Args), c.Expected) << c.Program.toStdString();
}

}  // namespace
