#pragma once
// The folders a build works with. The output library reads no process-wide folder: its
// callers hand it this value (the editor and the command-line tool fill it from theirs).

#include "output/TOutputTarget.h"

#include <QString>

struct TBuildPaths {
    QString BinFolder;     // the player and installer stubs and the Flash module
    QString OutputFolder;  // where the stand-alone and self-installing programs are written
    QString TempFolder;    // each build makes its own private work folder below it
    // Whose player stubs the outputs take (see StubFolder); the layouts are the same.
    TOutputTarget Target = TOutputTarget::Linux;

    // The player stub name of this target: its Bin folder entry, matched without regard to case.
    QString StubFile(const QString& name) const;
};
