// The setup program run as a user runs it, on installers the real builder writes, with
// HOME, the XDG folders and the desktop folder in a temporary folder: what it installs,
// what the uninstaller leaves, and that faults leave nothing behind.

#include "output/FixtureProject.h"
#include "output/TCreateInstallationThread.h"
#include "stubs/TInstallerImage.h"
#include "stubs/setup/SetupFolders.h"
#include "stubs/setup/TInstallManifest.h"
#include "stubs/setup/TSetupWizard.h"
#include "system/TXScreenSaverConfig.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

// Everything below a folder: relative path to kind and content hash.
using TTree = std::map<QString, QString>;

// Walks every entry below root recursively, including hidden and system ones, and maps each path
// relative to root to "link <target>" for a symbolic link, "folder" for a directory, or the
// SHA-256 hex of a file's bytes. Two snapshots compare equal only when no entry was added,
// removed, retargeted or changed in content, so the tests compare them to show what a run touched.
// An empty folder gives an empty map.
TTree Snapshot(const QString& root)
{
    TTree tree;
    // NoDotAndDotDot keeps "." and ".." out; Hidden and System bring in dot files such as
    // .xscreensaver and special files. Without the FollowSymlinks flag the walk does not descend
    // through links.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QString value;
        // The link test must come first, because QFileInfo answers isDir through a link to a
        // folder, and that link would then be recorded as a plain "folder".
        if (info.isSymLink()) {
            value = QStringLiteral("link ") + info.symLinkTarget();
        } else if (info.isDir()) {
            value = QStringLiteral("folder");
        } else {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            value = QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
        }
        // Keys are relative to root, so two snapshots of the same folder taken before and after a
        // run line up entry by entry.
        tree[QDir(root).relativeFilePath(path)] = value;
    }
    return tree;
}

// Returns the size bytes that start at offset, which are the exact bytes the installer carries for
// one block. The tests compare these with installed files. Near the end of the file the read gives
// fewer bytes.
QByteArray Slice(const QString& path, qint64 offset, qint64 size)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    file.seek(offset);
    return file.read(size);
}

// Each test gets a fresh build sandbox, fixture project and temporary user folder. SetUp creates
// home/Desktop, data and config, so the folders that Environment names already exist and belong to
// every "before" snapshot, which the uninstaller must leave in place.
class SetupProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_fixture = MakeFixtureProject(m_box, m_project);
        for (const char* folder : {"home/Desktop", "data", "config"})
            QDir().mkpath(User(QLatin1String(folder)));
    }

    // Maps a relative path into the temporary user folder, for example "home" becomes <tmp>/home.
    // An absolute argument comes back unchanged, as QDir::filePath does.
    QString User(const QString& relative) const { return QDir(m_user.path()).filePath(relative); }

    // Starts from the real environment and sends HOME, the XDG data, config and desktop folders
    // into the temporary folder, so the setup program writes only there. The offscreen platform
    // lets Qt code run without a display. Leak detection is turned off so sanitizer leak reports
    // do not change exit codes.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        env.insert(QStringLiteral("HOME"), User(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), User(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), User(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DESKTOP_DIR"), User(QStringLiteral("home/Desktop")));
        return env;
    }

    // Runs the program with that environment and waits without limit. With a shell prefix, sh runs
    // the prefix and then exec "$0" "$@": the program becomes $0 and the args become $1 onward.
    // For example, prefix "ulimit -f 2048", program X and args {--silent} become sh running ulimit
    // and then exec X --silent. Arguments with spaces are never split, and the limits carry over
    // into the program.
    TRunResult Run(const QString& program, const QStringList& args, const QString& shellPrefix = QString()) const
    {
        QProcess process;
        process.setProcessEnvironment(Environment());
        if (shellPrefix.isEmpty()) {
            process.start(program, args);
        } else {
            // The program under limits the shell sets first; its arguments stay arguments.
            process.start(
                QStringLiteral("/bin/sh"),
                QStringList{QStringLiteral("-c"), shellPrefix + QStringLiteral("; exec \"$0\" \"$@\""), program} +
                    args);
        }
        TRunResult result;
        // If the program cannot start or ends by a signal, the result is returned untouched. A
        // crash therefore never counts as a normal exit code.
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
            return result;
        // Both streams are read only after the process has ended. QProcess keeps their output
        // until then.
        result.ExitCode = process.exitCode();
        result.Out = process.readAllStandardOutput();
        result.Err = process.readAllStandardError();
        return result;
    }

    // Settings with every option on, documents and pictures made in the media folder.
    TInstallData EveryOption()
    {
        TInstallData d;
        d.Title = QStringLiteral("Sea");
        d.Copyright = QStringLiteral("(c) Sea Works");
        d.WebSite = QStringLiteral("https://sea.example/saver");
        d.LicenseFile = m_fixture.License;
        d.BeforeFile = m_box.Media(QStringLiteral("before.txt"));
        d.AfterFile = m_box.Media(QStringLiteral("after.txt"));
        // One document holds a byte that is not valid UTF-8 and ends in CRLF, the other is UTF-8
        // ending in LF. Both must still be installed byte for byte.
        TBuildSandbox::WriteFile(d.BeforeFile, QByteArray("Caf\xe9 before\r\n"));
        TBuildSandbox::WriteFile(d.AfterFile, QByteArray("Danke sch\xc3\xb6n\n"));
        d.IconFile = m_box.Media(QStringLiteral("sea.ico"));
        // Its 32 by 32 size is checked again later on the installed Sea.png.
        EXPECT_TRUE(FixturePicture(32, 32, qRgb(0, 90, 200)).save(d.IconFile, "ICO"));
        d.BackgroundPicture = m_box.Media(QStringLiteral("setup.jpg"));
        EXPECT_TRUE(FixturePicture(64, 48, qRgb(0, 60, 90)).save(d.BackgroundPicture, "JPG"));
        d.UsePicture = true;
        d.UseBackground = true;
        d.DesktopTitle = QStringLiteral("Sea on the desk");
        d.ThemeName = QStringLiteral("Luna");
        d.BeginColor = 0xFF0000;
        // These flags decide which menu and desktop files the install test expects. Every
        // expectation there is derived from them.
        d.StartMenuGroup = d.InternetShortcut = d.UninstallIcon = d.ConfigureShortcut = d.RunShortcut = true;
        // With ReadmeIsBefore set, the readme shortcut is expected to open before.txt.
        d.DesktopIcon = d.ReadmeShortcut = d.ReadmeIsBefore = true;
        return d;
    }

    // Only the title and theme are set. The tests expect no licence, documents, shortcuts or
    // desktop icon from these settings.
    TInstallData NoOption()
    {
        TInstallData d;
        d.Title = QStringLiteral("Sea");
        d.ThemeName = QStringLiteral("Flat");
        return d;
    }

    // Runs the real builder thread to its end on m_project with these settings and records a
    // failure, with its reason, if the outcome is not Done. It returns the path of
    // Sea-Installer.exe in the sandbox output, so each call replaces the installer the previous
    // call built.
    QString Build(const TInstallData& data)
    {
        TRecorder recorder;
        TCreateInstallationThread thread(&recorder, m_project, m_box.Paths(),
                                         [this] { return MakeBuildCopy(m_project); });
        thread.PackPause_ms = 0;
        thread.InstallData = data;
        thread.start();
        // wait blocks until the thread ends, so the build is complete when Build returns.
        EXPECT_TRUE(thread.wait());
        EXPECT_EQ(thread.Outcome(), TBuildOutcome::Done) << thread.FailureReason.toStdString();
        return m_box.Output(QStringLiteral("Sea-Installer.exe"));
    }

    TBuildSandbox m_box;
    TScreenSaverFile m_project;
    TFixtureProject m_fixture;
    // The temporary user folder, removed with its contents when the fixture is destroyed.
    QTemporaryDir m_user;
};

// Runs desktop-file-validate on one desktop entry. A missing validator stops only this helper,
// because an ASSERT in a void function returns from that function. The entry passes when the
// validator exits with 0 and its combined output has no "error"; other warnings are allowed.
void ExpectValidDesktopFile(const QString& path)
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    ASSERT_FALSE(validator.isEmpty()) << "desktop-file-validate is needed";
    QProcess process;
    process.start(validator, {path});
    ASSERT_TRUE(process.waitForFinished(-1));
    const QByteArray out = process.readAllStandardOutput() + process.readAllStandardError();
    EXPECT_EQ(process.exitCode(), 0) << path.toStdString() << "\n" << out.toStdString();
    EXPECT_FALSE(out.contains("error")) << out.toStdString();
}

// Reads a file as UTF-8. A file that cannot be opened records a failure and yields an empty
// string.
QString ReadText(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

TEST_F(SetupProgramTest, InstallsEveryOptionAndUninstallsToTheFoldersAsTheyWere)
{
    struct TCase {
        const char* Name;
        TInstallData Data;
        QString Target;        // empty: the default folder
        bool UninstallBeside;  // run the uninstall program in the folder, else the installer's --uninstall
    };
    // The first case installs to the default folder and uninstalls through the program beside the
    // files. The second case names a target with a space and uninstalls through the installer's
    // --uninstall, so both targets and both uninstall routes are covered.
    const TCase cases[] = {
        {"every option on", EveryOption(), QString(), true},
        {"every option off", NoOption(), User(QStringLiteral("Savers/Sea Here")), false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString installer = Build(c.Data);
        // Build writes only inside the sandbox, so this snapshot shows the user folder as it was
        // before any install.
        const TTree before = Snapshot(m_user.path());
        QStringList args{QStringLiteral("--silent")};
        if (!c.Target.isEmpty())
            args << QStringLiteral("--target") << c.Target;
        const TRunResult install = Run(installer, args);
        ASSERT_EQ(install.ExitCode, 0) << install.Err.toStdString();
        // Without --target, the installer places the files under XDG_DATA_HOME at
        // tavolin/screensavers/<title>.
        const QString target = c.Target.isEmpty() ? User(QStringLiteral("data/tavolin/screensavers/Sea")) : c.Target;

        // Every entry and document, byte for byte.
        TInstallerImage image;
        QString error;
        ASSERT_TRUE(ReadInstallerImage(installer, image, error)) << error.toStdString();
        // Every entry and every document must match its slice of the installer. Icon and
        // background blocks are skipped; the icon is checked below as a converted Sea.png.
        for (const auto* blocks : {&image.Entries, &image.Documents}) {
            for (const TInstallerBlock& block : *blocks) {
                if (block.Role == QLatin1String("icon") || block.Role == QLatin1String("background"))
                    continue;
                EXPECT_EQ(ReadAll(QDir(target).filePath(block.Name)), Slice(installer, block.Offset, block.Size))
                    << block.Name.toStdString();
            }
        }
        // The uninstall program is the installer's leading bytes up to image.Start, the part
        // before the packed data.
        EXPECT_EQ(ReadAll(QDir(target).filePath(QStringLiteral("uninstall"))), Slice(installer, 0, image.Start));

        // The installed screen saver reads back every item from its package.
        const TRunResult list = Run(QDir(target).filePath(QStringLiteral("Sea.scr")), {QStringLiteral("--list")});
        EXPECT_EQ(list.ExitCode, 0) << list.Err.toStdString();
        EXPECT_TRUE(list.Out.contains("form: packed screen saver")) << list.Out.toStdString();
        // The counts come from the project. With 3 media and 2 music items, for example, the line
        // must read "items: 3 media, 2 music".
        EXPECT_TRUE(list.Out.contains(QStringLiteral("items: %1 media, %2 music")
                                          .arg(m_project.MediaList().Count())
                                          .arg(m_project.MusicList().Count())
                                          .toUtf8()));

        // Menu, desktop icon: exactly the entries the options ask for, all valid.
        const TInstallData& d = c.Data;
        // The same id MenuId gives for the title "Sea".
        const QString id = QStringLiteral("tavolin-sea");
        // Each row gives a file, whether the options require it, and a line it must hold. For the
        // all-off settings every Expected is false, so each file must be absent.
        const struct {
            QString Path;
            bool Expected;
            QString Holds;
        } files[] = {
            {User("data/applications/" + id + "-run.desktop"), d.StartMenuGroup && d.RunShortcut,
             "Exec=" + target + "/Sea.scr z"},
            {User("data/applications/" + id + "-configure.desktop"), d.StartMenuGroup && d.ConfigureShortcut,
             "Exec=" + target + "/Sea.scr v"},
            {User("data/applications/" + id + "-web.desktop"), d.StartMenuGroup && d.InternetShortcut,
             QStringLiteral("URL=https://sea.example/saver")},
            {User("data/applications/" + id + "-readme.desktop"), d.StartMenuGroup && d.ReadmeShortcut,
             "Exec=xdg-open " + target + "/before.txt"},
            {User("data/applications/" + id + "-uninstall.desktop"), d.StartMenuGroup && d.UninstallIcon,
             "Exec=" + target + "/uninstall"},
            {User("data/desktop-directories/" + id + ".directory"), d.StartMenuGroup, QStringLiteral("Name=Sea")},
            {User("config/menus/applications-merged/" + id + ".menu"), d.StartMenuGroup,
             "<Filename>" + id + "-run.desktop</Filename>"},
            {User("home/Desktop/" + id + ".desktop"), d.DesktopIcon, QStringLiteral("Name=Sea on the desk")},
        };
        for (const auto& f : files) {
            EXPECT_EQ(QFileInfo::exists(f.Path), f.Expected) << f.Path.toStdString();
            if (!f.Expected)
                continue;
            EXPECT_TRUE(ReadText(f.Path).contains(f.Holds)) << f.Path.toStdString() << "\n"
                                                            << ReadText(f.Path).toStdString();
            // The .menu file is XML, not a desktop entry, so the validator is not run on it.
            if (!f.Path.endsWith(QLatin1String(".menu")))
                ExpectValidDesktopFile(f.Path);
        }
        // Sea.png is checked only when a menu entry or desktop icon is made.
        if (d.StartMenuGroup || d.DesktopIcon) {
            // The packed icon became a PNG of its size.
            const QImage icon(QDir(target).filePath(QStringLiteral("Sea.png")));
            EXPECT_EQ(icon.size(), QSize(32, 32));
        }

        // Registered with XScreenSaver, under a command it can keep.
        if (TXScreenSaverConfig::IsInstalled()) {
            TXScreenSaverConfig config;
            ASSERT_TRUE(config.Load(User(QStringLiteral("home/.xscreensaver"))));
            int found = 0;
            for (const auto& program : config.Programs()) {
                if (program.Label != QLatin1String("Sea"))
                    continue;
                ++found;
                // The first word of the command, the program path.
                const QString path = program.Command.section(u' ', 0, 0);
                EXPECT_EQ(QFileInfo(path).canonicalFilePath(),
                          QFileInfo(QDir(target).filePath(QStringLiteral("Sea.scr"))).canonicalFilePath());
                // simplified collapses runs of spaces first, so the rest after the first space
                // compares as exactly "--root".
                EXPECT_EQ(program.Command.simplified().section(u' ', 1), QStringLiteral("--root"));
            }
            EXPECT_EQ(found, 1);
        }

        // Installing again over the same title replaces it, a file of it the user changed too.
        const QString archive = QDir(target).filePath(QStringLiteral("Sea.mda"));
        // A reinstall with the same arguments must put back the packed bytes over the user's
        // "changed" file.
        const QByteArray packed = ReadAll(archive);
        TBuildSandbox::WriteFile(archive, "changed");
        const TRunResult again = Run(installer, args);
        ASSERT_EQ(again.ExitCode, 0) << again.Err.toStdString();
        EXPECT_EQ(ReadAll(archive), packed);

        // A file the user adds, and one the user changes, stay; so do their folders.
        TBuildSandbox::WriteFile(QDir(target).filePath(QStringLiteral("my notes.txt")), "mine");
        {
            // Appending one byte makes the file differ from what was installed, so the uninstaller
            // must keep it.
            QFile changed(QDir(target).filePath(QStringLiteral("Sea.ssp")));
            ASSERT_TRUE(changed.open(QIODevice::Append));
            changed.write("x");
        }
        const TTree installed = Snapshot(m_user.path());
        // The second case drops the leading --silent from args and keeps the --target pair. For
        // example, {--silent, --target, X} becomes {--uninstall, --silent, --target, X}.
        const TRunResult uninstall = c.UninstallBeside
            ? Run(QDir(target).filePath(QStringLiteral("uninstall")), {QStringLiteral("--silent")})
            : Run(installer, QStringList{QStringLiteral("--uninstall"), QStringLiteral("--silent")} + args.mid(1));
        ASSERT_EQ(uninstall.ExitCode, 0) << uninstall.Err.toStdString();
        // As before, but for the two kept files and the folders holding them.
        TTree expected = before;
        // Each kept file takes its hash from the installed snapshot, and every folder above it up
        // to the user root is expected as "folder". For data/tavolin/screensavers/Sea/Sea.ssp this
        // adds .../Sea, data/tavolin/screensavers, data/tavolin and data.
        for (const QString& name : {QStringLiteral("my notes.txt"), QStringLiteral("Sea.ssp")}) {
            QString path = QDir(m_user.path()).relativeFilePath(QDir(target).filePath(name));
            expected[path] = installed.at(path);
            while (path.contains(u'/')) {
                path = path.section(u'/', 0, -2);
                expected[path] = QStringLiteral("folder");
            }
        }
        EXPECT_EQ(Snapshot(m_user.path()), expected);
        // Clears what the test kept, so the next case starts from "before". It removes the target,
        // then walks up to the user root removing each parent that was not there before. rmdir
        // removes only empty folders.
        QDir(target).removeRecursively();
        for (QString folder = QFileInfo(target).path(); folder != m_user.path(); folder = QFileInfo(folder).path())
            if (!before.count(QDir(m_user.path()).relativeFilePath(folder)))
                QDir().rmdir(folder);
        // Fatal, because the next case compares against the same "before" snapshot.
        ASSERT_EQ(Snapshot(m_user.path()), before);
    }
}

// Limits the installer's file size so a later write fails. The install must report the failure,
// name Sea.mda and leave the user folder exactly as it was, which means the documents it already
// wrote are removed.
TEST_F(SetupProgramTest, InterruptedInstallLeavesNothingBehind)
{
    const QString installer = Build(EveryOption());
    const TTree before = Snapshot(m_user.path());
    // Files may grow to 2 MB: the media archive (above 3 MB) cannot be written after the
    // documents were.
    const TRunResult run = Run(installer, {QStringLiteral("--silent")}, QStringLiteral("trap '' XFSZ; ulimit -f 2048"));
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_TRUE(run.Err.contains("Sea.mda")) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains("Nothing was installed")) << run.Err.toStdString();
    EXPECT_EQ(Snapshot(m_user.path()), before);
}

// The installer's bytes with a change at a found place.
QByteArray Damaged(const QByteArray& bytes, const QByteArray& find, const QByteArray& replace)
{
    QByteArray out = bytes;
    const qsizetype at = out.lastIndexOf(find);
    EXPECT_GE(at, 0) << find.toStdString();
    out.replace(at, find.size(), replace);
    return out;
}

// Four bytes, little-endian. For example, 300 becomes 2C 01 00 00.
QByteArray Int32(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

TEST_F(SetupProgramTest, DamagedOrHostileInstallersWriteNothing)
{
    const QString installer = Build(EveryOption());
    const QByteArray good = ReadAll(installer);
    TInstallerImage image;
    QString error;
    ASSERT_TRUE(ReadInstallerImage(installer, image, error));
    // The last entry. Its size as four bytes followed by its first 16 data bytes forms a pattern
    // to find; swapping in size+100 makes the entry claim 100 bytes beyond the end.
    const TInstallerBlock& scr = image.Entries.back();
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        const char* Says;
    };
    const TCase cases[] = {
        {"truncated", good.left(good.size() - 1000), "damaged"},
        {"entry running past the end",
         Damaged(good, Int32(static_cast<qint32>(scr.Size)) + Slice(installer, scr.Offset, 16),
                 Int32(static_cast<qint32>(scr.Size + 100)) + Slice(installer, scr.Offset, 16)),
         "damaged"},
        {"entry name climbing out", Damaged(good, "Sea.ssp", "../a.ss"), "not a plain file name"},
        {"absolute entry name", Damaged(good, "Sea.mda", "/tmp/ab"), "not a plain file name"},
        {"document name climbing out", Damaged(good, "license.txt", "../../x.txt"), "not a plain file name"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The same path serves every case. It is removed and rewritten, and it takes the built
        // installer's permissions so it can run.
        const QString path = m_box.Output(QStringLiteral("Damaged-Installer.exe"));
        QFile::remove(path);
        TBuildSandbox::WriteFile(path, c.Bytes);
        QFile::setPermissions(path, QFile::permissions(installer));
        const TTree before = Snapshot(m_user.path());
        const TRunResult run = Run(path, {QStringLiteral("--silent")});
        // A refused installer must exit with exactly 1, give the case's message and change nothing
        // in the user folder.
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.Err.contains(c.Says)) << run.Err.toStdString();
        EXPECT_EQ(Snapshot(m_user.path()), before);
        // The argument is absolute, so User returns /tmp/ab itself, the place the absolute entry
        // name points at.
        EXPECT_FALSE(QFileInfo::exists(User(QStringLiteral("/tmp/ab"))));
    }
}

// Installs, then appends one record at a time to the uninstall list, each naming something the
// install did not make. Every case must exit with 1, say "damaged" and change nothing. With the
// original list back, the uninstall must succeed, leave the user's file and remove the target.
TEST_F(SetupProgramTest, UninstallRefusesAListNamingAnythingElse)
{
    const QString installer = Build(EveryOption());
    const QString target = User(QStringLiteral("Apps/Sea"));
    ASSERT_EQ(Run(installer, {QStringLiteral("--silent"), QStringLiteral("--target"), target}).ExitCode, 0);
    const QString victim = User(QStringLiteral("home/precious.txt"));
    TBuildSandbox::WriteFile(victim, "keep me");
    const QString manifest = QDir(target).filePath(TInstallManifest::FileName());
    const QByteArray original = ReadAll(manifest);
    const QFileInfo info(victim);
    // Carries the victim's real size and modification time in milliseconds, so only the path sets
    // this record apart from an installed file.
    const QString file =
        QStringLiteral("file\t%1\t%2\t%3\n").arg(victim).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    const struct {
        const char* Name;
        QString Line;
    } cases[] = {
        {"a file of the user", file},
        {"a path that climbs out", "file\t" + target + "/../../home/precious.txt\t7\t0\n"},
        {"a relative path", QStringLiteral("file\thome/precious.txt\t7\t0\n")},
        {"the home folder", "folder\t" + User(QStringLiteral("home")) + "\n"},
        {"another settings file", "xscreensaver\t" + victim + "\tx\n"},
        {"a line that is no record", QStringLiteral("remove\teverything\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TBuildSandbox::WriteFile(manifest, original + c.Line.toUtf8());
        const TTree before = Snapshot(m_user.path());
        const TRunResult run = Run(QDir(target).filePath(QStringLiteral("uninstall")), {QStringLiteral("--silent")});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.Err.contains("damaged")) << run.Err.toStdString();
        EXPECT_EQ(Snapshot(m_user.path()), before);
    }
    TBuildSandbox::WriteFile(manifest, original);
    EXPECT_EQ(Run(QDir(target).filePath(QStringLiteral("uninstall")), {QStringLiteral("--silent")}).ExitCode, 0);
    EXPECT_EQ(ReadAll(victim), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(SetupProgramTest, InternetShortcutOnlyForWebAddresses)
{
    const struct {
        const char* WebSite;
        const char* Url;  // empty: no shortcut
    } cases[] = {
        {"sea.example/saver", "URL=http://sea.example/saver"},
        {"HTTPS://Sea.example/a b", "URL=https://sea.example/a%20b"},
        {"ftp://sea.example/file", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.WebSite);
        TInstallData d = NoOption();
        d.WebSite = QString::fromLatin1(c.WebSite);
        d.StartMenuGroup = d.InternetShortcut = true;
        const QString target = User(QStringLiteral("Apps/Sea"));
        const TRunResult run = Run(Build(d), {QStringLiteral("--silent"), QStringLiteral("--target"), target});
        ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        const QString web = User(QStringLiteral("data/applications/tavolin-sea-web.desktop"));
        // A non-empty Url means a shortcut is expected.
        if (*c.Url) {
            EXPECT_TRUE(ReadText(web).contains(QLatin1String(c.Url))) << ReadText(web).toStdString();
            ExpectValidDesktopFile(web);
        } else {
            EXPECT_FALSE(QFileInfo::exists(web));
            EXPECT_TRUE(run.Out.contains("no Internet shortcut")) << run.Out.toStdString();
        }
        ASSERT_EQ(Run(QDir(target).filePath(QStringLiteral("uninstall")), {QStringLiteral("--silent")}).ExitCode, 0);
    }
}

// A target already holding a different Sea.ssp must be refused with exit 1 and "already exists".
// The snapshot hashes show the user's file is untouched.
TEST_F(SetupProgramTest, AFolderHoldingOtherFilesOfTheSameNamesIsNotWrittenOver)
{
    const QString installer = Build(NoOption());
    const QString target = User(QStringLiteral("Apps/Sea"));
    QDir().mkpath(target);
    TBuildSandbox::WriteFile(QDir(target).filePath(QStringLiteral("Sea.ssp")), "the user's own project");
    const TTree before = Snapshot(m_user.path());
    const TRunResult run = Run(installer, {QStringLiteral("--silent"), QStringLiteral("--target"), target});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains("already exists")) << run.Err.toStdString();
    EXPECT_EQ(Snapshot(m_user.path()), before);
}

// Creates one QApplication for the process only if none exists, so later calls reuse it. argc and
// argv are static because QApplication keeps references to them for its whole life.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "tavolin_setup_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// Drives the wizard in this process, with its folders in the temporary user folder. Next is
// clicked until Finish and each page is recorded; the run stops at 10 pages if Finish never comes.
TEST_F(SetupProgramTest, WizardShowsThePagesItsInstallerHasAndInstalls)
{
    EnsureApplication();
    using P = TSetupWizard::TPage;
    struct TCase {
        const char* Name;
        TInstallData Data;
        std::vector<P> Pages;
    };
    const TCase cases[] = {
        {"every option on",
         EveryOption(),
         {P::Welcome, P::License, P::Before, P::Folder, P::Progress, P::After, P::Finish}},
        {"every option off", NoOption(), {P::Welcome, P::Folder, P::Progress, P::Finish}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString installer = Build(c.Data);
        TInstallerImage image;
        QString error;
        ASSERT_TRUE(ReadInstallerImage(installer, image, error));
        TSetupFolders folders;
        folders.Home = User(QStringLiteral("home"));
        folders.DataHome = User(QStringLiteral("data"));
        folders.ConfigHome = User(QStringLiteral("config"));
        folders.Desktop = User(QStringLiteral("home/Desktop"));
        folders.XScreenSaverFile = User(QStringLiteral("home/.xscreensaver"));
        TSetupInstaller setup(installer, image, folders);
        TSetupWizard wizard(setup, image);
        const QString target = User(QStringLiteral("Wizard/") + QLatin1String(c.Name));
        wizard.SetFolder(target);
        wizard.show();
        auto button = [&](const char* name) { return wizard.findChild<QAbstractButton*>(QLatin1String(name)); };
        std::vector<P> pages{wizard.Page()};
        while (wizard.Page() != P::Finish && pages.size() < 10) {
            // Next stays off until Accept is clicked.
            if (wizard.Page() == P::License) {
                // Declining keeps Next off: nothing is installed without the licence.
                EXPECT_FALSE(button("Next")->isEnabled());
                button("Accept")->click();
            }
            EXPECT_TRUE(button("Next")->isEnabled());
            button("Next")->click();
            // Progress is recorded before waiting, since the page moves on once the install ends.
            // Cancel must be off meanwhile. qWaitFor keeps the event loop running for up to 120
            // seconds.
            if (wizard.Page() == P::Progress) {
                pages.push_back(P::Progress);
                EXPECT_FALSE(button("Cancel")->isEnabled());
                ASSERT_TRUE(QTest::qWaitFor([&] { return wizard.Page() != P::Progress; }, 120000));
            }
            pages.push_back(wizard.Page());
        }
        EXPECT_EQ(pages, c.Pages);
        EXPECT_TRUE(QFileInfo(QDir(target).filePath(QStringLiteral("Sea.scr"))).isExecutable());
        EXPECT_TRUE(QFileInfo::exists(QDir(target).filePath(TInstallManifest::FileName())));
        // Back and Cancel are hidden on the Finish page.
        EXPECT_FALSE(button("Back")->isVisible());
        EXPECT_FALSE(button("Cancel")->isVisible());
        // The StartNow box is cleared before Next closes the wizard.
        button("StartNow")->setChecked(false);
        button("Next")->click();
        EXPECT_EQ(wizard.result(), QDialog::Accepted);
        QStringList kept;
        // Nothing was changed after the install, so the uninstall keeps no file and removes the
        // target.
        ASSERT_TRUE(UninstallFolder(target, folders, kept, error)) << error.toStdString();
        EXPECT_TRUE(kept.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

// Encodes and decodes an uninstall list. The tab and newline in the title come back as spaces,
// giving "Sea Deep Blue", and every record comes back equal. Four broken texts must each fail with
// a message: an empty text, a wrong first line, a size that is not a number, and a folder line
// with an extra field.
TEST(SetupNames, UninstallListReadsBackWhatItWrote)
{
    TInstallManifest manifest;
    manifest.Title = QStringLiteral("Sea\tDeep\nBlue");
    using K = TManifestRecord::TKind;
    manifest.Records = {
        {K::Folder, QStringLiteral("/h/.local/share/Sea Deep"), 0, 0, {}},
        {K::File, QStringLiteral("/h/.local/share/Sea Deep/Sea.scr"), 123, 1797374083158, {}},
        {K::Link, QStringLiteral("/h/.local/share/tavolin/screensavers/s.scr"), 0, 0, QStringLiteral("/x/Sea.scr")},
        {K::XScreenSaverMade, QStringLiteral("/h/.xscreensaver"), 0, 0, QStringLiteral("ab12")},
        {K::XScreenSaver, QStringLiteral("/h/.xscreensaver"), 0, 0, QStringLiteral("/x/s.scr --root")},
    };
    QString error;
    const auto read = TInstallManifest::Decode(manifest.Encode(), error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->Title, QStringLiteral("Sea Deep Blue"));
    EXPECT_EQ(read->Records, manifest.Records);
    for (const char* text : {"", "not a list\n", "tavolin-install-manifest 1\nfile\t/a\tsize\t1\n",
                             "tavolin-install-manifest 1\nfolder\t/a\textra\n"}) {
        EXPECT_FALSE(TInstallManifest::Decode(text, error)) << text;
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(SetupNames, DesktopExecQuotesReservedCharacters)
{
    const struct {
        QStringList Args;
        QString Exec;
    } cases[] = {
        {{QStringLiteral("/a/Sea.scr"), QStringLiteral("z")}, QStringLiteral("/a/Sea.scr z")},
        {{QStringLiteral("/a b/Sea Saver.scr"), QStringLiteral("v")}, QStringLiteral("\"/a b/Sea Saver.scr\" v")},
        {{QStringLiteral("/a/100% $x.scr")}, QStringLiteral("\"/a/100%% \\\\$x.scr\"")},
        {{QStringLiteral("/a/say \"hi\".scr")}, QStringLiteral("\"/a/say \\\\\"hi\\\\\".scr\"")},
        {{QStringLiteral("/a/back\\slash")}, QStringLiteral("\"/a/back\\\\\\\\slash\"")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopExec(c.Args), c.Exec) << c.Args.join(u' ').toStdString();
}

// Path parts and punctuation are dropped from the folder name, and outer spaces and a trailing dot
// are trimmed. The id is lower-cased, with each character outside a-z and 0-9 becoming "-", so "ö"
// gives "w-rld". A title left with nothing falls back to "Screen Saver" and "tavolin-screensaver".
TEST(SetupNames, TitlesBecomeSafeFolderNamesAndMenuIds)
{
    const struct {
        QString Title, Safe, Id;
    } cases[] = {
        {QStringLiteral("Sea"), QStringLiteral("Sea"), QStringLiteral("tavolin-sea")},
        {QStringLiteral("../Sea: Deep?"), QStringLiteral("Sea Deep"), QStringLiteral("tavolin-sea-deep")},
        {QStringLiteral(" Wörld Saver. "), QStringLiteral("Wörld Saver"), QStringLiteral("tavolin-w-rld-saver")},
        {QStringLiteral("/"), QStringLiteral("Screen Saver"), QStringLiteral("tavolin-screensaver")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SafeTitle(c.Title), c.Safe) << c.Title.toStdString();
        EXPECT_EQ(MenuId(c.Title), c.Id) << c.Title.toStdString();
    }
}

}  // namespace
