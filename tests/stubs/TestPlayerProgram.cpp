// The player program as a user starts it: every command line, frames rendered headless
// from the three output forms of one project, and what they show.

#include "output/BuildTestSupport.h"

#include "output/BuildCopy.h"
#include "output/TCreateExeThread.h"
#include "output/TCreateInstallationThread.h"
#include "output/UnpackedScreenSaver.h"

#include "effects/TransitionCore.h"

#include <QImage>

#include <set>

namespace {

// Runs a player with its settings and log in private folders and no display.
TRunResult RunPlayer(const QString& program, const QStringList& args, const QString& home)
{
    // Each run starts from the caller's environment with a few keys replaced, so the player finds
    // its libraries as usual but nothing of the user's desktop or settings.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the player draw windows, render frames and take screenshots with
    // no display at all.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // With leak detection off, leak reports from a sanitized build cannot turn a clean exit into a
    // failing exit code, which the tests compare.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    // Config, cache and HOME all point into the test's Home folder, so the viewer settings and log
    // of one run are shared only with the other runs of the same test.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("HOME"), home);
    // Without DISPLAY, every command line that needs the X server fails, and EveryCommandLine
    // expects that as exit code 1 with "cannot open the X display".
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("XSCREENSAVER_WINDOW"));
    process.setProcessEnvironment(env);
    process.start(program, args);
    TRunResult result;
    // A player still running after 60 s, or one that crashed, is killed and waited for so no child
    // outlives the test; the result goes back as constructed, with no output read.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    // Exit code and output are read only after a normal exit.
    result.ExitCode = process.exitCode();
    result.Out = process.readAllStandardOutput();
    result.Err = process.readAllStandardError();
    return result;
}

// One flat colour in RGB32, used both as media and as a background picture.
QImage Picture(int w, int h, QRgb color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A project of three pictures of one colour each on a gradient, with an effect and
// captions, and the three outputs built from it.
class PlayerProgram : public ::testing::Test {
protected:
    // Every test starts from this project and may change it before building; each builder below
    // reads m_project at the moment it is called.
    void SetUp() override
    {
        m_project.Title = QStringLiteral("Sea");
        m_project.ImageInterval = 2;
        m_project.BackgroundKind = 1;
        // Colours are stored as 0x00BBGGRR: 0x00FF00 is pure green and 0x800000 is blue 128, the
        // green-to-dark-blue run the first test checks on the top and bottom rows.
        m_project.BackgroundBeginColor = 0x00FF00;
        m_project.BackgroundEndColor = 0x800000;
        m_project.BackgroundDirection = 2;
        m_project.CaptionLocation = 5;
        m_project.CaptionFont.Size = 14;
        m_project.EffectDelay = 20;
        // Two effects are taken by index from the shared effect table and given to the project as
        // a list of two.
        const qint32 effects[] = {TransitionEffects()[3], TransitionEffects()[40]};
        m_project.SetEffects(effects, 2);
        // The three colours lie far apart in each channel, so after JPEG compression at quality 95
        // a tolerance of 12 still tells them apart.
        for (const auto& [name, color] :
             {std::pair{"red.JPG", Red}, std::pair{"blue.JPG", Blue}, std::pair{"yellow.JPG", Yellow}}) {
            const QString path = m_box.Media(QString::fromLatin1(name));
            ASSERT_TRUE(Picture(160, 120, color).save(path, "JPG", 95));
            // The caption is the name up to its first dot, so "red.JPG" becomes "red".
            AddItem(m_project.MediaList(), path, KindImage).Caption = QString::fromLatin1(name).section('.', 0, 0);
            // The record just added is read back, given the picture's size of 160×120 and written
            // over the last slot again, so the list gets the size without a second item.
            m_project.MediaList().Put(m_project.MediaList().Count() - 1, [&] {
                TItemRecord r;
                m_project.MediaList().Get(m_project.MediaList().Count() - 1, r);
                r.Width = 160;
                r.Height = 120;
                return r;
            }());
        }
        // The Home folder exists before any run, so the config and cache paths under it have a
        // parent.
        QDir().mkpath(Home());
    }

    QString Home() const { return m_box.Path(QStringLiteral("Home")); }

    // Writes the unpacked form into the sandbox's System folder and returns the path of its .scr;
    // calling it again rebuilds from the project as it stands then.
    QString Unpacked()
    {
        const QString folder = m_box.Path(QStringLiteral("System"));
        QDir().mkpath(folder);
        const TUnpackedScreenSaver result = CreateUnpackedScreenSaver(m_project, m_box.Paths(), folder, QString());
        EXPECT_TRUE(result.Ok) << result.Error.toStdString();
        return result.ScrPath;
    }
    // The build runs on its own thread; start followed by wait blocks until it ends, and the
    // lambda hands the thread a build copy of the project whenever it asks.
    QString StandAlone()
    {
        TRecorder recorder;
        TCreateExeThread thread(&recorder, m_project, m_box.Paths(), [this] { return MakeBuildCopy(m_project); });
        thread.start();
        EXPECT_TRUE(thread.wait());
        EXPECT_EQ(thread.Outcome(), TBuildOutcome::Done) << thread.FailureReason.toStdString();
        return m_box.Output(QStringLiteral("Sea.exe"));
    }
    // Builds the installer, runs it with --extract into the Installed folder and returns the
    // Sea.scr found there.
    QString Packed()
    {
        TRecorder recorder;
        TCreateInstallationThread thread(&recorder, m_project, m_box.Paths(),
                                         [this] { return MakeBuildCopy(m_project); });
        thread.InstallData.Title = QStringLiteral("Sea");
        thread.start();
        EXPECT_TRUE(thread.wait());
        EXPECT_EQ(thread.Outcome(), TBuildOutcome::Done) << thread.FailureReason.toStdString();
        const QString target = m_box.Path(QStringLiteral("Installed"));
        const TRunResult extract =
            RunProgram(m_box.Output(QStringLiteral("Sea-Installer.exe")), {QStringLiteral("--extract"), target});
        EXPECT_EQ(extract.ExitCode, 0) << extract.Err.toStdString();
        const QString scr = QDir(target).filePath(QStringLiteral("Sea.scr"));
        // The owner's execute bit is added so RunPlayer can start the extracted file whatever
        // permissions extraction left on it.
        QFile::setPermissions(scr, QFile::permissions(scr) | QFileDevice::ExeOwner);
        return scr;
    }

    // Renders the show at the times (seconds) and reads the frames back.
    std::vector<QImage> Render(const QString& program, const QString& times, const QString& size = "320x240",
                               const QStringList& more = {})
    {
        // Each render writes into a new numbered folder (Frames-1, Frames-2, …), so frames of an
        // earlier run can never be read back as those of a later one.
        const QString folder = m_box.Path(QStringLiteral("Frames-%1").arg(++m_renders));
        const TRunResult run = RunPlayer(program,
                                         QStringList{QStringLiteral("--render"), folder, QStringLiteral("--size"), size,
                                                     QStringLiteral("--at"), times} +
                                             more,
                                         Home());
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        std::vector<QImage> frames;
        // One frame per time: "0,1,2" has two commas and gives three files, frame-00001.png to
        // frame-00003.png, padded to five digits; a missing file loads as a null image.
        for (int i = 1; i <= times.count(QLatin1Char(',')) + 1; ++i)
            frames.push_back(
                QImage(QDir(folder).filePath(QStringLiteral("frame-%1.png").arg(i, 5, 10, QLatin1Char('0')))));
        return frames;
    }

    static constexpr QRgb Red = qRgb(230, 20, 20);
    static constexpr QRgb Blue = qRgb(20, 20, 230);
    static constexpr QRgb Yellow = qRgb(240, 230, 20);

    TBuildSandbox m_box;
    TScreenSaverFile m_project;
    int m_renders = 0;
};

// Each channel on its own must lie within the tolerance; the default of 12 absorbs JPEG loss on
// the pictures.
bool Near(QRgb a, QRgb b, int tolerance = 12)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
        std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

TEST_F(PlayerProgram, TheThreeFormsOfOneProjectRenderTheSameFrames)
{
    // Ten times, so frame 4 is at 1 s, frame 7 at 3 s and frame 9 at 7 s, the indices used below.
    const QString times = QStringLiteral("0,0.05,0.3,0.62,1,2.7,2.75,3,5.4,7");
    const std::vector<QImage> unpacked = Render(Unpacked(), times);
    const std::vector<QImage> standAlone = Render(StandAlone(), times);
    const std::vector<QImage> packed = Render(Packed(), times);
    ASSERT_EQ(unpacked.size(), 10u);
    for (std::size_t i = 0; i < unpacked.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(unpacked[i].isNull());
        EXPECT_EQ(unpacked[i].size(), QSize(320, 240));
        // QImage comparison is pixel by pixel, so the stand-alone and packed forms must render
        // exactly what the unpacked one does.
        EXPECT_TRUE(standAlone[i] == unpacked[i]);
        EXPECT_TRUE(packed[i] == unpacked[i]);
    }
    // The pictures follow each other in list order, each in the middle of its screen.
    EXPECT_TRUE(Near(unpacked[4].pixel(160, 120), Red));
    // (160, 120) is the centre of the 320×240 frame and lies inside the centred 160×120 picture at
    // each of these moments.
    EXPECT_TRUE(Near(unpacked[7].pixel(160, 120), Blue));
    EXPECT_TRUE(Near(unpacked[9].pixel(160, 120), Yellow));
    // Around them the gradient runs from green at the top to dark blue at the bottom.
    EXPECT_TRUE(Near(unpacked[4].pixel(2, 0), qRgb(0, 255, 0), 3));
    // Column 2 of the top and bottom rows lies outside the centred picture, which spans x 80–239
    // and y 60–179, so only the gradient shows there.
    EXPECT_TRUE(Near(unpacked[4].pixel(2, 239), qRgb(0, 0, 128), 3));
    // The same seed gives the same frames; transitions are under way at 0.05 s.
    EXPECT_TRUE(Render(Unpacked(), times)[1] == unpacked[1]);
    // Frame 1 must differ from frame 0 or from frame 4, so 0.05 s does not show a still matching
    // both.
    EXPECT_FALSE(unpacked[1] == unpacked[0] && unpacked[1] == unpacked[4]);
}

TEST_F(PlayerProgram, RepeatAndRandomOrders)
{
    m_project.SetEffects(nullptr, 0);  // cuts, so every moment shows one picture
    // With one second per picture, the moments 0.5 to 11.5 s below each fall in the middle of one
    // picture's second, away from any change.
    m_project.ImageInterval = 1;
    QStringList moments;
    for (int i = 0; i < 12; ++i)
        moments << QString::number(i + 0.5);
    // Maps each frame's centre pixel to the index of the picture shown there, or -1 for anything
    // else.
    auto order = [&](const std::vector<QImage>& frames) {
        std::vector<int> shown;
        for (const QImage& frame : frames) {
            const QRgb p = frame.pixel(160, 120);
            shown.push_back(Near(p, Red) ? 0 : Near(p, Blue) ? 1 : Near(p, Yellow) ? 2 : -1);
        }
        return shown;
    };
    // In list order the three pictures repeat every three seconds: 0, 1, 2, four times.
    EXPECT_EQ(order(Render(Unpacked(), moments.join(','))), (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2}));

    // Play order 1 is random, as the seeds below show: with each seed every block of three frames
    // holds all three pictures once, and no picture follows itself, not even across blocks.
    m_project.MediaPlayOrder = 1;
    for (const QString& seed : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}) {
        const std::vector<int> shown =
            order(Render(Unpacked(), moments.join(','), QStringLiteral("320x240"), {QStringLiteral("--seed"), seed}));
        for (std::size_t round = 0; round < 4; ++round)
            EXPECT_EQ(std::set<int>(shown.begin() + round * 3, shown.begin() + round * 3 + 3), (std::set<int>{0, 1, 2}))
                << "seed " << seed.toStdString() << " round " << round;
        for (std::size_t i = 1; i < shown.size(); ++i)
            EXPECT_NE(shown[i], shown[i - 1]) << "seed " << seed.toStdString();
    }
}

TEST_F(PlayerProgram, BackgroundsAndPlacements)
{
    m_project.SetEffects(nullptr, 0);
    m_project.CaptionLocation = 0;
    // Only the red picture stays, so every moment shows it.
    while (m_project.MediaList().Count() > 1)
        m_project.MediaList().Delete(1);
    // A picture background, centred on black.
    const QString back = m_box.Media(QStringLiteral("back.bmp"));
    ASSERT_TRUE(Picture(40, 30, qRgb(0, 160, 0)).save(back));
    m_project.BackgroundKind = 2;
    m_project.BackgroundImageFile = back;
    // On the 400×200 screen the test finds black at the left edge, the green background picture at
    // x 100 and the red item over it in the centre.
    m_project.BackgroundFillType = 1;
    QImage frame = Render(Unpacked(), QStringLiteral("1"), QStringLiteral("400x200"))[0];
    EXPECT_EQ(frame.pixel(5, 100), qRgb(0, 0, 0));
    EXPECT_EQ(frame.pixel(100, 100), qRgb(0, 160, 0));
    EXPECT_TRUE(Near(frame.pixel(200, 100), Red));
    // A solid one.
    m_project.BackgroundKind = 0;
    // Stored as 0x00BBGGRR, 0x402010 means red 0x10, green 0x20 and blue 0x40, hence qRgb(0x10,
    // 0x20, 0x40) at the corner.
    m_project.BackgroundSolidColor = 0x402010;
    frame = Render(Unpacked(), QStringLiteral("1"), QStringLiteral("400x200"))[0];
    EXPECT_EQ(frame.pixel(5, 5), qRgb(0x10, 0x20, 0x40));

    // Enlarged to fit: the picture fills the height.
    m_project.ImageEnlargeFit = true;
    frame = Render(Unpacked(), QStringLiteral("1"), QStringLiteral("400x200"))[0];
    EXPECT_TRUE(Near(frame.pixel(200, 1), Red));
    EXPECT_TRUE(Near(frame.pixel(200, 198), Red));
    EXPECT_EQ(frame.pixel(10, 100), qRgb(0x10, 0x20, 0x40));
    // Tiled: every corner shows the picture.
    m_project.ImageEnlargeFit = false;
    m_project.ImageTile = true;
    frame = Render(Unpacked(), QStringLiteral("1"), QStringLiteral("400x200"))[0];
    for (const QPoint at : {QPoint(1, 1), QPoint(398, 1), QPoint(1, 198), QPoint(398, 198)})
        EXPECT_TRUE(Near(frame.pixel(at), Red)) << at.x() << "," << at.y();
    // Random positions: the whole picture on the screen, and not always in one place.
    m_project.ImageTile = false;
    // Six seeds must each put the whole picture on screen at its own size, and more than three of
    // them at different places.
    m_project.ImageRandomPosition = true;
    std::set<std::pair<int, int>> corners;
    for (int seed = 1; seed <= 6; ++seed) {
        frame = Render(Unpacked(), QStringLiteral("1"), QStringLiteral("400x200"),
                       {QStringLiteral("--seed"), QString::number(seed)})[0];
        // Bounds start inverted; with no red pixel found the width comes out as -400 and the
        // checks fail.
        int left = 400, top = 200, right = -1, bottom = -1;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x)
                if (Near(frame.pixel(x, y), Red, 40)) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        EXPECT_EQ(right - left + 1, 160);
        EXPECT_EQ(bottom - top + 1, 120);
        corners.insert({left, top});
    }
    EXPECT_GT(corners.size(), 3u);
}

TEST_F(PlayerProgram, EveryCommandLine)
{
    const QString scr = Unpacked();
    const QString exe = StandAlone();
    const struct {
        QString Program;
        QStringList Args;
        int ExitCode;
        const char* Shows;  // "show", "dialog", "" (nothing), or text on stdout/stderr
    } cases[] = {
        {scr, {QStringLiteral("z")}, 0, "show"},
        {scr, {QStringLiteral(" z")}, 0, "show"},
        {scr, {QStringLiteral("/s")}, 0, "show"},
        {scr, {QStringLiteral("-S")}, 0, "show"},
        {exe, {}, 0, "show"},
        {scr, {QStringLiteral("--window")}, 0, "window"},
        {scr, {QStringLiteral("v")}, 0, "dialog"},
        {scr, {QStringLiteral("/c")}, 0, "dialog"},
        {scr, {QStringLiteral("/c:4711")}, 0, "dialog"},
        {scr, {}, 0, "dialog"},
        {scr, {QStringLiteral("/p"), QStringLiteral("4711")}, 1, "cannot open the X display"},
        {scr, {QStringLiteral("-window-id"), QStringLiteral("0x400001")}, 1, "cannot open the X display"},
        {scr, {QStringLiteral("-root")}, 1, "cannot open the X display"},
        {scr, {QStringLiteral("--list")}, 0, "form: unpacked screen saver"},
        {exe, {QStringLiteral("--list")}, 0, "form: stand-alone program"},
        {scr, {QStringLiteral("x")}, 1, "unknown argument \"x\""},
        {scr, {QStringLiteral("/p")}, 1, "needs the id"},
    };
    // Command letters are taken in either case and with a leading space, slash or dash: z, " z",
    // /s and -S all show; the program form shows with no arguments while the .scr opens its
    // dialog; the preview, window-id and root forms need the X server and fail.
    for (const auto& c : cases) {
        SCOPED_TRACE((QFileInfo(c.Program).fileName() + QLatin1Char(' ') + c.Args.join(' ')).toStdString());
        const QString shot = m_box.Path(QStringLiteral("shot.png"));
        // The old screenshot is removed first, so a run that writes none cannot pass on an earlier
        // case's file.
        QFile::remove(shot);
        const std::string shows = c.Shows;
        QStringList args = c.Args;
        // Only runs that open a window get --screenshot; the rest are judged by text on stdout or
        // stderr.
        const bool window = shows == "show" || shows == "dialog" || shows == "window";
        if (window)
            args << QStringLiteral("--screenshot") << shot;
        const TRunResult run = RunPlayer(c.Program, args, Home());
        EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Err.toStdString();
        if (!window) {
            EXPECT_TRUE(run.Out.contains(c.Shows) || run.Err.contains(c.Shows)) << run.Err.toStdString();
            continue;
        }
        const QImage image(shot);
        ASSERT_FALSE(image.isNull());
        // A show fills its screen or window with the frame: the first picture in the middle.
        const bool frame = Near(image.pixel(image.width() / 2, image.height() / 2), Red);
        EXPECT_EQ(frame, shows != "dialog");
        if (shows == "window") {
            // --window opens 800×600 on the offscreen platform.
            EXPECT_EQ(image.size(), QSize(800, 600));
        }
    }
}

// Changes the stand-alone program's trailer and checks that every way of starting it stops with
// the same error before drawing anything.
TEST_F(PlayerProgram, DamagedOutputsEndBeforeAnyWindow)
{
    const QString exe = StandAlone();
    QFile file(exe);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    // The last eight bytes are read back so that the write below alters one value and keeps the
    // file's length.
    file.seek(size - 8);
    const QByteArray tail = file.read(8);
    // The project's start moved into the media: the trailer points at no project.
    QByteArray bad = tail;
    // Adding one to the first of those bytes is the only change made to the file.
    bad[0] = static_cast<char>(bad[0] + 1);
    file.seek(size - 8);
    file.write(bad);
    file.close();
    // No arguments, /s, the dialog letter and a headless render: each must end with code 1 and the
    // project message, and leave behind neither a screenshot nor the render folder.
    for (const QStringList& args :
         {QStringList{}, QStringList{QStringLiteral("/s")}, QStringList{QStringLiteral("v")},
          QStringList{QStringLiteral("--render"), m_box.Path(QStringLiteral("none")), QStringLiteral("--size"),
                      QStringLiteral("10x10"), QStringLiteral("--at"), QStringLiteral("0")}}) {
        const TRunResult run = RunPlayer(
            exe, args + QStringList{QStringLiteral("--screenshot"), m_box.Path(QStringLiteral("never.png"))}, Home());
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.Err.contains("the project inside the program")) << run.Err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(m_box.Path(QStringLiteral("never.png"))));
        EXPECT_FALSE(QFileInfo::exists(m_box.Path(QStringLiteral("none"))));
    }
}

}  // namespace
