#pragma once
// The unpacked screen saver: a copy of the player stub named after the title with the
// extension .scr, and beside it the build copy of the project as title + ".ssp", every
// media item staying at its own path.

#include "output/TBuildPaths.h"

#include <QString>

class TScreenSaverFile;

struct TUnpackedScreenSaver {
    bool Ok = false;
    QString ScrPath;
    QString SspPath;
    QString Error;  // one line, when Ok is false
};

// The .scr path for a title in folder (the title goes through SafeFileName).
QString ScreenSaverPath(const QString& folder, const QString& title);

// Writes the pair into folder, the stub being the Screensaver.bin of paths' target. The build copy
// takes project's fields, themeName and a copy of every media and music item in order;
// items keep their paths and Offsets.
TUnpackedScreenSaver CreateUnpackedScreenSaver(const TScreenSaverFile& project, const TBuildPaths& paths,
                                               const QString& folder, const QString& themeName);
