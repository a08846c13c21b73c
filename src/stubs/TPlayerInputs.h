#pragma once
// What the player finds when it starts as a copy named X.scr or X.exe: its own trailer
// (stand-alone program), or X.ssp beside it with X.mda and the separate entries X.001...
// (packed screen saver), or X.ssp alone with every item at its own path (unpacked).

#include "model/TScreenSaverFile.h"

#include <QString>

#include <memory>
#include <vector>

enum class TPlayerForm { Unpacked, Packed, StandAlone };

struct TPlayerInputs {
    TPlayerForm Form = TPlayerForm::Unpacked;
    QString ProgramPath;
    QString ProjectPath;   // X.ssp, or the program itself for the stand-alone form
    QString DataPath;      // X.mda, or the program itself; empty for the unpacked form
    qint64 DataLimit = 0;  // packed positions must end at or before this
    qint64 ProjectStart = 0;
    std::unique_ptr<TScreenSaverFile> Project;
};

// Finds and reads the project of the program at programPath. False with a one-line reason
// when there is none or it cannot be read.
bool LocatePlayerInputs(const QString& programPath, TPlayerInputs& inputs, QString& error);

// Where the bytes of one stored file lie.
struct TItemPlace {
    QString Role;  // "banner", "preview", "background", "media 1", "music 2", ...
    QString Kind;  // "picture", "image", "flash", "movie", "realmedia", "audio", "web", "none"
    QString Caption;
    QString Where;    // one line: "archive X.mda offset 10 size 20", "entry X.001 size 5", ...
    QString Problem;  // empty when the place is consistent
};

// Every picture and item of the project with its place, checked against the files.
std::vector<TItemPlace> DescribePlaces(const TPlayerInputs& inputs);

QString PlayerFormName(TPlayerForm form);
