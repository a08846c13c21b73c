#pragma once
// The viewer's own choices for a screen saver (image interval, effects, music, random
// order), kept per user under the screen saver's title in the settings store.

#include "player/ShowPrepare.h"

#include <QString>

// The settings group of a title ("Screen Savers/<title>", separators replaced).
QString ViewerSettingsKey(const std::string& title);
// The stored choices, or the project's own values where nothing is stored. Use is true
// when the project offers the options at all.
player::TViewerSettings LoadViewerSettings(const player::TPlayerProject& project);
void SaveViewerSettings(const player::TPlayerProject& project, const player::TViewerSettings& settings);
