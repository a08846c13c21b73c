#pragma once
// The player's log: one line per event in %LOCALAPPDATA%\Tavolin\player.log (or the file
// $TAVOLIN_PLAYER_LOG names), since a Windows program has no console to write to.

#include <string>

void WinLog(const std::string& line);
// The log file's path.
std::wstring WinLogPath();
