#pragma once
// The two ways the output commands start a program: the preview, which the editor waits
// for, and a finished output the user wants to try, which runs on its own.

#include <QString>
#include <QStringList>

// Starts program with arguments (each passed as it is, never through a shell) and waits
// without a time limit for its end; returns its exit code, or 0 when it does not start.
int RunAndWait(const QString& program, const QStringList& arguments);

// Starts program on its own, with its folder as the working folder. False when it does
// not start.
bool StartProgramDetached(const QString& program);
