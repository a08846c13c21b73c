/*
 * Entry point of tavolin-cli: command files register themselves into a name-keyed map during
 * static initialization, and main picks the command named by the first argument and hands it the
 * rest. The map lives in a function-local static, so it exists before the first registration
 * whatever order the files are initialized in. The exit status is 0 on success, 1 from CliFail and
 * 2 for a missing or unknown command.
 */
#include "cli/CliCommand.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

std::map<std::string, TCliCommand>& Commands()
{
    static std::map<std::string, TCliCommand> commands;
    return commands;
}

void PrintUsage(FILE* out)
{
    std::fprintf(out, "usage: tavolin-cli COMMAND [ARGS...]\n\ncommands:\n");
    // The map is ordered by name, so commands are listed alphabetically.
    for (const auto& [name, command] : Commands())
        std::fprintf(out, "  %s\n", command.Usage);
}

}  // namespace

void RegisterCliCommand(const TCliCommand& command)
{
    // A second registration with the same name replaces the first.
    Commands()[command.Name] = command;
}

int CliFail(const QString& message)
{
    std::fprintf(stderr, "tavolin-cli: %s\n", message.toLocal8Bit().constData());
    return 1;
}

int main(int argc, char** argv)
{
    // Pictures and fonts need a GUI application; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The folder is tempPath/runtime-UID, restricted to its owner, as the GUI layer expects.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // The GUI layer wants a private runtime folder; make the one it would fall back to.
        const QByteArray runtime = QDir::tempPath().toLocal8Bit() + "/runtime-" + QByteArray::number(getuid());
        QDir().mkpath(QString::fromLocal8Bit(runtime));
        QFile::setPermissions(QString::fromLocal8Bit(runtime), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime);
    }
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Tavolin"));
    QGuiApplication::setApplicationName(QStringLiteral("Tavolin"));
    QStringList args = QGuiApplication::arguments();
    // Drops the program name, so the command name comes first.
    args.removeFirst();
    // With no arguments the usage goes to stderr with status 2; an explicit help request goes to
    // stdout with status 0.
    if (args.isEmpty() || args.first() == QLatin1String("help") || args.first() == QLatin1String("--help")) {
        PrintUsage(args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 2 : 0;
    }
    const auto found = Commands().find(args.first().toStdString());
    if (found == Commands().end()) {
        std::fprintf(stderr, "tavolin-cli: unknown command \"%s\"\n", args.first().toLocal8Bit().constData());
        PrintUsage(stderr);
        return 2;
    }
    args.removeFirst();
    return found->second.Run(args);
}
