// The Windows player under Wine on a private X server: one project built as the Windows
// stand-alone program and screen saver and as their Linux twins; the Windows frames, live
// on screen and rendered, compared with what the Linux player renders of the same form;
// the settings dialog, the preview in another program's window and damaged programs.
//
// The Wine prefix, the X server, the outputs and the Linux frames are made once for the
// whole program, in one private temporary folder.

#include "XDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kStep_s = 0.5;   // the Linux frames are rendered every half second ...
constexpr double kSpan_s = 26.0;  // ... over the first four items
constexpr int kItemsToSee = 4;
constexpr int kLooksToSee = 4;  // which all look different

// Two frames show the same when at least kShare of their pixels differ by at most
// kChannel in every channel. The players share the composer and the effects; what differs
// is the picture decoding, the metafile drawing and the caption's text. Measured at
// 640 x 480, Windows against Linux, same form and time:
//  - the caption (GDI against Qt): about 0.8 % of the pixels of every frame;
//  - the stand-alone program's pictures, turned into JPEGs by the builder and decoded by
//    libjpeg on Linux and the Windows decoder, place chroma differently, which shows at
//    hard colour edges once a 48 x 32 picture is enlarged: 75 % of the pixels within 4,
//    90 % within 16, 97.8 % within 40;
//  - the EMF drawn by GDI without smoothing: 96.8 % within 40.
// Frames of different pictures share at most a third of their pixels; the letterbox bands
// where the background shows are 11 % of the screen, so a wrong background fails too.
constexpr int kChannel = 40;
constexpr double kShare = 0.95;

bool WaitFor(const std::function<bool()>& condition, int timeout_ms, int poll_ms = 200)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeout_ms) {
        if (condition())
            return true;
        QThread::msleep(static_cast<unsigned long>(poll_ms));
    }
    return condition();
}

// The share of pixels of a and b that differ by at most `channel` in every channel; 0 when
// the sizes differ.
double SameShare(const QImage& a, const QImage& b, int channel = kChannel)
{
    if (a.isNull() || a.size() != b.size())
        return 0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 same = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            if (std::abs(qRed(p[col]) - qRed(q[col])) <= channel &&
                std::abs(qGreen(p[col]) - qGreen(q[col])) <= channel &&
                std::abs(qBlue(p[col]) - qBlue(q[col])) <= channel)
                ++same;
        }
    }
    return double(same) / (double(x.width()) * x.height());
}

struct TRun {
    int ExitCode = -1;
    bool Finished = false;
    QByteArray Out, Err;
};

// One Linux frame of the steady showing of an item.
struct TSteadyFrame {
    int Item = 0;  // 0-based place in the show
    int Look = 0;  // the first item that looks the same (several pictures show the quarters)
    double At_s = 0;
    QImage Image;
};

// Everything the tests share: made once, removed at the end.
class TWineWorld {
public:
    QTemporaryDir Root;
    std::unique_ptr<TXServer> X;
    QString Prefix, Log, Home;
    QString WinExe, WinScr, LinuxExe, LinuxScr;
    std::vector<double> Times;  // every kStep_s over kSpan_s
    std::vector<QImage> LinuxExeFrames, LinuxScrFrames;
    std::vector<TSteadyFrame> SteadyExe, SteadyScr;  // one frame per item's steady showing
    QString Failure;                                 // why the world could not be made

    QString Path(const QString& name) const { return Root.filePath(name); }

    QProcessEnvironment WineEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WINEPREFIX"), Prefix);
        env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
        env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
        env.insert(QStringLiteral("HOME"), Home);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), Home + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), Home + QStringLiteral("/data"));
        env.insert(QStringLiteral("TAVOLIN_PLAYER_LOG"), Log);
        // Wine keeps its server's folder in the temporary folder: ours, removed with it.
        env.insert(QStringLiteral("TMPDIR"), Home + QStringLiteral("/tmp"));
        if (X)
            env.insert(QStringLiteral("DISPLAY"), X->Name());
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        return env;
    }
    QProcessEnvironment LinuxEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), Home);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), Home + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), Home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Home + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("TAVOLIN_PLAYER_SILENT"), QStringLiteral("1"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        return env;
    }

    static TRun Run(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                    int timeout_ms = 120000)
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, args);
        TRun run;
        if (!process.waitForStarted())
            return run;
        run.Finished = process.waitForFinished(timeout_ms);
        if (!run.Finished) {
            process.kill();
            process.waitForFinished();
        }
        run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.Out = process.readAllStandardOutput();
        run.Err = process.readAllStandardError();
        return run;
    }
    TRun Wine(const QStringList& args, int timeout_ms = 120000) const
    {
        return Run(QStringLiteral(TAVOLIN_WINE64), args, WineEnvironment(), timeout_ms);
    }
    void StartWine(QProcess& process, const QStringList& args) const
    {
        process.setProcessEnvironment(WineEnvironment());
        process.start(QStringLiteral(TAVOLIN_WINE64), args);
    }
    TRun Xdotool(const QStringList& args) const
    {
        return Run(QStringLiteral("xdotool"), args, WineEnvironment(), 20000);
    }
    // The X windows whose name is exactly name.
    QStringList WindowsNamed(const QString& name) const
    {
        const TRun found = Xdotool({QStringLiteral("search"), QStringLiteral("--name"),
                                    QStringLiteral("^%1$").arg(QRegularExpression::escape(name))});
        return QString::fromUtf8(found.Out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QString ReadLog() const
    {
        QFile file(Log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Keeps a screenshot when TAVOLIN_KEEP_SCREENSHOTS names a folder.
    static void Keep(const QImage& image, const QString& name)
    {
        if (qEnvironmentVariableIsSet("TAVOLIN_KEEP_SCREENSHOTS"))
            image.save(qEnvironmentVariable("TAVOLIN_KEEP_SCREENSHOTS") + QLatin1Char('/') + name);
    }

    QString TimesArgument() const
    {
        QStringList times;
        for (double t : Times)
            times << QString::number(t, 'f', 2);
        return times.join(QLatin1Char(','));
    }

    bool Make()
    {
        if (!Root.isValid())
            return Fail(QStringLiteral("no temporary folder"));
        Home = Path(QStringLiteral("home"));
        Prefix = Path(QStringLiteral("prefix"));
        Log = Path(QStringLiteral("player.log"));
        for (const QString& dir :
             {Home + QStringLiteral("/runtime"), Home + QStringLiteral("/tmp"), Path(QStringLiteral("app/Bin/win")),
              Path(QStringLiteral("media")), Path(QStringLiteral("windows")), Path(QStringLiteral("linux"))})
            QDir().mkpath(dir);
        QFile::setPermissions(Home + QStringLiteral("/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        for (double t = 0; t <= kSpan_s + 1e-9; t += kStep_s)
            Times.push_back(t);

        QElapsedTimer timer;
        timer.start();
        X = std::make_unique<TXServer>(kWidth, kHeight);
        if (!X->Ok())
            return Fail(QStringLiteral("Xvfb did not start"));
        // The prefix, once: Wine's own programs, without its .NET and web engine installers.
        const TRun boot = Wine({QStringLiteral("wineboot"), QStringLiteral("-i")}, 300000);
        Run(QStringLiteral(TAVOLIN_WINESERVER), {QStringLiteral("-w")}, WineEnvironment(), 300000);
        if (!boot.Finished || !QFileInfo::exists(Prefix + QStringLiteral("/drive_c/windows")))
            return Fail(QStringLiteral("the Wine prefix could not be made: ") + QString::fromUtf8(boot.Err));
        std::printf("X server and Wine prefix: %.1f s\n", timer.restart() / 1000.0);
        if (!MakeOutputs())
            return false;
        std::printf("four outputs built: %.1f s\n", timer.restart() / 1000.0);
        if (!RenderLinux())
            return false;
        std::printf("Linux frames rendered: %.1f s\n", timer.restart() / 1000.0);
        return true;
    }

    bool MakeOutputs()
    {
        // The programs as a user has them, with the Windows players in Bin/win.
        const QString app = QStringLiteral(TAVOLIN_APP_DIR);
        bool copied = QFile::copy(app + QStringLiteral("/tavolin-cli"), Path(QStringLiteral("app/tavolin-cli")));
        for (const char* name : {"Screensaver.bin", "Execute.bin"}) {
            copied = copied &&
                QFile::copy(app + QStringLiteral("/Bin/") + QLatin1String(name),
                            Path(QStringLiteral("app/Bin/")) + QLatin1String(name)) &&
                QFile::copy(app + QStringLiteral("/Bin/win/") + QLatin1String(name),
                            Path(QStringLiteral("app/Bin/win/")) + QLatin1String(name));
        }
        if (!copied)
            return Fail(QStringLiteral("the app folder could not be copied"));

        // The pictures in the order of the show, each under its own name (the caption).
        const struct {
            const char* Fixture;
            const char* Name;
        } media[] = {
            {"media/photo.jpg", "photo.jpg"},        {"pictures/quad.gif", "frame.gif"},
            {"pictures/drawing.emf", "drawing.emf"}, {"pictures/gray.psd", "shade.psd"},
            {"pictures/drawing.wmf", "sketch.wmf"},  {"pictures/quad.bmp", "quad.bmp"},
            {"pictures/quad.tif", "scan.tif"},       {"media/song.mid", "song.mid"},
            {"media/song.wav", "tune.wav"},
        };
        QStringList pictures, music;
        for (const auto& m : media) {
            const QString to = Path(QStringLiteral("media/")) + QLatin1String(m.Name);
            if (!QFile::copy(QStringLiteral(TAVOLIN_FIXTURES "/") + QLatin1String(m.Fixture), to))
                return Fail(QStringLiteral("cannot copy ") + QLatin1String(m.Fixture));
            (to.endsWith(QLatin1String(".mid")) || to.endsWith(QLatin1String(".wav")) ? music : pictures) << to;
        }
        // Bottom middle captions in a large bold font, a gradient from dark teal on the left
        // to orange on the right, four effects in list order, five seconds a picture.
        QFile json(Path(QStringLiteral("Tide.json")));
        if (!json.open(QIODevice::WriteOnly))
            return Fail(QStringLiteral("cannot write the project"));
        json.write(R"({"Title": "Tide", "ImageInterval": 5, "ImageEnlargeFit": true,
            "BackgroundKind": 1, "BackgroundBeginColor": 4210688, "BackgroundEndColor": 49407,
            "BackgroundDirection": 0, "CaptionLocation": 5,
            "CaptionFont": {"Charset": 1, "Color": 65535, "Name": "Arial", "Size": 28, "Style": 1},
            "EffectPlayOrder": 0, "MediaPlayOrder": 0, "Effects": [1, 7, 20, 33]})");
        json.close();
        const QString cli = Path(QStringLiteral("app/tavolin-cli"));
        const QString project = Path(QStringLiteral("Tide.ssp"));
        const QProcessEnvironment env = LinuxEnvironment();
        for (const QStringList& args :
             {QStringList{QStringLiteral("convert"), json.fileName(), project},
              QStringList{QStringLiteral("media"), QStringLiteral("add"), project} + pictures,
              QStringList{QStringLiteral("media"), QStringLiteral("add"), project, QStringLiteral("--music")} +
                  music}) {
            const TRun run = Run(cli, args, env);
            if (run.ExitCode != 0)
                return Fail(args.join(QLatin1Char(' ')) + QStringLiteral(": ") + QString::fromUtf8(run.Err));
        }
        for (const QString& target : {QStringLiteral("windows"), QStringLiteral("linux")}) {
            const QString folder = Path(target);
            TRun run = Run(
                cli, {QStringLiteral("build"), project, QStringLiteral("--exe"), QStringLiteral("--target"), target},
                env);
            if (run.ExitCode != 0 ||
                !QFile::rename(Path(QStringLiteral("app/Output/Tide.exe")), folder + QStringLiteral("/Tide.exe")))
                return Fail(QStringLiteral("the %1 program was not built: ").arg(target) + QString::fromUtf8(run.Err));
            run = Run(cli,
                      {QStringLiteral("build"), project, QStringLiteral("--screensaver"), QStringLiteral("--target"),
                       target, QStringLiteral("--output"), folder},
                      env);
            if (run.ExitCode != 0)
                return Fail(QStringLiteral("the %1 screen saver was not built: ").arg(target) +
                            QString::fromUtf8(run.Err));
        }
        WinExe = Path(QStringLiteral("windows/Tide.exe"));
        WinScr = Path(QStringLiteral("windows/Tide.scr"));
        LinuxExe = Path(QStringLiteral("linux/Tide.exe"));
        LinuxScr = Path(QStringLiteral("linux/Tide.scr"));
        return true;
    }

    // The Linux frames every half second; runs of equal frames are the steady showing of
    // one item each, in the order of the show.
    bool RenderLinux()
    {
        const struct {
            QString Program, Folder;
            std::vector<QImage>* Frames;
            std::vector<TSteadyFrame>* Steady;
        } forms[] = {
            {LinuxExe, Path(QStringLiteral("render/linux-exe")), &LinuxExeFrames, &SteadyExe},
            {LinuxScr, Path(QStringLiteral("render/linux-scr")), &LinuxScrFrames, &SteadyScr},
        };
        for (const auto& f : forms) {
            const TRun run = Run(f.Program,
                                 {QStringLiteral("--render"), f.Folder, QStringLiteral("--size"),
                                  QStringLiteral("%1x%2").arg(kWidth).arg(kHeight), QStringLiteral("--at"),
                                  TimesArgument(), QStringLiteral("--seed"), QStringLiteral("1")},
                                 LinuxEnvironment());
            if (run.ExitCode != 0)
                return Fail(QStringLiteral("the Linux render failed: ") + QString::fromUtf8(run.Err));
            for (std::size_t i = 0; i < Times.size(); ++i)
                f.Frames->push_back(
                    QImage(f.Folder + QStringLiteral("/frame-%1.png").arg(i + 1, 5, 10, QLatin1Char('0'))));
            int item = -1;
            bool inRun = false;
            for (std::size_t i = 1; i < Times.size(); ++i) {
                const bool same = f.Frames->at(i) == f.Frames->at(i - 1);
                if (same && !inRun) {
                    TSteadyFrame steady{++item, item, Times[i], f.Frames->at(i)};
                    for (const TSteadyFrame& earlier : *f.Steady) {
                        if (SameShare(earlier.Image, steady.Image) >= kShare) {
                            steady.Look = earlier.Look;
                            break;
                        }
                    }
                    f.Steady->push_back(steady);
                }
                inRun = same;
            }
            std::set<int> looks;
            for (const TSteadyFrame& steady : *f.Steady)
                looks.insert(steady.Look);
            if (static_cast<int>(f.Steady->size()) < kItemsToSee || static_cast<int>(looks.size()) < kLooksToSee)
                return Fail(QStringLiteral("the Linux render shows %1 steady items of %2 looks")
                                .arg(f.Steady->size())
                                .arg(looks.size()));
        }
        return true;
    }

    bool Fail(const QString& why)
    {
        Failure = why;
        return false;
    }

    ~TWineWorld()
    {
        // Whatever a failed test left running in the prefix ends with it.
        if (!Prefix.isEmpty() && QFileInfo::exists(Prefix)) {
            Run(QStringLiteral(TAVOLIN_WINESERVER), {QStringLiteral("-k")}, WineEnvironment(), 30000);
            Run(QStringLiteral(TAVOLIN_WINESERVER), {QStringLiteral("-w")}, WineEnvironment(), 30000);
        }
    }
};

class WindowsPlayer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_world = new TWineWorld;
        s_world->Make();
    }
    static void TearDownTestSuite()
    {
        delete s_world;
        s_world = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_world->Failure.isEmpty()) << s_world->Failure.toStdString(); }
    static TWineWorld& W() { return *s_world; }

    // The look a screenshot shows and how well, among the steady Linux frames.
    static std::pair<int, double> BestLook(const QImage& shot, const std::vector<TSteadyFrame>& steady)
    {
        std::pair<int, double> best{-1, 0.0};
        for (const TSteadyFrame& frame : steady) {
            const double share = SameShare(shot, frame.Image);
            if (share > best.second)
                best = {frame.Look, share};
        }
        return best;
    }

    static TWineWorld* s_world;
};

TWineWorld* WindowsPlayer::s_world = nullptr;

TEST_F(WindowsPlayer, RenderedFramesMatchTheLinuxPlayersFrames)
{
    const struct {
        const char* Name;
        QString Program;
        const std::vector<QImage>* Linux;
    } forms[] = {
        {"stand-alone program", W().WinExe, &W().LinuxExeFrames},
        {"screen saver", W().WinScr, &W().LinuxScrFrames},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.Name);
        const QString folder = W().Path(QStringLiteral("render/windows-") + QString::fromLatin1(f.Name).left(6));
        const TRun run =
            W().Wine({f.Program, QStringLiteral("--render"), QStringLiteral("Z:") + QDir::toNativeSeparators(folder),
                      QStringLiteral("--size"), QStringLiteral("%1x%2").arg(kWidth).arg(kHeight),
                      QStringLiteral("--at"), W().TimesArgument(), QStringLiteral("--seed"), QStringLiteral("1")});
        ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        double worst = 1;
        for (std::size_t i = 0; i < W().Times.size(); ++i) {
            const QImage frame(folder + QStringLiteral("/frame-%1.bmp").arg(i + 1, 5, 10, QLatin1Char('0')));
            ASSERT_FALSE(frame.isNull()) << "frame " << i + 1;
            const double share = SameShare(frame, f.Linux->at(i));
            worst = std::min(worst, share);
            EXPECT_GE(share, kShare) << "at " << W().Times[i] << " s";
        }
        std::printf("%s: --render frames alike on at least %.4f of the pixels\n", f.Name, worst);
    }
    EXPECT_FALSE(W().ReadLog().contains(QLatin1String("left out"))) << W().ReadLog().toStdString();
}

TEST_F(WindowsPlayer, LiveShowMatchesTheLinuxFramesAndAdvances)
{
    const struct {
        const char* Name;
        QString Program;
        QStringList Args;
        const std::vector<TSteadyFrame>* Steady;
    } cases[] = {
        {"stand-alone program", W().WinExe, {}, &W().SteadyExe},
        {"screen saver /s", W().WinScr, {QStringLiteral("/s")}, &W().SteadyScr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QProcess player;
        W().StartWine(player, QStringList{c.Program} + c.Args);
        ASSERT_TRUE(player.waitForStarted());
        // Screenshots until two items that look different were seen steadily (the show
        // advances); start-up under Wine takes seconds, so live times are not render times.
        std::set<int> items;
        int matched = 0, shots = 0;
        double best = 0;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 90000 && player.state() == QProcess::Running && (items.size() < 2 || matched < 3)) {
            const QImage shot = W().X->Grab(W().X->Root());
            ++shots;
            const auto [item, share] = BestLook(shot, *c.Steady);
            best = std::max(best, share);
            if (share >= kShare) {
                if (items.insert(item).second)
                    TWineWorld::Keep(shot,
                                     QStringLiteral("live-%1-item%2.png")
                                         .arg(QLatin1String(c.Args.isEmpty() ? "exe" : "scr"))
                                         .arg(item));
                ++matched;
            }
            QThread::msleep(700);
        }
        std::printf("%s: %d of %d screenshots matched, looks", c.Name, matched, shots);
        for (int item : items)
            std::printf(" %d", item + 1);
        std::printf(" (best %.4f)\n", best);
        EXPECT_GE(items.size(), 2u) << "best share " << best;
        EXPECT_GE(matched, 3);
        ASSERT_EQ(player.state(), QProcess::Running) << player.readAllStandardError().toStdString();
        // A key ends the show.
        W().Xdotool({QStringLiteral("key"), QStringLiteral("x")});
        EXPECT_TRUE(player.waitForFinished(30000));
        EXPECT_EQ(player.exitCode(), 0);
        if (player.state() != QProcess::NotRunning) {
            player.kill();
            player.waitForFinished();
        }
    }
}

TEST_F(WindowsPlayer, SettingsDialogOpensAndClosesWithEscape)
{
    const struct {
        const char* Name;
        QStringList Args;
    } cases[] = {
        {"/c", {QStringLiteral("/c")}},
        {"v", {QStringLiteral("v")}},
        {"no argument", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QProcess player;
        W().StartWine(player, QStringList{W().WinScr} + c.Args);
        ASSERT_TRUE(player.waitForStarted());
        QStringList windows;
        EXPECT_TRUE(WaitFor(
            [&] {
                windows = W().WindowsNamed(QStringLiteral("Tide Settings"));
                return !windows.isEmpty() || player.state() != QProcess::Running;
            },
            90000, 500));
        ASSERT_FALSE(windows.isEmpty()) << player.readAllStandardError().toStdString();
        // The dialog is drawn: light pages and buttons in the middle of the black screen.
        QImage shot;
        EXPECT_TRUE(WaitFor(
            [&] {
                shot = W().X->Grab(W().X->Root());
                return qGray(shot.pixel(kWidth / 2, kHeight / 2)) > 200;
            },
            30000));
        TWineWorld::Keep(shot, QStringLiteral("settings.png"));
        W().Xdotool({QStringLiteral("windowfocus"), windows.first()});
        W().Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        EXPECT_TRUE(player.waitForFinished(30000));
        EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(player.exitCode(), 0);
        if (player.state() != QProcess::NotRunning) {
            player.kill();
            player.waitForFinished();
        }
    }
}

TEST_F(WindowsPlayer, PreviewEndsWhenItsWindowGoes)
{
    // The host makes a window, starts the saver with /p into it, waits until the saver's
    // child window is there, lets it show for a few seconds, destroys its window and
    // waits for the saver to end; it returns 0 only when the saver ended with 0.
    const TRun run = W().Wine({QStringLiteral(TAVOLIN_PREVIEW_HOST), W().WinScr, QStringLiteral("320"),
                               QStringLiteral("240"), QStringLiteral("4")},
                              180000);
    EXPECT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.contains("child window 0,0-320,240 visible 1")) << run.Out.toStdString();
    EXPECT_TRUE(W().ReadLog().contains(QLatin1String("Tide.scr: showing Tide (unpacked screen saver)")));
}

// Little-endian 32-bit value at the end of bytes, 8 bytes before the end: where the
// project starts.
qint32 ProjectStart(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + bytes.size() - 8);
    return qint32(quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
}

TEST_F(WindowsPlayer, DamagedProgramReportsAndEndsWithOne)
{
    QFile file(W().WinExe);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray program = file.readAll();
    file.close();
    const qint32 start = ProjectStart(program);
    ASSERT_GT(start, 0);
    ASSERT_LT(start, program.size() - 8);
    const struct {
        const char* Name;
        std::function<QByteArray(QByteArray)> Damage;
        const char* Reason;
    } cases[] = {
        {"Cut.exe", [](QByteArray b) { return b.left(b.size() - 4); },
         "no project: Cut.exe has no trailer and Cut.ssp does not exist"},
        {"Scrawl.exe",
         [start](QByteArray b) {
             b.replace(start, 16, QByteArray(16, '\x5A'));
             return b;
         },
         "the project inside the program"},
        {"Astray.exe",
         [](QByteArray b) {
             const qint32 far = static_cast<qint32>(b.size() + 1000);
             for (int i = 0; i < 4; ++i)
                 b[b.size() - 8 + i] = static_cast<char>((far >> (8 * i)) & 0xFF);
             return b;
         },
         "lies outside the program"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString name = QString::fromLatin1(c.Name);
        const QString folder = W().Path(QStringLiteral("damaged/") + name);
        QDir().mkpath(folder);
        QFile damaged(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(c.Damage(program));
        damaged.close();
        damaged.setPermissions(damaged.permissions() | QFileDevice::ExeOwner);

        QProcess player;
        W().StartWine(player, {damaged.fileName()});
        ASSERT_TRUE(player.waitForStarted());
        // The message box, titled with the program's file name, waits for its OK.
        QStringList boxes;
        EXPECT_TRUE(WaitFor(
            [&] {
                boxes = W().WindowsNamed(name);
                return !boxes.isEmpty() || player.state() != QProcess::Running;
            },
            90000, 500));
        ASSERT_FALSE(boxes.isEmpty());
        TWineWorld::Keep(W().X->Grab(W().X->Root()), name + QStringLiteral(".png"));
        EXPECT_EQ(player.state(), QProcess::Running);
        W().Xdotool({QStringLiteral("windowfocus"), boxes.first()});
        W().Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        EXPECT_TRUE(player.waitForFinished(30000));
        EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(player.exitCode(), 1);
        EXPECT_TRUE(player.readAllStandardError().contains(c.Reason));
        const QStringList lines = W().ReadLog().split(QLatin1Char('\n'));
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
            return line.contains(name + QStringLiteral(": ")) && line.contains(QLatin1String(c.Reason));
        })) << W().ReadLog().toStdString();
        if (player.state() != QProcess::NotRunning) {
            player.kill();
            player.waitForFinished();
        }
    }
}

}  // namespace
