#pragma once
// The small pictures a styled look's style sheet refers to: check box and radio button
// marks, and the arrows of combo boxes and spin boxes, drawn in the look's own colours.

#include <QString>

struct TThemeClass;

// Writes the look's pictures (at 1x and @2x) into a folder that lives as long as the
// process, when they are not there yet, and returns that folder ('/' separators, no
// trailing separator). Empty when no folder could be written.
QString ThemeImageFolder(const TThemeClass& theme);
