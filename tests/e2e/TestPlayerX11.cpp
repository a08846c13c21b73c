// The player program on a real X server: drawing into a window given by id (XScreenSaver's
// way, the preview's way), into the root window, and inside the XScreenSaver daemon itself.

#include "XDisplay.h"

#include "model/TScreenSaverFile.h"
#include "system/UnitGlobe.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

namespace {

// The picture's colour, which the tests look for on screen.
constexpr QRgb kPicture = qRgb(220, 30, 40);

bool Near(QRgb a, QRgb b)
{
    // Up to 8 per channel may differ, so small colour changes on the way to the screen still
    // match; exact black checks use == instead.
    return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
        std::abs(qBlue(a) - qBlue(b)) <= 8;
}

// Polls every 100 ms until the condition holds or timeout_ms passes, then checks once more, so a
// condition that turned true during the last sleep still counts.
bool WaitFor(const std::function<bool()>& condition, int timeout_ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeout_ms) {
        if (condition())
            return true;
        QThread::msleep(100);
    }
    return condition();
}

// An unpacked screen saver Sea.scr of one red picture twice as wide as high, enlarged to
// fit the screen, in a folder every user may read (XScreenSaver's programs run as another
// user).
class TScreenSaverFolder {
public:
    TScreenSaverFolder()
    {
        // The folder is set to 0755 so another user's process can enter it; the files below get
        // read rights for others, and Sea.scr also gets execute rights.
        QFile::setPermissions(m_dir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                  QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                  QFileDevice::ExeOther);
        // At 64x32, twice as wide as high, any window narrower than 2:1 gets the picture scaled to
        // its full width, with black above and below.
        QImage picture(64, 32, QImage::Format_RGB32);
        picture.fill(kPicture);
        const QString path = Path(QStringLiteral("red.bmp"));
        EXPECT_TRUE(picture.save(path));
        TScreenSaverFile project;
        project.Title = QStringLiteral("Sea");
        project.ImageEnlargeFit = true;
        project.ImageInterval = 60;
        project.BackgroundKind = 0;
        TItemRecord& item = project.MediaList().Add();
        item.Caption = QStringLiteral("red");
        item.FileName = path;
        item.FileExt = QStringLiteral(".bmp");
        item.Kind = KindImage;
        item.Offset = OffsetLocalFile;
        item.Width = 64;
        item.Height = 32;
        EXPECT_TRUE(project.SaveAs(Path(QStringLiteral("Sea.ssp"))));
        // Sea.scr is a copy of the built player, placed beside Sea.ssp.
        EXPECT_TRUE(QFile::copy(QStringLiteral(TAVOLIN_APP_DIR "/Bin/Screensaver.bin"), Scr()));
        for (const QString& name : {QStringLiteral("Sea.ssp"), QStringLiteral("red.bmp")})
            QFile::setPermissions(Path(name), QFile::permissions(Path(name)) | QFileDevice::ReadOther);
        QFile::setPermissions(
            Scr(), QFile::permissions(Scr()) | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther);
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QString Scr() const { return Path(QStringLiteral("Sea.scr")); }

private:
    QTemporaryDir m_dir;
};

QProcessEnvironment PlayerEnvironment(const TXServer& x, const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.Name());
    // This is removed so an inherited offscreen setting cannot keep the player off the X server
    // named by DISPLAY.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // This is removed so only the cases that set it on purpose pass a window this way.
    env.remove(QStringLiteral("XSCREENSAVER_WINDOW"));
    // HOME and the XDG folders point into a temporary folder, so the player's settings and log are
    // read and written there, not in the user's own folders.
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("TAVOLIN_PLAYER_SILENT"), QStringLiteral("1"));
    // The web engine deletes some of its own objects with a smaller sized delete than it
    // allocated them with; that mismatch lies outside our code.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:new_delete_type_mismatch=0"));
    return env;
}

TEST(PlayerOnX11, DrawsIntoTheWindowItIsGivenAndEndsOnSigterm)
{
    TXServer x(640, 480);
    ASSERT_TRUE(x.Ok()) << "Xvfb did not start";
    TScreenSaverFolder saver;
    QTemporaryDir home;
    const struct {
        const char* Name;
        std::function<QStringList(std::uint64_t)> Args;
        bool Environment;  // the window comes in $XSCREENSAVER_WINDOW
        QSize Window;      // empty: the root window
    } cases[] = {
        {"-window-id",
         [](std::uint64_t id) {
             // Each case gets the id of the window made for it and builds the player's arguments
             // from it; the hex case checks that the 0x form is parsed too.
             return QStringList{QStringLiteral("-window-id"), QString::number(id)};
         },
         false,
         {320, 240}},
        {"-window-id hex",
         [](std::uint64_t id) {
             return QStringList{QStringLiteral("-window-id"), QStringLiteral("0x%1").arg(id, 0, 16)};
         },
         false,
         {320, 240}},
        {"/p",
         [](std::uint64_t id) {
             return QStringList{QStringLiteral("/p"), QString::number(id)};
         },
         false,
         {152, 112}},
        {"$XSCREENSAVER_WINDOW", [](std::uint64_t) { return QStringList{}; }, true, {300, 200}},
        {"-root with $XSCREENSAVER_WINDOW",
         [](std::uint64_t) { return QStringList{QStringLiteral("-root")}; },
         true,
         {200, 300}},
        {"-root", [](std::uint64_t) { return QStringList{QStringLiteral("-root")}; }, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // An empty Window size means the root window, 640x480 as the server was started.
        const std::uint64_t window =
            c.Window.isEmpty() ? x.Root() : x.CreateWindow(c.Window.width(), c.Window.height());
        ASSERT_NE(window, 0u);
        const QSize size = c.Window.isEmpty() ? QSize(640, 480) : c.Window;
        QProcess player;
        QProcessEnvironment env = PlayerEnvironment(x, home.path());
        if (c.Environment)
            env.insert(QStringLiteral("XSCREENSAVER_WINDOW"), QStringLiteral("0x%1").arg(window, 0, 16));
        player.setProcessEnvironment(env);
        player.start(saver.Scr(), c.Args(window));
        ASSERT_TRUE(player.waitForStarted());
        // The picture is enlarged to fit the window, in its middle.
        const bool shown =
            WaitFor([&] { return Near(x.Pixel(window, size.width() / 2, size.height() / 2), kPicture); }, 20000);
        EXPECT_TRUE(shown) << player.readAllStandardError().toStdString();
        // Wider than the picture: it reaches the top and bottom, black beside it; taller: the
        // other way round.
        const bool wide = size.width() > 2 * size.height();
        // Every size here is narrower than 2:1, so every case takes the taller branch. For
        // example, 320x240 scales the picture to 320x160 on rows 40 to 199: (1, 120) is red and
        // (160, 1) is black.
        EXPECT_TRUE(
            Near(wide ? x.Pixel(window, size.width() / 2, 1) : x.Pixel(window, 1, size.height() / 2), kPicture));
        EXPECT_EQ(wide ? x.Pixel(window, 1, size.height() / 2) : x.Pixel(window, size.width() / 2, 1), qRgb(0, 0, 0));
        // The player must still be running before SIGTERM, so an early exit cannot pass for a
        // clean stop.
        EXPECT_EQ(player.state(), QProcess::Running);
        player.terminate();  // SIGTERM, as XScreenSaver sends it
        EXPECT_TRUE(player.waitForFinished(10000));
        // NormalExit with code 0 shows the player handled SIGTERM and ended itself; if the signal
        // had killed it, QProcess would report a crash.
        EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(player.exitCode(), 0);
        // The window is destroyed so the next case starts with a new one.
        x.DestroyWindow(window);
    }
    // A window that is not there is reported, and nothing waits for it.
    QProcess player;
    player.setProcessEnvironment(PlayerEnvironment(x, home.path()));
    // The player must exit 1 within 20 seconds and name the window in its message.
    player.start(saver.Scr(), {QStringLiteral("-window-id"), QStringLiteral("0x7ffffff")});
    ASSERT_TRUE(player.waitForFinished(20000));
    EXPECT_EQ(player.exitCode(), 1);
    EXPECT_TRUE(player.readAllStandardError().contains("there is no window 0x7ffffff"));
}

TEST(PlayerOnX11, FlashAnimationsPlayThroughTheFlashModule)
{
    const QString module = QStringLiteral(TAVOLIN_APP_DIR "/Bin/flash.ocx");
    // The test is skipped, not failed, when the Flash parts are not built.
    if (!QFileInfo::exists(module) || !QFileInfo::exists(QStringLiteral(TAVOLIN_APP_DIR "/Bin/ruffle")))
        GTEST_SKIP() << "the Flash module or its player files are not built; Flash items cannot be shown";
    TXServer x(640, 480);
    ASSERT_TRUE(x.Ok()) << "Xvfb did not start";
    QTemporaryDir folder;
    TScreenSaverFile project;
    project.Title = QStringLiteral("Sea");
    project.BackgroundKind = 0;
    project.BackgroundSolidColor = 0x00C800;  // green around the animation
    project.FlashDisplaySize = 4;             // half the screen, in the middle
    TItemRecord& item = project.MediaList().Add();
    item.Caption = QStringLiteral("anim");
    item.FileName = QStringLiteral(TAVOLIN_FIXTURES "/swf/plain.swf");
    item.FileExt = QStringLiteral(".swf");
    item.Kind = KindFlash;
    item.Offset = OffsetLocalFile;
    item.Width = 400;
    item.Height = 300;
    ASSERT_TRUE(project.SaveAs(folder.filePath(QStringLiteral("Sea.ssp"))));
    const QString scr = folder.filePath(QStringLiteral("Sea.scr"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAVOLIN_APP_DIR "/Bin/Screensaver.bin"), scr));
    // The module as the editor registers it.
    QDir().mkpath(folder.filePath(QStringLiteral("config/Tavolin")));
    // PlayerEnvironment sets XDG_CONFIG_HOME to folder/config, so this settings file is the one
    // the player reads for FlashModule.
    QFile settings(folder.filePath(QStringLiteral("config/Tavolin/Tavolin.conf")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[General]\nFlashModule=" + module.toUtf8() + "\n");
    settings.close();

    QProcess player;
    player.setProcessEnvironment(PlayerEnvironment(x, folder.path()));
    // The channels are merged so that readAll in the failure messages shows both output streams.
    player.setProcessChannelMode(QProcess::MergedChannels);
    // With /s the checks below read the root window.
    player.start(scr, {QStringLiteral("/s")});
    ASSERT_TRUE(player.waitForStarted());
    // The animation's black stage covers the middle; the green background stays around it.
    const bool shown = WaitFor(
        [&] { return x.Pixel(x.Root(), 320, 240) == qRgb(0, 0, 0) && Near(x.Pixel(x.Root(), 5, 5), qRgb(0, 200, 0)); },
        60000);
    EXPECT_TRUE(shown) << player.readAll().toStdString();
    // Half of the 640x480 screen, centred, spans rows 120 to 359, so (320, 100) lies above the
    // animation and must stay green.
    EXPECT_TRUE(Near(x.Pixel(x.Root(), 320, 100), qRgb(0, 200, 0)));
    // It stays (no AutoFlip), and nothing was left out.
    QThread::msleep(3000);
    EXPECT_EQ(x.Pixel(x.Root(), 320, 240), qRgb(0, 0, 0));
    QFile log(folder.filePath(QStringLiteral("cache/Tavolin/player.log")));
    // The player log under XDG_CACHE_HOME must not report a left-out item; a missing log passes.
    EXPECT_FALSE(log.open(QIODevice::ReadOnly) && log.readAll().contains("left out"));
    player.terminate();
    EXPECT_TRUE(player.waitForFinished(20000));
    EXPECT_EQ(player.exitCode(), 0) << player.readAll().toStdString();
}

// The processes whose program file is path.
QList<qint64> ProcessesOf(const QString& path)
{
    QList<qint64> pids;
    // /proc/<pid>/exe links to the resolved file, so a path through symlinks must be made
    // canonical to match it.
    const QString wanted = QFileInfo(path).canonicalFilePath();
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString dir = it.next();
        bool number = false;
        // Only the numeric /proc entries are process ids.
        const qint64 pid = QFileInfo(dir).fileName().toLongLong(&number);
        if (number && QFileInfo(dir + QStringLiteral("/exe")).symLinkTarget() == wanted)
            pids << pid;
    }
    return pids;
}

TEST(PlayerOnX11, RunsInsideTheXScreenSaverDaemon)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("xscreensaver"));
    const QString command = QStandardPaths::findExecutable(QStringLiteral("xscreensaver-command"));
    if (daemon.isEmpty() || command.isEmpty())
        GTEST_SKIP() << "xscreensaver is not installed; the screen saver test needs it";
    // XScreenSaver starts no programs for root: run it as an ordinary user then.
    QStringList asUser;
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            GTEST_SKIP() << "running as root without setpriv: XScreenSaver would start no screen saver";
        // The daemon and its player run as user and group 65534 with no extra groups, so neither
        // runs as root.
        asUser = {setpriv, QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                  QStringLiteral("--clear-groups")};
    }
    // -ac turns off the X server's access control, so processes running as the other user can
    // connect.
    TXServer x(640, 480, {QStringLiteral("-ac")});
    ASSERT_TRUE(x.Ok()) << "Xvfb did not start";
    TScreenSaverFolder saver;
    QTemporaryDir home;
    // The home folder is opened to others (read, write, enter) because the daemon runs as another
    // user and may write there.
    QFile::setPermissions(home.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    QFile init(home.filePath(QStringLiteral(".xscreensaver")));
    ASSERT_TRUE(init.open(QIODevice::WriteOnly));
    // XScreenSaver settings: one mode with program 0 selected, a 30-minute timeout so it starts
    // only on -activate, no locking, fading, splash or power saving, and one program entry running
    // Sea.scr with -root.
    init.write("mode:\t\tone\nselected:\t0\ntimeout:\t0:30:00\nlock:\t\tFalse\nfade:\t\tFalse\nunfade:\t\tFalse\n"
               "splash:\t\tFalse\ndpmsEnabled:\tFalse\nprograms:\t\\\n\t\t\"Sea\" " +
               saver.Scr().toUtf8() + " -root\t\t\\n\\\n\n");
    init.close();
    // The settings file is made readable and writable by the other user.
    QFile::setPermissions(init.fileName(),
                          QFile::permissions(init.fileName()) | QFileDevice::ReadOther | QFileDevice::WriteOther);

    QProcessEnvironment env = PlayerEnvironment(x, home.path());
    // Runs a helper as the same user and with the same environment as the daemon, waits up to 20
    // seconds and returns its exit code.
    auto run = [&](const QString& program, const QStringList& args) {
        QProcess process;
        process.setProcessEnvironment(env);
        const QStringList line = asUser + QStringList{program} + args;
        process.start(line.first(), line.mid(1));
        process.waitForFinished(20000);
        return process.exitCode();
    };
    QProcess xscreensaver;
    xscreensaver.setProcessEnvironment(env);
    const QStringList line = asUser + QStringList{daemon, QStringLiteral("-no-splash"), QStringLiteral("-verbose")};
    // The channels are merged so the daemon's verbose log appears in the failure message.
    xscreensaver.setProcessChannelMode(QProcess::MergedChannels);
    xscreensaver.start(line.first(), line.mid(1));
    ASSERT_TRUE(xscreensaver.waitForStarted());
    // -version succeeds only once the daemon answers, so -activate is not sent too early.
    ASSERT_TRUE(WaitFor([&] { return run(command, {QStringLiteral("-version")}) == 0; }, 20000))
        << "the daemon does not answer";
    EXPECT_EQ(run(command, {QStringLiteral("-activate")}), 0);

    // A screenshot of the root window shows the project's picture.
    const QString shot = home.filePath(QStringLiteral("root.png"));
    // ImageMagick's import grabs the root window as shown; when it is missing, the root pixel is
    // read directly instead.
    const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
    const bool shown = WaitFor(
        [&] {
            if (import.isEmpty())
                return Near(x.Pixel(x.Root(), 320, 240), kPicture);
            QProcess grab;
            grab.setProcessEnvironment(env);
            grab.start(import, {QStringLiteral("-window"), QStringLiteral("root"), shot});
            grab.waitForFinished(20000);
            const QImage image(shot);
            // On 640x480 the 64x32 picture is enlarged to 640x320 on rows 80 to 399: (320, 240)
            // and (2, 240) are red, and (320, 2) is in the black band above.
            return !image.isNull() && Near(image.pixel(320, 240), kPicture) && Near(image.pixel(2, 240), kPicture) &&
                image.pixel(320, 2) == qRgb(0, 0, 0);
        },
        30000);
    EXPECT_TRUE(shown) << xscreensaver.readAll().toStdString();
    // Setting TAVOLIN_KEEP_SCREENSHOTS to a folder keeps the last screenshot there.
    if (qEnvironmentVariableIsSet("TAVOLIN_KEEP_SCREENSHOTS"))
        QFile::copy(shot, qEnvironmentVariable("TAVOLIN_KEEP_SCREENSHOTS") + QStringLiteral("/xscreensaver.png"));
    // Exactly one process runs Sea.scr while the saver is active.
    EXPECT_EQ(ProcessesOf(saver.Scr()).size(), 1);

    // Deactivating sends the player SIGTERM: it ends.
    EXPECT_EQ(run(command, {QStringLiteral("-deactivate")}), 0);
    // The player has 15 seconds after deactivation to leave the process list.
    EXPECT_TRUE(WaitFor([&] { return ProcessesOf(saver.Scr()).isEmpty(); }, 15000));
    // Asks the daemon to exit; if it has not ended within 10 seconds it is killed, so the test
    // leaves nothing running.
    run(command, {QStringLiteral("-exit")});
    if (!xscreensaver.waitForFinished(10000)) {
        xscreensaver.kill();
        xscreensaver.waitForFinished();
    }
}

}  // namespace
