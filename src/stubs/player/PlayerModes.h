#pragma once
// The ways the player program runs, one function each; main() picks one from the command
// line. Each returns the program's exit code.

#include "player/PlayerCommandLine.h"
#include "player/ShowInputs.h"

#include <QString>

// Prints every item and where its bytes are; 1 when some place is inconsistent.
int RunList(const player::TShowInputs& inputs, const QString& programName);
// The show full screen on every screen, or in one resizable window.
int RunShow(const player::TShowInputs& inputs, const player::TLaunch& launch, const QString& screenshot);
// The show drawn into another program's window or the root window, until SIGTERM.
int RunEmbedded(const player::TShowInputs& inputs, const player::TLaunch& launch);
// The settings dialog.
int RunSettings(const player::TShowInputs& inputs, const player::TLaunch& launch, const QString& screenshot);
// Frames of the show written as PNG pictures, the clock driven.
int RunRender(const player::TShowInputs& inputs, const player::TLaunch& launch);

// The show's seed: the one given, or one from the clock.
std::uint64_t ShowSeed(const player::TLaunch& launch);
