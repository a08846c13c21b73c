// tavolin-cli build: the headless form of the three output commands.

#include "cli/CliCommand.h"

#include "model/TScreenSaverFile.h"
#include "output/BuildCopy.h"
#include "output/InstallDataJson.h"
#include "output/TCreateExeThread.h"
#include "output/TCreateInstallationThread.h"
#include "output/TOutputTarget.h"
#include "output/UnpackedScreenSaver.h"
#include "system/UnitGlobe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Set to 1 by RequestStop when SIGINT arrives and polled by RunThread every 50 ms; volatile
// std::sig_atomic_t is the type a signal handler may write and the main loop may read.
volatile std::sig_atomic_t g_stopRequested = 0;

// Only raises the flag: the Terminate call to the build thread is made by RunThread's loop,
// outside the handler.
void RequestStop(int)
{
    g_stopRequested = 1;
}

// None means no output option has been seen yet; setKind in RunBuild relies on it, and RunBuild
// fails if it is still None after parsing.
enum class TOutputKind { None, Exe, Installer, ScreenSaver };

// --target chooses the player stubs of --exe and --screensaver (the installer is Linux only).
constexpr const char* BuildUsage = "build PROJECT --exe [--target linux|windows] "
                                   "| --installer [--install-settings FILE.json] "
                                   "| --screensaver [--output DIR] [--target linux|windows]";

// Prints the build's progress: stage names and a bar on a terminal, plain lines otherwise.
class TConsoleReceiver : public TProgressReceiver {
public:
    // Whether stdout is a terminal is decided once here; on a pipe or file no bar is drawn, and
    // only stage names are printed as lines.
    explicit TConsoleReceiver(TOutputKind kind)
        : m_kind(kind)
        , m_terminal(::isatty(::fileno(stdout)) != 0)
    {}

    // A new range starts the bar from zero, so positions from an earlier range are not carried
    // over.
    void ProgressRange(int maximum) override
    {
        m_maximum = maximum;
        m_position = 0;
        Draw();
    }
    // A position of 0 means one step forward, and any other value is absolute: calls with 0, 0, 7
    // give positions 1, 2, 7.
    void ProgressStep(int position) override
    {
        m_position = position == 0 ? m_position + 1 : position;
        Draw();
    }
    // A state with a stage name closes the old bar line and starts a new stage with an unknown
    // range; Draw then draws nothing until ProgressRange gives a maximum.
    void ProgressState(int state, const QString& missingPath) override
    {
        const QString name = StageName(state);
        if (!name.isEmpty()) {
            EndBar();
            m_stage = name;
            m_maximum = 0;
            m_position = 0;
            if (!m_terminal)
                std::printf("%s\n", m_stage.toLocal8Bit().constData());
            Draw();
        }
        if (state == StateDone)
            EndBar();
        if (state == StateMissingFile) {
            EndBar();
            // The line break is the one the message box shows; a terminal needs no \r.
            const char* pattern = ::isatty(::fileno(stderr)) ? "%s\n does not exist, Processing is halted.\n"
                                                             : "%s\r\n does not exist, Processing is halted.\n";
            std::fprintf(stderr, pattern, QDir::toNativeSeparators(missingPath).toLocal8Bit().constData());
        }
        // Flushes on every state so stage lines reach a pipe or file while the build is still
        // running.
        std::fflush(stdout);
    }
    // The bar is closed first so the failure message starts on a line of its own.
    void BuildFailed(const QString& reason) override
    {
        EndBar();
        std::fprintf(stderr, "tavolin-cli: build failed: %s\n", reason.toLocal8Bit().constData());
    }

private:
    // Returns an empty name for states that start no stage. StateWriting is named for the exe when
    // m_kind is Exe and for the setup program otherwise.
    QString StageName(int state) const
    {
        switch (state) {
        case StateVerifying:
            return QStringLiteral("Verifying Files");
        case StatePackaging:
            return QStringLiteral("Creating Screen Saver");
        case StateWriting:
            return m_kind == TOutputKind::Exe ? QStringLiteral("Creating Stand-Alone Playable EXE File")
                                              : QStringLiteral("Creating Self-Installation setup program");
        default:
            return QString();
        }
    }
    // Bars are 30 cells wide, and filled = position * 30 / maximum, capped at 30: position 5 of 12
    // gives 150 / 12 = 12 cells. The leading \r redraws the same line in place.
    void Draw()
    {
        if (!m_terminal || m_stage.isEmpty() || m_maximum <= 0)
            return;
        constexpr int kWidth = 30;
        const int filled = m_maximum > 0 ? std::min(kWidth, m_position * kWidth / m_maximum) : 0;
        std::printf("\r%-42s [%s%s] %d/%d", m_stage.toLocal8Bit().constData(), std::string(filled, '#').c_str(),
                    std::string(kWidth - filled, '.').c_str(), m_position, m_maximum);
        std::fflush(stdout);
        m_barOpen = true;
    }
    // Prints a newline only if a bar was drawn, so later output does not run on after it.
    void EndBar()
    {
        if (m_barOpen)
            std::printf("\n");
        m_barOpen = false;
    }

    TOutputKind m_kind;
    bool m_terminal;
    QString m_stage;
    int m_maximum = 0;
    int m_position = 0;
    bool m_barOpen = false;
};

// Runs the build thread to its end with a SIGINT handler in place, then restores the previous
// handler. Returns 0 after printing the output path, 130 if it finished after a stop request, and
// 1 for any other outcome.
int RunThread(TBuildThread& thread)
{
    struct sigaction action {};
    action.sa_handler = RequestStop;
    action.sa_flags = SA_RESETHAND;  // a second Ctrl+C ends the program at once
    sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    sigaction(SIGINT, &action, &previous);
    // Cleared before the thread starts, so a request left over from an earlier run does not stop
    // this build.
    g_stopRequested = 0;
    thread.start();
    bool stopSent = false;
    // wait(50) returns false while the thread is still running, so the flag is checked every 50
    // ms; Terminate is sent at most once.
    while (!thread.wait(50)) {
        if (g_stopRequested && !stopSent) {
            thread.Terminate();
            stopSent = true;
        }
    }
    sigaction(SIGINT, &previous, nullptr);
    // Also counts a Ctrl+C that arrived after the last poll but before the handler was restored.
    stopSent = stopSent || g_stopRequested;

    switch (thread.Outcome()) {
    case TBuildOutcome::Done:
        // A Done outcome after a stop means the output is partial; 130 is the shell's usual status
        // for an end by SIGINT (128 + 2).
        if (stopSent) {
            std::fprintf(stderr, "tavolin-cli: stopped; %s holds only what was packed before the stop\n",
                         QDir::toNativeSeparators(thread.OutputPath).toLocal8Bit().constData());
            return 130;
        }
        // On success, only the output path goes to stdout, so a script can capture it.
        std::printf("%s\n", QDir::toNativeSeparators(thread.OutputPath).toLocal8Bit().constData());
        return 0;
    // Each of these outcomes returns 1.
    case TBuildOutcome::MissingFile:
    case TBuildOutcome::Failed:
    case TBuildOutcome::NotFinished:
        return 1;
    }
    // Reached only for an outcome value outside the enumerators listed in the switch.
    return 1;
}

// Options may come in any order around the project path. The screen saver is built here directly;
// the exe and the installer are built on a thread through RunThread.
int RunBuild(const QStringList& args)
{
    TOutputKind kind = TOutputKind::None;
    QString projectPath;
    QString settingsPath;
    QString outputFolder;
    TOutputTarget target = TOutputTarget::Linux;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // Repeating the same kind is accepted and a different one is refused: "--exe --exe"
        // passes, while "--exe --screensaver" fails.
        auto setKind = [&](TOutputKind k) {
            if (kind != TOutputKind::None && kind != k)
                return false;
            kind = k;
            return true;
        };
        if (a == QLatin1String("--exe") || a == QLatin1String("--installer") || a == QLatin1String("--screensaver")) {
            const TOutputKind k = a == QLatin1String("--exe") ? TOutputKind::Exe
                : a == QLatin1String("--installer")           ? TOutputKind::Installer
                                                              : TOutputKind::ScreenSaver;
            if (!setKind(k))
                return CliFail(QStringLiteral("choose one of --exe, --installer and --screensaver"));
        } else if (a == QLatin1String("--target")) {
            if (i + 1 >= args.size())
                return CliFail(QStringLiteral("--target needs a value: linux or windows"));
            // ++i consumes the value, so the loop goes on after it.
            const std::optional<TOutputTarget> parsed = ParseOutputTarget(args.at(++i));
            if (!parsed)
                return CliFail(QStringLiteral("unknown target \"%1\"; choose linux or windows").arg(args.at(i)));
            target = *parsed;
        } else if (a == QLatin1String("--install-settings") || a == QLatin1String("--output")) {
            if (i + 1 >= args.size())
                return CliFail(QStringLiteral("%1 needs a value").arg(a));
            (a == QLatin1String("--output") ? outputFolder : settingsPath) = args.at(++i);
        } else if (a.startsWith(QLatin1String("--"))) {
            return CliFail(QStringLiteral("unknown option %1").arg(a));
        } else if (projectPath.isEmpty()) {
            projectPath = a;
        } else {
            return CliFail(QStringLiteral("only one project can be built at a time"));
        }
    }
    if (projectPath.isEmpty() || kind == TOutputKind::None)
        return CliFail(QStringLiteral("usage: tavolin-cli %1").arg(QLatin1String(BuildUsage)));
    // Checked after the loop, because --install-settings may come before the kind option.
    if (!settingsPath.isEmpty() && kind != TOutputKind::Installer)
        return CliFail(QStringLiteral("--install-settings goes with --installer only"));
    if (kind == TOutputKind::Installer && !TargetHasInstaller(target))
        return CliFail(InstallerUnavailableText());

    // Runs before the next line reads BinFolder, OutputFolder and TempFolder.
    InitializeFolders(QCoreApplication::applicationDirPath());
    TBuildPaths paths{BinFolder, OutputFolder, TempFolder, target};
    // --output replaces the Output folder; mkpath also creates missing parent folders, and the
    // path is stored as absolute.
    if (!outputFolder.isEmpty()) {
        if (!QDir().mkpath(outputFolder))
            return CliFail(QStringLiteral("cannot create the folder %1").arg(outputFolder));
        paths.OutputFolder = QDir(outputFolder).absolutePath();
    }

    TScreenSaverFile project;
    // Load errors arrive as TProjectFileError and become the CLI's failure message.
    try {
        project.LoadFromFile(projectPath);
    } catch (const TProjectFileError& error) {
        return CliFail(error.Message());
    }

    if (kind == TOutputKind::ScreenSaver) {
        // A Windows screen saver has no place among this system's screen savers: without
        // --output it goes into the Output folder.
        const bool systemFolder = outputFolder.isEmpty() && target == TOutputTarget::Linux;
        // For example, a Linux build with no --output goes to the system folder, while a Windows
        // build or any --output goes to paths.OutputFolder.
        const QString folder = systemFolder ? GetSystemFolder() : paths.OutputFolder;
        const TUnpackedScreenSaver result = CreateUnpackedScreenSaver(project, paths, folder, project.ThemeName);
        if (!result.Ok)
            return CliFail(result.Error);
        std::printf("%s\n%s\n", QDir::toNativeSeparators(result.ScrPath).toLocal8Bit().constData(),
                    QDir::toNativeSeparators(result.SspPath).toLocal8Bit().constData());
        return 0;
    }

    TConsoleReceiver console(kind);
    // The provider holds project by reference; both it and the thread are locals of this function,
    // so project outlives the build.
    auto provider = [&project] { return MakeBuildCopy(project); };
    if (kind == TOutputKind::Exe) {
        TCreateExeThread thread(&console, project, paths, provider);
        return RunThread(thread);
    }
    TCreateInstallationThread thread(&console, project, paths, provider);
    // The installer settings start from the project's own values, and the JSON file, if given, is
    // applied over them.
    thread.InstallData = InitialInstallData(project);
    if (!settingsPath.isEmpty()) {
        QFile file(settingsPath);
        if (!file.open(QIODevice::ReadOnly))
            return CliFail(QStringLiteral("cannot open %1: %2").arg(settingsPath, file.errorString()));
        QString error;
        if (!ApplyInstallDataJson(file.readAll(), thread.InstallData, error))
            return CliFail(QStringLiteral("%1: %2").arg(settingsPath, error));
    }
    return RunThread(thread);
}

// Built during static initialization, so "build" is registered before main() dispatches.
const TCliRegistrar registrar({
    "build",
    BuildUsage,
    RunBuild,
});

}  // namespace
