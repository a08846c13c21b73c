// The player program copied out of Bin/ as Screensaver.bin and Execute.bin. It finds the
// project its copy carries or has beside it and plays it.
//
//   X.scr z | /s | -s          the show on every screen
//   X.scr v | /c | /c:<id>     the settings dialog (also X.scr without arguments)
//   X.scr /p <id>              a small show in the window <id>
//   X.scr -window-id <id>      the show in another program's window ($XSCREENSAVER_WINDOW
//   X.scr -root                too), or in the root window; SIGTERM ends it
//   X.exe                      the stand-alone program: the show
//   X.scr --window             the show in a normal window, for trying it out
//   X.scr --list               every item with its kind and where its bytes are
//   X.scr --render DIR --size WxH (--at T1,T2,... | --seconds S --fps F) [--seed N]
//                              PNG frames of what the show puts on screen at those times

#include "PlayerModes.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

std::string ProgramPath(const char* argv0)
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
        return player::Utf8Path(self);
    return player::Utf8Path(std::filesystem::absolute(std::filesystem::path(argv0), ec));
}

int Fail(const std::string& program, const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", program.c_str(), message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    StartProcessClock();
    KeepFrameMemory();
    const std::string programPath = ProgramPath(argv[0]);
    const std::string programName = player::Utf8Path(player::FsPath(programPath).filename());

    // --screenshot PATH (for looking at the windows) goes with every mode that opens one.
    std::vector<std::string> args;
    QString screenshot;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--screenshot" && i + 1 < argc) {
            screenshot = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        args.emplace_back(argv[i]);
    }

    // The inputs are found and checked before any window opens.
    player::TShowInputs inputs;
    std::string error;
    if (!player::LocateShowInputs(programPath, inputs, error))
        return Fail(programName, error);
    const player::TLaunch launch = player::ParseCommandLine(args, inputs.Form, std::getenv("XSCREENSAVER_WINDOW"));
    if (launch.Mode == player::TLaunchMode::Error)
        return Fail(programName,
                    launch.Error +
                        " (use z, v, /s, /c, /p <id>, -root, -window-id <id>, --window, --list or --render)");
    if (launch.Mode == player::TLaunchMode::List) {
        QCoreApplication app(argc, argv);
        return RunList(inputs, QString::fromStdString(programName));
    }
    for (const player::TPlaceReport& report : player::DescribePlaces(inputs)) {
        if (report.Place.Damaged)
            return Fail(programName, report.Role + ": " + report.Place.Problem);
    }

    switch (launch.Mode) {
    case player::TLaunchMode::Render:
    case player::TLaunchMode::Embed:
    case player::TLaunchMode::Root:
    case player::TLaunchMode::Preview: {
        // No window of our own: the toolkit needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return launch.Mode == player::TLaunchMode::Render ? RunRender(inputs, launch) : RunEmbedded(inputs, launch);
    }
    case player::TLaunchMode::Settings: {
        QApplication app(argc, argv);
        return RunSettings(inputs, launch, screenshot);
    }
    default: {
        // The Flash module's web engine shares its drawing contexts, set before the
        // application exists.
        bool flash = false;
        for (const player::TPlayerItem& item : inputs.Project.MediaList)
            flash = flash || item.Kind == player::KindFlash || item.Offset == player::OffsetWebAddress;
        if (flash)
            QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QApplication app(argc, argv);
        return RunShow(inputs, launch, screenshot);
    }
    }
}
