// Outputs for another system: the same layouts with the player stubs of its Bin/win folder.

#include "FixtureProject.h"

#include "output/TCreateExeThread.h"
#include "output/TCreateInstallationThread.h"
#include "output/TOutputTarget.h"
#include "output/UnpackedScreenSaver.h"

#include <QBuffer>

namespace {

// Parsing ignores case but nothing else, so spaces, abbreviations and unknown names give nullopt.
// OutputTargetName gives back the lower-case form. StubFolder leaves Bin unchanged for Linux and
// adds win below it for Windows.
TEST(OutputTargetTest, NamesReadInAnyCaseAndNothingElse)
{
    const struct {
        const char* Name;
        std::optional<TOutputTarget> Target;
    } cases[] = {
        {"linux", TOutputTarget::Linux},
        {"Windows", TOutputTarget::Windows},
        {"WINDOWS", TOutputTarget::Windows},
        {"", std::nullopt},
        {"win", std::nullopt},
        {"windows ", std::nullopt},
        {"macos", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseOutputTarget(QString::fromLatin1(c.Name)), c.Target) << c.Name;
        if (c.Target) {
            EXPECT_EQ(OutputTargetName(*c.Target), QString::fromLatin1(c.Name).toLower());
        }
    }
    EXPECT_EQ(StubFolder(QStringLiteral("/app/Bin"), TOutputTarget::Linux), QStringLiteral("/app/Bin"));
    EXPECT_EQ(StubFolder(QStringLiteral("/app/Bin"), TOutputTarget::Windows), QStringLiteral("/app/Bin/win"));
}

// The build copy stored in a stand-alone program, encoded again with every packed position
// moved by shift: two programs whose stubs differ in size by shift compare equal this way.
QByteArray ShiftedProject(const QByteArray& program, qint32 shift)
{
    // The program's last eight bytes hold the project's start as a 32-bit value, followed by the
    // 0xFFEEFFEE mark checked in the build test. The stored project runs from that start up to
    // those eight bytes.
    const qint32 start = Int32At(program, program.size() - 8);
    QBuffer in;
    in.setData(program.mid(start, program.size() - 8 - start));
    in.open(QIODevice::ReadOnly);
    TScreenSaverFile project;
    EXPECT_TRUE(project.LoadFromStream(&in));
    // Only offsets of 0 or more are moved; negative ones stay as they are.
    if (project.BackgroundImageOffset >= 0)
        project.BackgroundImageOffset += shift;
    for (TItemList* list : {&project.MediaList(), &project.MusicList()})
        for (qint32 i = 0; i < list->Count(); ++i) {
            TItemRecord item = list->At(i);
            if (item.Offset >= 0)
                item.Offset += shift;
            // item is a local copy, so Put writes the moved offset back into the list.
            list->Put(i, item);
        }
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    project.SaveToStream(&out);
    return out.data();
}

class OutputTargetBuildTest : public ::testing::Test {
protected:
    void SetUp() override { MakeFixtureProject(m_box, m_project); }

    // Builds the stand-alone program for paths' target into folder and returns its bytes.
    QByteArray BuildExe(TBuildPaths paths, const QString& folder)
    {
        QDir().mkpath(folder);
        paths.OutputFolder = folder;
        TRecorder recorder;
        // The last argument is called to produce the build copy of m_project. A build must end
        // Done with Sea.exe in folder; otherwise FailureReason is printed.
        TCreateExeThread thread(&recorder, m_project, paths, [this] { return MakeBuildCopy(m_project); });
        thread.PackPause_ms = 0;
        thread.VerifyPause_ms = 0;
        thread.start();
        EXPECT_TRUE(thread.wait());
        EXPECT_EQ(thread.Outcome(), TBuildOutcome::Done) << thread.FailureReason.toStdString();
        EXPECT_EQ(thread.OutputPath, QDir(folder).filePath(QStringLiteral("Sea.exe")));
        return ReadAll(thread.OutputPath);
    }

    TBuildSandbox m_box;
    TScreenSaverFile m_project;
};

TEST_F(OutputTargetBuildTest, WindowsOutputsDifferFromLinuxOnesOnlyInTheStub)
{
    const QByteArray linuxExeStub = ReadAll(m_box.Bin(QStringLiteral("Execute.bin")));
    const QByteArray linuxScrStub = ReadAll(m_box.Bin(QStringLiteral("Screensaver.bin")));
    ASSERT_FALSE(linuxExeStub.isEmpty());
    // The Linux program and unpacked screen saver are built first as references. The unpacked .scr
    // must be the Linux stub byte for byte.
    const QByteArray linuxExe = BuildExe(m_box.Paths(), m_box.Path(QStringLiteral("linux")));
    const qint32 linuxStart = Int32At(linuxExe, linuxExe.size() - 8);
    const QString linuxFolder = m_box.Path(QStringLiteral("linux"));
    const TUnpackedScreenSaver linuxScr =
        CreateUnpackedScreenSaver(m_project, m_box.Paths(), linuxFolder, QStringLiteral("Flat"));
    ASSERT_TRUE(linuxScr.Ok) << linuxScr.Error.toStdString();
    EXPECT_EQ(ReadAll(linuxScr.ScrPath), linuxScrStub);

    // Stand-ins of the same size as the Linux stubs (whole tails must match byte for byte)
    // and of another size (every packed position moves by the difference, nothing else).
    const struct {
        const char* Name;
        QByteArray ExeStub;
        QByteArray ScrStub;
    } cases[] = {
        {"same size", Pattern(linuxExeStub.size(), 7), Pattern(linuxScrStub.size(), 8)},
        {"smaller", Pattern(4097, 9), Pattern(513, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        m_box.WriteWindowsStub(QStringLiteral("Execute.bin"), c.ExeStub);
        m_box.WriteWindowsStub(QStringLiteral("Screensaver.bin"), c.ScrStub);
        const QString folder = m_box.Path(QStringLiteral("windows-") + QLatin1String(c.Name));
        const QByteArray windowsExe = BuildExe(m_box.Paths(TOutputTarget::Windows), folder);

        // shift is how far everything after the stub moves, that is the Windows stub size minus
        // the Linux one. It is 0 in the same-size case.
        const qint32 shift = static_cast<qint32>(c.ExeStub.size() - linuxExeStub.size());
        const qint32 windowsStart = Int32At(windowsExe, windowsExe.size() - 8);
        // The program must start with the Windows stub and end with the same mark as a Linux one.
        // Its project start must lie shift bytes from the Linux one.
        EXPECT_EQ(windowsExe.left(c.ExeStub.size()), c.ExeStub);
        EXPECT_EQ(windowsStart, linuxStart + shift);
        EXPECT_EQ(static_cast<quint32>(Int32At(windowsExe, windowsExe.size() - 4)), 0xFFEEFFEEu);
        // The packed media, byte for byte, and the project up to its positions.
        EXPECT_EQ(windowsExe.mid(c.ExeStub.size(), windowsStart - c.ExeStub.size()),
                  linuxExe.mid(linuxExeStub.size(), linuxStart - linuxExeStub.size()));
        // Moving the Windows project's positions back by shift must give the Linux project
        // re-encoded unchanged. The two stored projects therefore differ only in their packed
        // positions.
        EXPECT_EQ(ShiftedProject(windowsExe, -shift), ShiftedProject(linuxExe, 0));
        // With no shift, nothing differs after the stub, including the stored project and the
        // eight-byte tail.
        if (shift == 0) {
            EXPECT_EQ(windowsExe.mid(c.ExeStub.size()), linuxExe.mid(linuxExeStub.size()));
        }

        const TUnpackedScreenSaver windowsScr =
            CreateUnpackedScreenSaver(m_project, m_box.Paths(TOutputTarget::Windows), folder, QStringLiteral("Flat"));
        ASSERT_TRUE(windowsScr.Ok) << windowsScr.Error.toStdString();
        EXPECT_EQ(ReadAll(windowsScr.ScrPath), c.ScrStub);
        // The .ssp file does not depend on the target, so the Windows and Linux ones must be
        // identical.
        EXPECT_EQ(ReadAll(windowsScr.SspPath), ReadAll(linuxScr.SspPath));
    }
}

TEST_F(OutputTargetBuildTest, AMissingWindowsStubIsNamedAndNothingIsWritten)
{
    // The Linux stubs are there; the Windows ones are not, and none stands in for them.
    const QString output = m_box.Path(QStringLiteral("Output"));
    const QString scrStub = m_box.Bin(QStringLiteral("win/Screensaver.bin"));
    const TUnpackedScreenSaver scr =
        CreateUnpackedScreenSaver(m_project, m_box.Paths(TOutputTarget::Windows), output, QStringLiteral("Flat"));
    EXPECT_FALSE(scr.Ok);
    // The error names the full path under Bin/win, not the Linux stub beside it.
    EXPECT_EQ(scr.Error, scrStub + QStringLiteral(" does not exist."));

    TRecorder recorder;
    TCreateExeThread exe(&recorder, m_project, m_box.Paths(TOutputTarget::Windows),
                         [this] { return MakeBuildCopy(m_project); });
    exe.VerifyPause_ms = 0;
    exe.start();
    ASSERT_TRUE(exe.wait());
    // The exe build stops while verifying, with MissingFile and the stub's path. It shows exactly
    // two states, and its last event carries that path.
    EXPECT_EQ(exe.Outcome(), TBuildOutcome::MissingFile);
    const QString exeStub = m_box.Bin(QStringLiteral("win/Execute.bin"));
    EXPECT_EQ(exe.MissingFile, exeStub);
    EXPECT_EQ(recorder.States(), (std::vector<int>{StateVerifying, StateMissingFile}));
    EXPECT_EQ(recorder.Events().back().Text, exeStub);

    // Neither failure may leave anything in the output folder, hidden files included.
    EXPECT_EQ(QDir(output).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

TEST_F(OutputTargetBuildTest, TheSelfInstallingProgramForWindowsIsRefusedBeforeAnythingIsWritten)
{
    // Stand-ins for every stub, so that only the target stops the build.
    for (const char* name : {"Screensaver.bin", "Execute.bin", "Install.bin"})
        m_box.WriteWindowsStub(QLatin1String(name), QByteArray("stand-in ") + name);
    TRecorder recorder;
    TCreateInstallationThread thread(&recorder, m_project, m_box.Paths(TOutputTarget::Windows),
                                     [this] { return MakeBuildCopy(m_project); });
    thread.start();
    ASSERT_TRUE(thread.wait());
    // With every Windows stub present, the installer still fails on the target alone. Its only
    // progress event is InstallerUnavailableText at 0, 0, and both Output and the work folder must
    // stay empty.
    EXPECT_EQ(thread.Outcome(), TBuildOutcome::Failed);
    EXPECT_EQ(thread.FailureReason, InstallerUnavailableText());
    EXPECT_EQ(recorder.Events(), (std::vector<TProgressEvent>{{0, 0, InstallerUnavailableText()}}));
    for (const QString& folder : {m_box.Path(QStringLiteral("Output")), m_box.Work()})
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList())
            << folder.toStdString();
}

}  // namespace
