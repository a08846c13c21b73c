#pragma once
// The application-wide style sheet of a styled look.

#include <QString>

struct TThemeClass;

// The style sheet that gives every window the look's frames, faces, menus, bars and focus
// marks. Empty for the plain look.
QString ThemeStyleSheet(const TThemeClass& theme);
