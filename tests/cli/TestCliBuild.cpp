// tavolin-cli build, run as a user would: its own app folder, a project file, the console.

#include "output/FixtureProject.h"

#include <csignal>

namespace {

// Each test runs a copy of tavolin-cli placed in its own sandbox, with XDG data and config pointed
// at a sandbox folder, so the folders the program derives from either land inside the test's box.
class CliBuildTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_cli = m_box.Path(QStringLiteral("tavolin-cli"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAVOLIN_APP_DIR "/tavolin-cli"), m_cli));
        m_data = m_box.Path(QStringLiteral("xdg-data"));
        // m_data serves as both XDG_DATA_HOME and XDG_CONFIG_HOME, so the system screen saver
        // folder is m_data/tavolin/screensavers.
        QDir().mkpath(m_data);
    }
    // Writes Sea.ssp into the sandbox or into folder, then closes the project before the program
    // reads it. A failed SaveAs is only an EXPECT, so the test still goes on with the path.
    QString SaveProject(TScreenSaverFile& project, const QString& folder = QString())
    {
        const QString path =
            folder.isEmpty() ? m_box.Path(QStringLiteral("Sea.ssp")) : QDir(folder).filePath(QStringLiteral("Sea.ssp"));
        EXPECT_TRUE(project.SaveAs(path));
        project.Close();
        return path;
    }
    void Start(QProcess& process, const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_data);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_data);
        // Leak reports of AddressSanitizer builds are turned off, since they would change the exit
        // code and stderr the tests compare.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        // When m_tempFolder is set, TMPDIR redirects the program's temporary folder. The separate
        // runtime folder is made owner-only, the mode the toolkit requires of a runtime folder.
        if (!m_tempFolder.isEmpty()) {
            env.insert(QStringLiteral("TMPDIR"), m_tempFolder);
            // Else the toolkit makes its runtime folder in the temporary folder.
            const QString runtime = m_box.Path(QStringLiteral("runtime"));
            QDir().mkpath(runtime);
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        }
        process.setProcessEnvironment(env);
        // "build" is always the first argument, so cases list only what follows it.
        process.start(m_cli, QStringList{QStringLiteral("build")} + args);
        ASSERT_TRUE(process.waitForStarted());
    }
    TRunResult Build(const QStringList& args)
    {
        QProcess process;
        Start(process, args);
        TRunResult result;
        // When waiting fails, the result is returned as default-constructed, with no output read.
        if (!process.waitForFinished(-1))
            return result;
        result.ExitCode = process.exitCode();
        result.Out = process.readAllStandardOutput();
        result.Err = process.readAllStandardError();
        return result;
    }

    TBuildSandbox m_box;
    QString m_cli;
    QString m_data;
    QString m_tempFolder;  // the temporary folder the program is given, when set
};

TEST_F(CliBuildTest, ExeBuildShowsItsStagesAndPrintsThePath)
{
    TScreenSaverFile project;
    MakeFixtureProject(m_box, project);
    const QString file = SaveProject(project);
    // The whole of stdout is compared: each stage line, then the written path, each ending in
    // '\n'.
    const TRunResult result = Build({file, QStringLiteral("--exe")});
    ASSERT_EQ(result.ExitCode, 0) << result.Err.toStdString();
    const QString exe = m_box.Output(QStringLiteral("Sea.exe"));
    EXPECT_EQ(result.Out,
              QStringLiteral("Verifying Files\nCreating Stand-Alone Playable EXE File\n%1\n").arg(exe).toUtf8());
    const QByteArray bytes = ReadAll(exe);
    // The last four bytes of every built .exe must read 0xFFEEFFEE;
    // TargetChoosesThePlayerStubOfEachOutput checks the same value.
    EXPECT_EQ(static_cast<quint32>(Int32At(bytes, bytes.size() - 4)), 0xFFEEFFEEu);
}

TEST_F(CliBuildTest, InstallerTakesItsSettingsFromJson)
{
    TScreenSaverFile project;
    const TFixtureProject f = MakeFixtureProject(m_box, project);
    const QString file = SaveProject(project);
    const QString settings = m_box.Path(QStringLiteral("install.json"));
    // The JSON overrides only four settings. The lines checked below mix these with values the
    // build sets on its own, so both sources must reach the installer.
    TBuildSandbox::WriteFile(settings,
                             QStringLiteral(R"({"DesktopTitle": "Desk", "UseBackground": false, "LicenseFile": "%1",
        "EndColor": 255})")
                                 .arg(f.License)
                                 .toUtf8());
    const TRunResult result =
        Build({file, QStringLiteral("--installer"), QStringLiteral("--install-settings"), settings});
    ASSERT_EQ(result.ExitCode, 0) << result.Err.toStdString();
    EXPECT_TRUE(
        result.Out.startsWith("Verifying Files\nCreating Screen Saver\nCreating Self-Installation setup program\n"));
    const QString installer = m_box.Output(QStringLiteral("Sea-Installer.exe"));
    EXPECT_TRUE(result.Out.endsWith((installer + QStringLiteral("\n")).toUtf8()));

    // The installer is copied to a fresh folder and run with --list, which reports its settings
    // instead of installing.
    QTemporaryDir run;
    const QString copy = run.filePath(QStringLiteral("Sea-Installer.exe"));
    QFile::copy(installer, copy);
    const TRunResult list = RunProgram(copy, {QStringLiteral("--list")});
    ASSERT_EQ(list.ExitCode, 0) << list.Err.toStdString();
    // The license file is listed by the name license.txt, although the JSON gives the fixture's
    // full path.
    for (const char* line :
         {"Title: Sea\n", "Copyright: (c) Sea Works\n", "DesktopTitle: Desk\n", "UseBackground: 0\n",
          "LicenseFile: license.txt\n", "BeginColor: 16711680\n", "EndColor: 255\n", "GradientDirection: 2\n",
          "StartMenuGroup: 1\n", "UninstallIcon: 1\n", "RunShortcut: 1\n", "ReadmeIsBefore: 1\n", "ThemeName: Luna\n"})
        EXPECT_TRUE(list.Out.contains(line)) << line;
}

TEST_F(CliBuildTest, InstallerBuiltInItsProjectsFolderLeavesEveryFileThereAsItWas)
{
    // The temporary folder is the project's own folder, which also holds files of the names
    // a package is made of.
    TScreenSaverFile project;
    MakeFixtureProject(m_box, project);
    const QString folder = m_box.Path(QStringLiteral("Projects"));
    QDir().mkpath(folder);
    const QString file = SaveProject(project, folder);
    // These files bear names the build uses for package parts, in the folder that also serves as
    // its temporary folder; the build must not read, overwrite or delete them.
    for (const char* name : {"Sea.mda", "Sea.001", "Sea.scr"})
        TBuildSandbox::WriteFile(QDir(folder).filePath(QLatin1String(name)), QByteArray("the user's own ") + name);
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // File contents are saved in the listing's order, so the sorted listing after the build can be
    // compared index by index.
    std::vector<QByteArray> before;
    for (const QString& entry : entries)
        before.push_back(ReadAll(QDir(folder).filePath(entry)));
    // Setting this before Build makes Start pass the project folder as TMPDIR.
    m_tempFolder = folder;

    const TRunResult result = Build({file, QStringLiteral("--installer")});
    ASSERT_EQ(result.ExitCode, 0) << result.Err.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), entries);
    for (qsizetype i = 0; i < entries.size(); ++i)
        EXPECT_EQ(ReadAll(QDir(folder).filePath(entries.at(i))), before.at(static_cast<size_t>(i)))
            << entries.at(i).toStdString();

    QTemporaryDir run;
    const QString copy = run.filePath(QStringLiteral("Sea-Installer.exe"));
    ASSERT_TRUE(QFile::copy(m_box.Output(QStringLiteral("Sea-Installer.exe")), copy));
    const TRunResult list = RunProgram(copy, {QStringLiteral("--list")});
    ASSERT_EQ(list.ExitCode, 0) << list.Err.toStdString();
    // The installer must still carry entries of all four names, built by the program and not taken
    // from the user's files.
    for (const char* entry : {"entry\tSea.mda\t", "entry\tSea.ssp\t", "entry\tSea.001\t", "entry\tSea.scr\t"})
        EXPECT_TRUE(list.Out.contains(entry)) << entry;
}

TEST_F(CliBuildTest, BadInputFailsWithAMessage)
{
    TScreenSaverFile project;
    MakeFixtureProject(m_box, project);
    const QString missing = m_box.Media(QStringLiteral("gone.mp3"));
    TItemRecord& gone = project.MusicList().Add();
    gone.FileName = missing;
    gone.Offset = OffsetSeparateFile;  // stays in the list when the project is read
    gone.Kind = KindAudio;
    const QString file = SaveProject(project);
    const QString badJson = m_box.Path(QStringLiteral("bad.json"));
    // One file names an unknown key; the next gives a known key a value of the wrong type.
    TBuildSandbox::WriteFile(badJson, R"({"Colour": 1})");
    const QString wrongType = m_box.Path(QStringLiteral("wrong.json"));
    TBuildSandbox::WriteFile(wrongType, R"({"UsePicture": "yes"})");

    // Each case must exit with code 1 and print its text in stderr. The first case gives the full
    // message, with the "\r\n" inside it.
    const struct {
        QStringList Args;
        QByteArray Err;
    } cases[] = {
        {{file, QStringLiteral("--exe")},
         (missing + QStringLiteral("\r\n does not exist, Processing is halted.\n")).toUtf8()},
        {{m_box.Path(QStringLiteral("nothing.ssp")), QStringLiteral("--exe")}, "does not exist"},
        {{file, QStringLiteral("--installer"), QStringLiteral("--install-settings"), badJson},
         "unknown installation setting \"Colour\""},
        {{file, QStringLiteral("--installer"), QStringLiteral("--install-settings"), wrongType}, "wrong type"},
        {{file}, "usage:"},
        {{file, QStringLiteral("--exe"), QStringLiteral("--installer")}, "choose one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.join(QLatin1Char(' ')).toStdString());
        const TRunResult result = Build(c.Args);
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_TRUE(result.Err.contains(c.Err)) << result.Err.toStdString();
    }
    // No failed case may leave a file in Output.
    EXPECT_EQ(QDir(m_box.Path(QStringLiteral("Output"))).entryList(QDir::Files), QStringList());
}

TEST_F(CliBuildTest, ScreenSaverGoesToTheSystemFolderOrTheOutputFolder)
{
    TScreenSaverFile project;
    // A title holding "/" tests the file naming. Both names start with '.', which is why the
    // listings include hidden files.
    MakeFixtureProject(m_box, project, QStringLiteral("../My.scrap"));
    const QString file = SaveProject(project);
    const QString chosen = m_box.Path(QStringLiteral("chosen"));
    const TRunResult there = Build({file, QStringLiteral("--screensaver"), QStringLiteral("--output"), chosen});
    ASSERT_EQ(there.ExitCode, 0) << there.Err.toStdString();
    EXPECT_EQ(QDir(chosen).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral(".._My.scrap.scr"), QStringLiteral(".._My.scrap.ssp")}));
    const TRunResult system = Build({file, QStringLiteral("--screensaver")});
    ASSERT_EQ(system.ExitCode, 0) << system.Err.toStdString();
    const QString folder = m_data + QStringLiteral("/tavolin/screensavers");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral(".._My.scrap.scr"), QStringLiteral(".._My.scrap.ssp")}));
    // The installed screen saver still reports the title as typed, not the file-safe form.
    const TRunResult list = RunProgram(folder + QStringLiteral("/.._My.scrap.scr"), {QStringLiteral("--list")});
    EXPECT_EQ(list.ExitCode, 0) << list.Err.toStdString();
    EXPECT_TRUE(list.Out.contains("project: ../My.scrap\n"));
}

TEST_F(CliBuildTest, TargetChoosesThePlayerStubOfEachOutput)
{
    TScreenSaverFile project;
    MakeFixtureProject(m_box, project);
    const QString file = SaveProject(project);
    // Each stub is a distinct byte pattern, so the start of the output shows which stub was used.
    const QByteArray windowsExe = Pattern(2048, 21);
    const QByteArray windowsScr = Pattern(1024, 22);
    m_box.WriteWindowsStub(QStringLiteral("Execute.bin"), windowsExe);
    m_box.WriteWindowsStub(QStringLiteral("Screensaver.bin"), windowsScr);
    const QString systemFolder = m_data + QStringLiteral("/tavolin/screensavers");
    const QString outputFolder = m_box.Path(QStringLiteral("Output"));
    const QByteArray linuxExe = ReadAll(m_box.Bin(QStringLiteral("Execute.bin")));
    const QByteArray linuxScr = ReadAll(m_box.Bin(QStringLiteral("Screensaver.bin")));

    // A Windows screen saver has no place in this system's screen saver folder: it goes to
    // the Output folder unless --output names another.
    const struct {
        QStringList Args;
        QString Written;  // the file whose first bytes are the stub
        QByteArray Stub;
    } cases[] = {
        {{QStringLiteral("--exe")}, outputFolder + QStringLiteral("/Sea.exe"), linuxExe},
        {{QStringLiteral("--exe"), QStringLiteral("--target"), QStringLiteral("linux")},
         outputFolder + QStringLiteral("/Sea.exe"),
         linuxExe},
        {{QStringLiteral("--target"), QStringLiteral("Windows"), QStringLiteral("--exe")},
         outputFolder + QStringLiteral("/Sea.exe"),
         windowsExe},
        {{QStringLiteral("--screensaver"), QStringLiteral("--target"), QStringLiteral("linux")},
         systemFolder + QStringLiteral("/Sea.scr"),
         linuxScr},
        {{QStringLiteral("--screensaver"), QStringLiteral("--target"), QStringLiteral("windows")},
         outputFolder + QStringLiteral("/Sea.scr"),
         windowsScr},
        {{QStringLiteral("--screensaver"), QStringLiteral("--target"), QStringLiteral("windows"),
          QStringLiteral("--output"), m_box.Path(QStringLiteral("chosen"))},
         m_box.Path(QStringLiteral("chosen/Sea.scr")),
         windowsScr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.join(QLatin1Char(' ')).toStdString());
        // Both folders are emptied before each case, so no file left by an earlier case can pass
        // the check.
        for (const QString& folder : {systemFolder, outputFolder})
            for (const QString& name : QDir(folder).entryList(QDir::Files))
                QFile::remove(QDir(folder).filePath(name));
        const TRunResult result = Build(QStringList{file} + c.Args);
        ASSERT_EQ(result.ExitCode, 0) << result.Err.toStdString();
        EXPECT_TRUE(result.Out.contains(c.Written.toUtf8())) << result.Out.toStdString();
        const QByteArray bytes = ReadAll(c.Written);
        EXPECT_EQ(bytes.left(c.Stub.size()), c.Stub);
        // A .exe is its stub with data and the trailing value appended; a .scr is the stub alone.
        if (c.Written.endsWith(QLatin1String(".exe"))) {
            EXPECT_EQ(static_cast<quint32>(Int32At(bytes, bytes.size() - 4)), 0xFFEEFFEEu);
        } else {
            EXPECT_EQ(bytes.size(), c.Stub.size());
        }
    }
}

TEST_F(CliBuildTest, BadTargetsAndTheWindowsInstallerAreRefusedWithoutWritingAnything)
{
    TScreenSaverFile project;
    MakeFixtureProject(m_box, project);
    const QString file = SaveProject(project);
    // Windows stubs of every name are present, so the installer refusal cannot come from a missing
    // stub file.
    for (const char* name : {"Screensaver.bin", "Execute.bin", "Install.bin"})
        m_box.WriteWindowsStub(QLatin1String(name), QByteArray("stand-in ") + name);
    const struct {
        QStringList Args;
        QByteArray Err;
    } cases[] = {
        {{QStringLiteral("--exe"), QStringLiteral("--target"), QStringLiteral("macos")},
         "unknown target \"macos\"; choose linux or windows"},
        {{QStringLiteral("--exe"), QStringLiteral("--target")}, "--target needs a value"},
        {{QStringLiteral("--installer"), QStringLiteral("--target"), QStringLiteral("windows")},
         "The self-installing program for Windows is not available yet."},
        {{QStringLiteral("--target"), QStringLiteral("WINDOWS"), QStringLiteral("--installer")},
         "The self-installing program for Windows is not available yet."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.join(QLatin1Char(' ')).toStdString());
        const TRunResult result = Build(QStringList{file} + c.Args);
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_TRUE(result.Err.contains(c.Err)) << result.Err.toStdString();
        // Refusal happens before the first stage line is printed.
        EXPECT_TRUE(result.Out.isEmpty()) << result.Out.toStdString();
    }
    EXPECT_EQ(QDir(m_box.Path(QStringLiteral("Output"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList());
    // The system screen saver folder was never even created.
    EXPECT_FALSE(QDir(m_data + QStringLiteral("/tavolin/screensavers")).exists());

    // The help names the option.
    QProcess help;
    // Help runs without Start, in the test's own environment.
    help.start(m_cli, {QStringLiteral("help")});
    ASSERT_TRUE(help.waitForFinished(-1));
    EXPECT_TRUE(help.readAllStandardOutput().contains("--target linux|windows"));
}

TEST_F(CliBuildTest, InterruptStopsTheBuildAndLeavesAShorterConsistentProgram)
{
    TScreenSaverFile project;
    project.Title = QStringLiteral("Sea");
    const QString picture = m_box.Media(QStringLiteral("p.bmp"));
    FixturePicture(4, 4, qRgb(1, 2, 3)).save(picture, "BMP");
    constexpr int kItems = 400;  // about 4 seconds of packing pauses
    for (int i = 0; i < kItems; ++i)
        AddItem(project.MediaList(), picture, KindImage);
    const QString file = SaveProject(project);

    QProcess process;
    Start(process, {file, QStringLiteral("--exe")});
    QByteArray out;
    // Output is read until the EXE stage line appears, so the signal arrives while items are being
    // packed. The loop also ends if the process stops first.
    while (!out.contains("Creating Stand-Alone Playable EXE File\n") && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
    }
    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), SIGINT), 0);
    ASSERT_TRUE(process.waitForFinished(-1));
    // 130 is 128 plus SIGINT's number 2, the shell's convention for a program ended by that
    // signal.
    EXPECT_EQ(process.exitCode(), 130);
    EXPECT_TRUE(process.readAllStandardError().contains("stopped"));

    QTemporaryDir run;
    const QString copy = run.filePath(QStringLiteral("Sea.exe"));
    QFile::copy(m_box.Output(QStringLiteral("Sea.exe")), copy);
    // The interrupted file must still run and describe itself as a stand-alone program, but hold
    // fewer than kItems media items.
    const TRunResult list = RunProgram(copy, {QStringLiteral("--list")});
    ASSERT_EQ(list.ExitCode, 0) << list.Err.toStdString();
    EXPECT_FALSE(list.Out.contains(QStringLiteral("items: %1 media").arg(kItems).toUtf8()));
    EXPECT_TRUE(list.Out.contains("form: stand-alone program\n"));
}

}  // namespace
