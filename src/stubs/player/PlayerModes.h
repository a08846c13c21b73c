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

// Keeps the memory of freed frames in the process for the next ones, in one heap for all
// threads backed by huge pages where the system has them: a frame is megabytes, and memory
// fresh from the system costs a fault on every page of it.
void KeepFrameMemory();

// Milliseconds since the program started (main() starts the count).
void StartProcessClock();
std::int64_t ProcessUptime_ms();

// The show's seed: the one given, or one from the clock.
std::uint64_t ShowSeed(const player::TLaunch& launch);
