#pragma once
// tavolin-cli sub-commands register themselves here; main() dispatches on the first word.

#include <QStringList>

#include <functional>

struct TCliCommand {
    const char* Name;
    const char* Usage;                                // one or more lines shown by "tavolin-cli help"
    std::function<int(const QStringList& args)> Run;  // args after the command word
};

void RegisterCliCommand(const TCliCommand& command);

struct TCliRegistrar {
    explicit TCliRegistrar(const TCliCommand& command) { RegisterCliCommand(command); }
};

// Prints "tavolin-cli: <message>" on stderr and returns 1.
int CliFail(const QString& message);
