#pragma once
// The player's log: every line goes to stderr and to player.log in the user's cache
// folder (kept short: a log grown past its limit starts again).

#include <QString>

// Where the log is written (in the user's cache folder).
QString PlayerLogPath();
void PlayerLog(const QString& line);
