#pragma once
// The Windows player's settings dialog (the About page with the banner, the preview
// picture, the publisher's details and the order button, and the viewer's options when
// the project offers them) and the viewer's choices in the per-user registry.

#include <windows.h>

#include "player/ShowInputs.h"
#include "player/ShowPrepare.h"

#include <string>

// The viewer's choices, kept under HKEY_CURRENT_USER\Software\Tavolin\<title>
// (WinViewerSettingsKey); the project's own values where nothing is stored. Use is true
// when the project offers the options (UseSettingsBox).
player::TViewerSettings LoadWinViewerSettings(const player::TPlayerProject& project);
bool SaveWinViewerSettings(const player::TPlayerProject& project, const player::TViewerSettings& settings);
// The settings dialog, owned by owner (may be null); returns the program's exit code (0).
int RunWinSettings(HINSTANCE instance, const player::TShowInputs& inputs, HWND owner, player::TPictureDecoder& decoder);

// The registry key of a title below HKEY_CURRENT_USER: "Software\Tavolin\"
// and the trimmed title with separators and control characters replaced by '_' ("_" for
// an empty title), cut to the 255 characters a key name may have.
std::wstring WinViewerSettingsKey(const std::string& title);
// True for http:// and https:// addresses with a host (and mailto: ones with allowMailTo)
// that may be handed to the shell.
bool IsWinOpenableAddress(const std::wstring& address, bool allowMailTo = false);
// The order form's address when it may be opened (http or https), else empty.
std::wstring WinOrderAddress(const std::string& purchaseUrl);
