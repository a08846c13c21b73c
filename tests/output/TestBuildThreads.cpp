// The build threads' verification, progress, stop request, failures and edge cases.

#include "FixtureProject.h"

#include "output/TCreateExeThread.h"
#include "output/TCreateInstallationThread.h"
#include "output/UnpackedScreenSaver.h"

#include <QDirIterator>
#include <QSemaphore>

namespace {

// Each test gets a fresh sandbox and an empty project. The helpers add items, and they build with
// both pauses set to zero.
class BuildThreadsTest : public ::testing::Test {
protected:
    // A small project: pictures as media (3 by default) and music (2 by default).
    void MakeSmallProject(int mediaCount = 3, int musicCount = 2, const QString& title = QStringLiteral("Sea"))
    {
        m_project.Title = title;
        // Picture i is 8+i by 6 pixels with its own colour, so picture files differ from one
        // another.
        for (int i = 0; i < mediaCount; ++i) {
            const QString path = m_box.Media(QStringLiteral("m%1.bmp").arg(i));
            FixturePicture(8 + i, 6, qRgb(40 * i, 90, 10)).save(path, "BMP");
            AddItem(m_project.MediaList(), path, KindImage);
        }
        for (int i = 0; i < musicCount; ++i) {
            const QString path = m_box.Media(QStringLiteral("s%1.mp3").arg(i));
            // Music file i holds 100+i bytes of patterned data.
            TBuildSandbox::WriteFile(path, Pattern(100 + i, 40 + i));
            AddItem(m_project.MusicList(), path, KindAudio);
        }
    }
    // The provider captures this, so it must not outlive the fixture. Each call makes a new build
    // copy of m_project.
    TBuildCopyProvider Provider()
    {
        return [this] { return MakeBuildCopy(m_project); };
    }
    // Zeroes both pauses before start, so the build never waits, then blocks until the thread has
    // finished.
    template <class Thread> void Run(Thread& thread)
    {
        thread.PackPause_ms = 0;
        thread.VerifyPause_ms = 0;
        thread.start();
        ASSERT_TRUE(thread.wait());
    }
    // The packed project is the fourth line from the end of the package list, because '::', the
    // .scr name and the player path always close the list in these tests.
    std::unique_ptr<TScreenSaverFile> PackedProjectOf(TCreateInstallationThread& thread)
    {
        auto packed = std::make_unique<TScreenSaverFile>();
        packed->LoadFromFile(thread.PackageList.at(thread.PackageList.size() - 4));
        return packed;
    }
    // Runs BuildPackage alone, leaving the archive and packed project in the thread's work
    // folder until the thread is released.
    std::unique_ptr<TCreateInstallationThread> Package(TRecorder& recorder)
    {
        auto thread = std::make_unique<TCreateInstallationThread>(&recorder, m_project, m_box.Paths(), Provider());
        thread->PackPause_ms = 0;
        thread->BuildPackage();
        return thread;
    }

    TBuildSandbox m_box;
    TScreenSaverFile m_project;
};

TEST_F(BuildThreadsTest, ProgressRangesAndStepsForThreeMediaAndTwoMusicItems)
{
    MakeSmallProject();
    TRecorder installation;
    TCreateInstallationThread install(&installation, m_project, m_box.Paths(), Provider());
    Run(install);
    ASSERT_EQ(install.Outcome(), TBuildOutcome::Done) << install.FailureReason.toStdString();
    // verification 10, packaging 10, then one per package list line (5 without entries)
    EXPECT_EQ(installation.Ranges(), (std::vector<int>{10, 10, 5}));
    EXPECT_EQ(installation.StepsIn(StateVerifying), 10);
    EXPECT_EQ(installation.StepsIn(StatePackaging), 10);
    // Collects step values only while in the writing state. Positions jump from 2 to 5 because the
    // '::' marker, the stored name and the path are taken as one entry. The archive gives position
    // 1, the packed project 2, and the .scr triple 5.
    std::vector<int> positions;
    bool writing = false;
    for (const auto& e : installation.Events()) {
        if (e.Message == WM_PROGRESS_STATE)
            writing = e.Value == StateWriting;
        else if (writing && e.Message == WM_PROGRESS_STEP)
            positions.push_back(e.Value);
    }
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 5}));

    TRecorder exe;
    TCreateExeThread program(&exe, m_project, m_box.Paths(), Provider());
    Run(program);
    ASSERT_EQ(program.Outcome(), TBuildOutcome::Done) << program.FailureReason.toStdString();
    // The stand-alone program reports seven steps for both verification and writing, and it has no
    // packaging range.
    EXPECT_EQ(exe.Ranges(), (std::vector<int>{7, 7}));
    EXPECT_EQ(exe.StepsIn(StateVerifying), 7);
    EXPECT_EQ(exe.StepsIn(StateWriting), 7);
    EXPECT_EQ(exe.States(), (std::vector<int>{StateVerifying, StateWriting, StateDone}));
}

TEST_F(BuildThreadsTest, SplitThresholdIsInclusive)
{
    // An item of exactly SplitThreshold bytes stays in the archive, while one byte more moves it
    // to a separate entry. This holds for movies and RealMedia alike.
    const struct {
        qint64 Size;
        quint8 Kind;
        const char* Name;
        bool Separate;
    } cases[] = {
        {SplitThreshold, KindMovie, "at.mpg", false},
        {SplitThreshold + 1, KindMovie, "above.mpg", true},
        {SplitThreshold, KindReal, "at.rm", false},
        {SplitThreshold + 1, KindReal, "above.rm", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Clearing the list first gives each case exactly one item.
        m_project.MediaList().Clear();
        m_project.Title = QStringLiteral("Sea");
        const QString path = m_box.Media(QLatin1String(c.Name));
        TBuildSandbox::WriteFile(path, Pattern(c.Size, 3));
        AddItem(m_project.MediaList(), path, c.Kind);
        TRecorder recorder;
        auto thread = Package(recorder);
        const auto packed = PackedProjectOf(*thread);
        ASSERT_EQ(packed->MediaList().Count(), 1);
        const TItemRecord& item = packed->MediaList().At(0);
        // The archive is the first package list line. Its size is 0 when its only item was split
        // off.
        const qint64 archiveSize = QFileInfo(thread->PackageList.at(0)).size();
        EXPECT_EQ(item.Size, c.Size);
        if (c.Separate) {
            EXPECT_EQ(item.Offset, OffsetSeparateFile);
            EXPECT_EQ(item.FileName, QStringLiteral("Sea.001"));
            EXPECT_EQ(archiveSize, 0);
        } else {
            EXPECT_EQ(item.Offset, 0);
            // Inline, a movie is named 001.001, while RealMedia keeps its extension as 001.rm.
            EXPECT_EQ(item.FileName, c.Kind == KindMovie ? QStringLiteral("001.001") : QStringLiteral("001.rm"));
            EXPECT_EQ(archiveSize, c.Size);
        }
    }
}

TEST_F(BuildThreadsTest, SeparateEntriesAreNumberedAcrossMediaAndMusic)
{
    m_project.Title = QStringLiteral("Sea");
    const QString movie = m_box.Media(QStringLiteral("big.mpg"));
    const QString song = m_box.Media(QStringLiteral("long.mp3"));
    // Both files are over the threshold: one is media and the other is music.
    TBuildSandbox::WriteFile(movie, Pattern(SplitThreshold + 10, 1));
    TBuildSandbox::WriteFile(song, Pattern(SplitThreshold + 20, 2));
    AddItem(m_project.MediaList(), movie, KindMovie);
    AddItem(m_project.MusicList(), song, KindAudio);
    TRecorder recorder;
    auto thread = Package(recorder);
    // Separate entries are numbered across both lists, so the movie is Sea.001 and the song
    // Sea.002. Each one appears as a '::', stored name and source path triple between the archive
    // and the packed project.
    EXPECT_EQ(thread->PackageList,
              (QStringList{thread->WorkFolder() + QStringLiteral("/Sea.mda"), QStringLiteral("::"),
                           QStringLiteral("Sea.001"), movie, QStringLiteral("::"), QStringLiteral("Sea.002"), song,
                           thread->WorkFolder() + QStringLiteral("/Sea.ssp"), QStringLiteral("::"),
                           QStringLiteral("Sea.scr"), m_box.Bin(QStringLiteral("Screensaver.bin"))}));
    const auto packed = PackedProjectOf(*thread);
    EXPECT_EQ(packed->MusicList().At(0).FileName, QStringLiteral("Sea.002"));
    EXPECT_EQ(packed->MusicList().At(0).Offset, OffsetSeparateFile);
    // Numbers of more than three digits are written in full: entry 1000 becomes Sea.1000.
    EXPECT_EQ(SeparateEntryName(QStringLiteral("Sea"), 1000), QStringLiteral("Sea.1000"));
}

TEST_F(BuildThreadsTest, WebItemsAddNothingAndUnreadableImagesAreLeftOut)
{
    m_project.Title = QStringLiteral("Sea");
    const QString good1 = m_box.Media(QStringLiteral("a.bmp"));
    const QString bad = m_box.Media(QStringLiteral("b.bmp"));
    const QString good2 = m_box.Media(QStringLiteral("c.gif"));
    FixturePicture(5, 5, qRgb(1, 2, 3)).save(good1, "BMP");
    // The file starts with a BMP signature followed by junk, so it cannot be decoded as a picture.
    TBuildSandbox::WriteFile(bad, QByteArray("BMnot really"));
    QFile::copy(QStringLiteral(TAVOLIN_FIXTURES "/output/half-clear.gif"), good2);
    AddWebItem(m_project.MediaList(), QStringLiteral("http://example.com/p.jpg"), KindImage);
    AddItem(m_project.MediaList(), good1, KindImage);
    AddItem(m_project.MediaList(), bad, KindImage);
    AddItem(m_project.MediaList(), good2, KindImage);

    TRecorder recorder;
    auto thread = Package(recorder);
    const auto packed = PackedProjectOf(*thread);
    // The undecodable picture is dropped, which leaves three of the four records. The web item
    // stays first and takes no bytes.
    ASSERT_EQ(packed->MediaList().Count(), 3);
    EXPECT_EQ(packed->MediaList().At(0), m_project.MediaList().At(0));  // the web item, unchanged
    EXPECT_EQ(packed->MediaList().At(1).Caption, QStringLiteral("a.bmp"));
    EXPECT_EQ(packed->MediaList().At(1).Offset, 0);  // the web item took no bytes
    EXPECT_EQ(packed->MediaList().At(2).Caption, QStringLiteral("c.gif"));
    EXPECT_EQ(packed->MediaList().At(2).Offset, packed->MediaList().At(1).Size);
    // The archive holds exactly the two readable pictures.
    EXPECT_EQ(QFileInfo(thread->PackageList.at(0)).size(),
              packed->MediaList().At(1).Size + packed->MediaList().At(2).Size);
}

TEST_F(BuildThreadsTest, UnreadableOrMissingPicturesAreNotReferenced)
{
    MakeSmallProject(1, 0);
    // Folders pass the existence test but cannot be read as files.
    const QString banner = m_box.Media(QStringLiteral("banner.jpg"));
    const QString background = m_box.Media(QStringLiteral("back.bmp"));
    QDir().mkpath(banner);
    QDir().mkpath(background);
    m_project.BannerFileName = banner;
    m_project.UseBanner = true;
    // The preview path is never created.
    m_project.StaticName = m_box.Media(QStringLiteral("no-preview.jpg"));
    m_project.UseStatic = true;
    // Kind 2 with an unreadable image falls back to kind 0, and the solid colour is reset to 0 as
    // well.
    m_project.BackgroundKind = 2;
    m_project.BackgroundSolidColor = 0x00FF00;
    m_project.BackgroundImageFile = background;
    TRecorder recorder;
    auto thread = Package(recorder);
    const auto packed = PackedProjectOf(*thread);
    EXPECT_FALSE(packed->UseBanner);
    EXPECT_EQ(packed->BannerOffset, -1);
    EXPECT_EQ(packed->BannerSize, 0);
    EXPECT_FALSE(packed->UseStatic);
    EXPECT_EQ(packed->BackgroundKind, 0);
    EXPECT_EQ(packed->BackgroundSolidColor, 0);
    EXPECT_EQ(packed->MediaList().At(0).Offset, 0);  // nothing before the first item
}

TEST_F(BuildThreadsTest, MissingFilesStopVerificationWithTheirPath)
{
    MakeSmallProject();
    // The cases show which build needs which file. flash.ocx and Screensaver.bin are needed by the
    // installer, and Execute.bin only by the stand-alone program. Removing a file the build does
    // not use lets it finish.
    const struct {
        const char* Remove;
        bool Installer;
        bool StopsBuild;
    } cases[] = {
        {"flash.ocx", true, true},    {"flash.ocx", false, false},  {"Screensaver.bin", true, true},
        {"Execute.bin", false, true}, {"Execute.bin", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Remove) + (c.Installer ? " installer" : " exe"));
        // A fresh sandbox per case keeps one case's removed file from affecting the next case.
        TBuildSandbox box;
        TRecorder recorder;
        const QString removed = box.Bin(QLatin1String(c.Remove));
        QFile::remove(removed);
        std::unique_ptr<TBuildThread> thread;
        if (c.Installer) {
            auto install = std::make_unique<TCreateInstallationThread>(&recorder, m_project, box.Paths(), Provider());
            thread = std::move(install);
        } else {
            thread = std::make_unique<TCreateExeThread>(&recorder, m_project, box.Paths(), Provider());
        }
        thread->PackPause_ms = 0;
        thread->start();
        ASSERT_TRUE(thread->wait());
        if (c.StopsBuild) {
            EXPECT_EQ(thread->Outcome(), TBuildOutcome::MissingFile);
            EXPECT_EQ(recorder.States(), (std::vector<int>{StateVerifying, StateMissingFile}));
            EXPECT_EQ(recorder.Events().back().Text.toLower(), removed.toLower());  // Bin names match without case
            // Nothing is written to Output when verification stops.
            EXPECT_EQ(QDir(box.Path(QStringLiteral("Output"))).entryList(QDir::Files), QStringList());
        } else {
            EXPECT_EQ(thread->Outcome(), TBuildOutcome::Done) << thread->FailureReason.toStdString();
        }
    }
}

TEST_F(BuildThreadsTest, MissingMediaFailsButAMissingWebItemDoesNot)
{
    MakeSmallProject(1, 0);
    // The web Flash item points nowhere, and verification does not check it.
    AddWebItem(m_project.MediaList(), QStringLiteral("http://example.com/nothing-here.swf"), KindFlash);
    TRecorder ok;
    TCreateExeThread good(&ok, m_project, m_box.Paths(), Provider());
    Run(good);
    EXPECT_EQ(good.Outcome(), TBuildOutcome::Done);

    // gone.mp3 is never written, so verification stops there and reports its path in MissingFile.
    TItemRecord& gone = m_project.MusicList().Add();
    gone.FileName = m_box.Media(QStringLiteral("gone.mp3"));
    gone.Kind = KindAudio;
    TRecorder missing;
    TCreateExeThread bad(&missing, m_project, m_box.Paths(), Provider());
    Run(bad);
    EXPECT_EQ(bad.Outcome(), TBuildOutcome::MissingFile);
    EXPECT_EQ(bad.MissingFile, gone.FileName);
}

TEST_F(BuildThreadsTest, StopDuringVerificationGoesOnAndLeavesAShortConsistentOutput)
{
    MakeSmallProject(4, 2);
    for (const bool installer : {true, false}) {
        SCOPED_TRACE(installer ? "installer" : "exe");
        TRecorder recorder;
        std::unique_ptr<TBuildThread> thread;
        if (installer) {
            auto install = std::make_unique<TCreateInstallationThread>(&recorder, m_project, m_box.Paths(), Provider());
            thread = std::move(install);
        } else {
            thread = std::make_unique<TCreateExeThread>(&recorder, m_project, m_box.Paths(), Provider());
        }
        TBuildThread* raw = thread.get();
        // Terminate is called on each step reported in the verifying state. Even so, the build
        // runs its later states and ends as Done.
        recorder.OnStep = [raw, &recorder] {
            if (recorder.CurrentState() == StateVerifying)
                raw->Terminate();
        };
        thread->start();
        ASSERT_TRUE(thread->wait());
        EXPECT_EQ(thread->Outcome(), TBuildOutcome::Done) << thread->FailureReason.toStdString();
        const std::vector<int> expected = installer
            ? std::vector<int>{StateVerifying, StatePackaging, StateWriting, StateDone}
            : std::vector<int>{StateVerifying, StateWriting, StateDone};
        EXPECT_EQ(recorder.States(), expected);

        QTemporaryDir run;
        if (installer) {
            // Every package entry was skipped: header, end marker and trailer only.
            const QString copy = run.filePath(QStringLiteral("Sea-Installer.exe"));
            QFile::copy(thread->OutputPath, copy);
            const TRunResult list = RunProgram(copy, {QStringLiteral("--list")});
            EXPECT_EQ(list.ExitCode, 0) << list.Err.toStdString();
            EXPECT_FALSE(list.Out.contains("entry\t"));
            // The temporary folder is left empty as well.
            EXPECT_EQ(QDir(m_box.Work()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                      QStringList());  // no temporary file left
        } else {
            const QString copy = run.filePath(QStringLiteral("Sea.exe"));
            QFile::copy(thread->OutputPath, copy);
            const TRunResult list = RunProgram(copy, {QStringLiteral("--list")});
            EXPECT_EQ(list.ExitCode, 0) << list.Err.toStdString();
            // The stand-alone program ends up with no items at all, yet it still lists without
            // error.
            EXPECT_TRUE(list.Out.contains("items: 0 media, 0 music\n"));
        }
    }
}

TEST_F(BuildThreadsTest, StopWhilePackingKeepsTheItemsPackedSoFar)
{
    MakeSmallProject(6, 0);
    TRecorder recorder;
    TCreateExeThread thread(&recorder, m_project, m_box.Paths(), Provider());
    int packed = 0;
    recorder.OnStep = [&] {
        if (recorder.CurrentState() == StateWriting && ++packed == 3)  // background, then two items
            thread.Terminate();
    };
    Run(thread);
    ASSERT_EQ(thread.Outcome(), TBuildOutcome::Done);
    QTemporaryDir run;
    const QString copy = run.filePath(QStringLiteral("Sea.exe"));
    QFile::copy(thread.OutputPath, copy);
    const TRunResult list = RunProgram(copy, {QStringLiteral("--list")});
    EXPECT_EQ(list.ExitCode, 0) << list.Err.toStdString();
    // The two items packed before the stop are kept. The other four are left out, and the program
    // still lists without error.
    EXPECT_TRUE(list.Out.contains("items: 2 media, 0 music\n")) << list.Out.toStdString();
}

TEST_F(BuildThreadsTest, FailingStepsAreReportedWithAReason)
{
    MakeSmallProject();
    {
        TRecorder recorder;
        TBuildPaths paths = m_box.Paths();
        // This temporary folder does not exist, so creating the work folder fails during
        // packaging.
        paths.TempFolder = m_box.Path(QStringLiteral("no/such/folder"));
        TCreateInstallationThread thread(&recorder, m_project, paths, Provider());
        Run(thread);
        EXPECT_EQ(thread.Outcome(), TBuildOutcome::Failed);
        EXPECT_EQ(recorder.States(), (std::vector<int>{StateVerifying, StatePackaging}));
        // The last event is a plain message, with Message 0, that carries the failure text.
        ASSERT_EQ(recorder.Events().back().Message, 0u);
        EXPECT_TRUE(recorder.Events().back().Text.startsWith(
            QStringLiteral("Cannot create a work folder in %1: ").arg(paths.TempFolder)))
            << thread.FailureReason.toStdString();
    }
    {
        // Without the installer stub, the build fails after packaging. The output file is not left
        // behind, and the work folder is cleared.
        QFile::remove(m_box.Bin(QStringLiteral("Install.bin")));
        TRecorder recorder;
        TCreateInstallationThread thread(&recorder, m_project, m_box.Paths(), Provider());
        Run(thread);
        EXPECT_EQ(thread.Outcome(), TBuildOutcome::Failed);
        EXPECT_TRUE(thread.FailureReason.contains(QStringLiteral("Install.bin"))) << thread.FailureReason.toStdString();
        EXPECT_FALSE(QFile::exists(m_box.Output(QStringLiteral("Sea-Installer.exe"))));
        EXPECT_EQ(QDir(m_box.Work()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
}

TEST_F(BuildThreadsTest, TwoInstallerBuildsOfOneTitleAtOnceKeepTheirWorkApart)
{
    MakeSmallProject(3, 1);
    // Same title, same temporary folder, different Output folders.
    TBuildSandbox other;
    TBuildPaths otherPaths = other.Paths();
    // Both builds share one temporary folder, so each needs a work folder of its own.
    otherPaths.TempFolder = m_box.Work();
    TRecorder firstRecorder, secondRecorder;
    TCreateInstallationThread first(&firstRecorder, m_project, m_box.Paths(), Provider());
    TCreateInstallationThread second(&secondRecorder, m_project, otherPaths, Provider());
    for (TBuildThread* thread : {static_cast<TBuildThread*>(&first), static_cast<TBuildThread*>(&second)})
        thread->PackPause_ms = thread->VerifyPause_ms = 0;

    // The first build halts after packing its first item (three picture steps come before
    // it) until the second build has run from start to end.
    QSemaphore firstHalted, firstGoesOn;
    int packingSteps = 0;
    firstRecorder.OnStep = [&] {
        if (firstRecorder.CurrentState() == StatePackaging && ++packingSteps == 4) {
            firstHalted.release();
            // Both waits are bounded at 60 seconds, so a stuck build cannot hang the test.
            firstGoesOn.tryAcquire(1, 60000);
        }
    };
    first.start();
    // The second build starts only after the first has halted mid-packing, while the first build's
    // work folder is still in use.
    ASSERT_TRUE(firstHalted.tryAcquire(1, 60000));
    second.start();
    ASSERT_TRUE(second.wait());
    firstGoesOn.release();
    ASSERT_TRUE(first.wait());

    ASSERT_EQ(first.Outcome(), TBuildOutcome::Done) << first.FailureReason.toStdString();
    ASSERT_EQ(second.Outcome(), TBuildOutcome::Done) << second.FailureReason.toStdString();
    // The two work folders differ, yet the installers are identical byte for byte.
    EXPECT_NE(QFileInfo(first.PackageList.at(0)).path(), QFileInfo(second.PackageList.at(0)).path());
    EXPECT_EQ(ReadAll(first.OutputPath), ReadAll(second.OutputPath));
    QTemporaryDir run;
    const QString copy = run.filePath(QStringLiteral("Sea-Installer.exe"));
    QFile::copy(first.OutputPath, copy);
    const TRunResult extract = RunProgram(copy, {QStringLiteral("--extract"), run.filePath(QStringLiteral("x"))});
    ASSERT_EQ(extract.ExitCode, 0) << extract.Err.toStdString();
    auto packed = std::make_unique<TScreenSaverFile>();
    packed->LoadFromFile(run.filePath(QStringLiteral("x/Sea.ssp")));
    EXPECT_EQ(packed->MediaList().Count(), 3);
    EXPECT_EQ(packed->MusicList().Count(), 1);
    EXPECT_EQ(QDir(m_box.Work()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

TEST_F(BuildThreadsTest, OutputThatWouldPassTwoGigabytesStopsNamingTheItem)
{
    MakeSmallProject(1, 0);
    // A sparse movie whose stored size is small: packed whole into the program, it would
    // push positions past 2,147,483,647.
    const QString huge = m_box.Media(QStringLiteral("Endless Sea.mpg"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // resize makes the file 1000 bytes short of 2,147,483,647 without writing data into it.
        ASSERT_TRUE(file.resize(qint64(2147483647) - 1000));
    }
    // The record's Size is set to 1000, far below the file's real length.
    AddItem(m_project.MediaList(), huge, KindMovie).Size = 1000;
    TRecorder recorder;
    TCreateExeThread thread(&recorder, m_project, m_box.Paths(), Provider());
    Run(thread);
    // The failure names both the item and the limit, and no program file is left behind.
    EXPECT_EQ(thread.Outcome(), TBuildOutcome::Failed);
    EXPECT_TRUE(thread.FailureReason.contains(QStringLiteral("Endless Sea.mpg"))) << thread.FailureReason.toStdString();
    EXPECT_TRUE(thread.FailureReason.contains(QStringLiteral("2,147,483,647")));
    EXPECT_FALSE(QFile::exists(m_box.Output(QStringLiteral("Sea.exe"))));
}

TEST_F(BuildThreadsTest, HostileTitlesNameFilesInsideTheirFolders)
{
    for (const QString& title :
         {QStringLiteral("../../evil"), QStringLiteral("a/b"), QStringLiteral("con:x"), QStringLiteral("..")}) {
        SCOPED_TRACE(title.toStdString());
        TBuildSandbox box;
        m_project.MediaList().Clear();
        m_project.MusicList().Clear();
        m_project.Title = title;
        const QString movie = box.Media(QStringLiteral("big.mpg"));
        TBuildSandbox::WriteFile(movie, Pattern(SplitThreshold + 1, 9));
        AddItem(m_project.MediaList(), movie, KindMovie);

        TRecorder r1;
        TCreateInstallationThread install(&r1, m_project, box.Paths(), Provider());
        Run(install);
        ASSERT_EQ(install.Outcome(), TBuildOutcome::Done) << install.FailureReason.toStdString();
        TRecorder r2;
        TCreateExeThread exe(&r2, m_project, box.Paths(), Provider());
        Run(exe);
        ASSERT_EQ(exe.Outcome(), TBuildOutcome::Done) << exe.FailureReason.toStdString();
        const QString system = box.Path(QStringLiteral("System"));
        QDir().mkpath(system);
        const TUnpackedScreenSaver unpacked = CreateUnpackedScreenSaver(m_project, box.Paths(), system, QString());
        ASSERT_TRUE(unpacked.Ok) << unpacked.Error.toStdString();

        // SafeFileName turns the title into the name that all the output files share.
        const QString safe = SafeFileName(title);
        EXPECT_EQ(QDir(box.Path(QStringLiteral("Output"))).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{safe + QStringLiteral("-Installer.exe"), safe + QStringLiteral(".exe")}));
        EXPECT_EQ(QDir(system).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{safe + QStringLiteral(".scr"), safe + QStringLiteral(".ssp")}));
        // Nothing anywhere else in the sandbox or beside it.
        QDirIterator all(box.Path(QStringLiteral("..")), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (all.hasNext()) {
            const QString path = all.next();
            EXPECT_FALSE(QFileInfo(path).fileName().contains(QStringLiteral("evil")) &&
                         !path.contains(QStringLiteral("/Output/")) && !path.contains(QStringLiteral("/System/")))
                << path.toStdString();
        }

        // The title shown stays as written; the entry names are the safe ones.
        QTemporaryDir run;
        const QString copy = run.filePath(QStringLiteral("setup-Installer.exe"));
        QFile::copy(install.OutputPath, copy);
        install.InstallData.Title = title;
        const TRunResult list = RunProgram(copy, {QStringLiteral("--list")});
        ASSERT_EQ(list.ExitCode, 0) << list.Err.toStdString();
        // Entry names inside the installer use the safe name.
        EXPECT_TRUE(list.Out.contains(("entry\t" + safe + ".001\t").toUtf8()));
        EXPECT_TRUE(list.Out.contains(("entry\t" + safe + ".scr\t").toUtf8()));
        TScreenSaverFile saved;
        saved.LoadFromFile(unpacked.SspPath);
        // The .ssp file keeps the title exactly as written.
        EXPECT_EQ(saved.Title, title);
    }
}

}  // namespace
