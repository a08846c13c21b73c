#pragma once
// The command lines a player program understands: the design's " z" (show) and " v"
// (settings), the screen saver conventions /s, /c, /c:<id>, /p <id> (any case, '-' as well
// as '/'), the X11 screen saver conventions -root, -window-id <id> and
// $XSCREENSAVER_WINDOW, --window, --list and the headless --render.

#include "player/ShowInputs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace player {

enum class TLaunchMode {
    Show,      // the show on every screen
    Settings,  // the settings dialog (WindowId: its owner, when given)
    Preview,   // a small show in the window WindowId
    Embed,     // the show drawn into the window WindowId, ended by SIGTERM
    Root,      // the show drawn into the root window
    Window,    // the show in a normal resizable window
    List,      // every item and where its bytes are
    Render,    // frames written as pictures, the clock driven
    Error,
};

struct TLaunch {
    TLaunchMode Mode = TLaunchMode::Show;
    std::uint64_t WindowId = 0;
    // Render
    std::string RenderFolder;
    int Width = 0;
    int Height = 0;
    std::vector<std::int64_t> Times_ms;  // the moments to render, from the start of the show
    bool HasSeed = false;
    std::uint64_t Seed = 0;
    std::string Error;  // Mode Error: one line
};

// Reads the arguments after the program name. environmentWindow is the value of
// $XSCREENSAVER_WINDOW (null when unset). With no argument a stand-alone program shows
// and a screen saver opens its settings, as a screen saver started without /s does.
TLaunch ParseCommandLine(const std::vector<std::string>& args, TOutputForm form, const char* environmentWindow);

// A window id written in decimal or as 0x hex; false for anything else.
bool ParseWindowId(const std::string& text, std::uint64_t& id);

}  // namespace player
