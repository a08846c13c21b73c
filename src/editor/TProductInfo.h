#pragma once
// Product settings shown in the About window and used by the Help menu.

#include "system/Version.h"

namespace TProductInfo {
inline constexpr const char* ProductName = "Tavolin";
inline constexpr const char* Version = TavolinVersion;
inline constexpr const char* HomePage = "https://tavolin.app";
inline constexpr const char* SupportEmail = "support@tavolin.app";
// The help pages beside the program; the first page is HelpFolder/HelpIndex.
inline constexpr const char* HelpFolder = "help";
inline constexpr const char* HelpIndex = "index.html";
inline constexpr const char* TipsFile = "tips.dat";
}  // namespace TProductInfo
