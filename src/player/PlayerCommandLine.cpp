/*
 * Turns the argument list into one TLaunch. ParseCommandLine walks the arguments once: each
 * recognised switch either sets the mode through a guard that refuses a second, different mode, or
 * fills a render field. Any bad argument returns at once through Fail, with Mode Error and a
 * one-line message. After the loop it checks that the render-only options appear only with
 * --render, and it expands --seconds and --fps into a list of millisecond times. ParseWindowId
 * serves the /c:, /p, -window-id and $XSCREENSAVER_WINDOW paths alike.
 */
#include "player/PlayerCommandLine.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace player {

namespace {

std::string Trimmed(const std::string& text)
{
    // Only space, tab, CR and LF count as blanks; a string made of nothing else becomes empty.
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string Lower(std::string text)
{
    // Only ASCII A-Z change, so bytes of other encodings pass through untouched.
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool ParseNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // Requiring end to reach the terminator rejects trailing text such as "12px". The isfinite
    // test rejects infinity and NaN, which strtod accepts.
    return end && *end == '\0' && std::isfinite(value);
}

bool ParseSize(const std::string& text, int& width, int& height)
{
    // The separator may be 'x' or 'X'. Lowering keeps each character's index, so both halves are
    // cut from the original text: "1920X1080" splits at 4 into "1920" and "1080".
    const std::size_t x = Lower(text).find('x');
    if (x == std::string::npos)
        return false;
    double w = 0;
    double h = 0;
    if (!ParseNumber(text.substr(0, x), w) || !ParseNumber(text.substr(x + 1), h))
        return false;
    // Each side must be a whole number from 1 to 16384, so "1.5x2" fails, and so does "0x100",
    // whose width is 0.
    if (w < 1 || h < 1 || w > 16384 || h > 16384 || w != std::floor(w) || h != std::floor(h))
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

TLaunch Fail(const std::string& message)
{
    TLaunch launch;
    launch.Mode = TLaunchMode::Error;
    launch.Error = message;
    return launch;
}

}  // namespace

bool ParseWindowId(const std::string& text, std::uint64_t& id)
{
    // Trimming before lowering lets " 0X1A " read as hex 26.
    const std::string t = Lower(Trimmed(text));
    if (t.empty())
        return false;
    // A bare "0x" is too short for the hex test, so it takes the decimal path and fails at the
    // 'x'.
    const bool hex = t.size() > 2 && t[0] == '0' && t[1] == 'x';
    const std::string digits = hex ? t.substr(2) : t;
    if (digits.empty() || digits.size() > 16)
        return false;
    std::uint64_t value = 0;
    for (const char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        if (d < 0)
            return false;
        const std::uint64_t base = hex ? 16 : 10;
        // Refuses a digit that would carry the value past 2^64 - 1, by comparing against the
        // largest value that can still take it.
        if (value > (std::numeric_limits<std::uint64_t>::max() - static_cast<std::uint64_t>(d)) / base)
            return false;
        value = value * base + static_cast<std::uint64_t>(d);
    }
    // Zero is not taken as a window id, so "0" and "0x0" are refused.
    if (value == 0)
        return false;
    id = value;
    return true;
}

TLaunch ParseCommandLine(const std::vector<std::string>& args, TOutputForm form, const char* environmentWindow)
{
    TLaunch launch;
    std::uint64_t environmentId = 0;
    // A $XSCREENSAVER_WINDOW that does not parse counts as unset rather than as an error.
    const bool hasEnvironmentWindow = environmentWindow && ParseWindowId(environmentWindow, environmentId);
    if (args.empty()) {
        if (hasEnvironmentWindow) {
            launch.Mode = TLaunchMode::Embed;
            launch.WindowId = environmentId;
        } else {
            launch.Mode = form == TOutputForm::StandAlone ? TLaunchMode::Show : TLaunchMode::Settings;
        }
        return launch;
    }

    bool modeSet = false;
    // Repeating the same mode, as in "/s /s", is allowed. A different second mode returns false,
    // and the loop then ends in the "cannot be combined" error.
    auto setMode = [&](TLaunchMode mode) {
        if (modeSet && launch.Mode != mode)
            return false;
        launch.Mode = mode;
        modeSet = true;
        return true;
    };
    bool hasTimes = false;
    double seconds = -1;
    double fps = -1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string arg = Trimmed(args[i]);
        const std::string a = Lower(arg);
        // Takes the next argument as this switch's value and advances i so the loop skips it;
        // false when the switch is the last argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size())
                return false;
            out = Trimmed(args[++i]);
            return true;
        };
        // A leading '/' or a single '-' marks the screen saver switches, so "/S" and "-s" are
        // alike while "--s" is not. When there is no mark, bare equals a, which is why each such
        // test also checks slash.
        const bool slash = !a.empty() && (a[0] == '/' || (a[0] == '-' && a.size() >= 2 && a[1] != '-'));
        const std::string bare = slash ? a.substr(1) : a;
        bool ok = true;
        if (a == "z" || (slash && bare == "s")) {
            ok = setMode(TLaunchMode::Show);
        } else if (a == "v" || (slash && bare == "c")) {
            ok = setMode(TLaunchMode::Settings);
        } else if (slash && bare.rfind("c:", 0) == 0) {
            // "/c:0x1A" gives Settings with WindowId 26.
            ok = setMode(TLaunchMode::Settings) && ParseWindowId(bare.substr(2), launch.WindowId);
            if (!ok)
                return Fail("\"" + arg + "\" needs a window id after the colon");
        } else if (slash && (bare == "p" || bare.rfind("p:", 0) == 0)) {
            // The id may follow the colon ("/p:123") or be the next argument ("/p 123"). Both "p"
            // and "p:" leave id empty and fall back to the next argument.
            std::string id = bare.size() > 2 ? bare.substr(2) : std::string();
            if (id.empty() && !value(id))
                return Fail("\"" + arg + "\" needs the id of the window to show the preview in");
            if (!ParseWindowId(id, launch.WindowId))
                return Fail("\"" + id + "\" is not a window id");
            ok = setMode(TLaunchMode::Preview);
        } else if (a == "-root" || a == "--root") {
            ok = setMode(TLaunchMode::Root);
        } else if (a == "-window-id" || a == "--window-id") {
            std::string id;
            if (!value(id) || !ParseWindowId(id, launch.WindowId))
                return Fail("-window-id needs a window id (decimal or 0x hex)");
            ok = setMode(TLaunchMode::Embed);
        } else if (a == "--window") {
            ok = setMode(TLaunchMode::Window);
        } else if (a == "--list") {
            ok = setMode(TLaunchMode::List);
        } else if (a == "--render") {
            if (!value(launch.RenderFolder) || launch.RenderFolder.empty())
                return Fail("--render needs a folder to write the frames into");
            ok = setMode(TLaunchMode::Render);
        } else if (a == "--size") {
            std::string size;
            if (!value(size) || !ParseSize(size, launch.Width, launch.Height))
                return Fail("--size needs a size such as 1920x1080");
        } else if (a == "--at") {
            std::string list;
            if (!value(list))
                return Fail("--at needs times in seconds, such as 0,1.5,20");
            std::size_t start = 0;
            // Using <= lets an empty list, or a trailing comma, produce an empty item, which
            // ParseNumber then rejects.
            while (start <= list.size()) {
                const std::size_t comma = list.find(',', start);
                const std::string item = list.substr(start, comma == std::string::npos ? comma : comma - start);
                double t = 0;
                if (!ParseNumber(Trimmed(item), t) || t < 0 || t > 1e7)
                    return Fail("\"" + item + "\" is not a time in seconds");
                // Times are kept as whole milliseconds: 1.5 becomes 1500.
                launch.Times_ms.push_back(std::llround(t * 1000.0));
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
            hasTimes = true;
        } else if (a == "--seconds" || a == "--fps") {
            std::string text;
            double v = 0;
            if (!value(text) || !ParseNumber(text, v) || v <= 0 || v > (a == "--fps" ? 1000.0 : 1e6))
                return Fail(arg + " needs a number above 0");
            (a == "--fps" ? fps : seconds) = v;
        } else if (a == "--seed") {
            std::string text;
            double v = 0;
            // The seed is parsed as a double, so it must be whole and no larger than 1.8e19, which
            // keeps it below 2^64 for the cast.
            if (!value(text) || !ParseNumber(text, v) || v < 0 || v != std::floor(v) || v > 1.8e19)
                return Fail("--seed needs a whole number");
            launch.Seed = static_cast<std::uint64_t>(v);
            launch.HasSeed = true;
        } else {
            return Fail("unknown argument \"" + arg + "\"");
        }
        if (!ok)
            return Fail("\"" + arg + "\" cannot be combined with the other arguments");
    }

    if (launch.Mode == TLaunchMode::Render) {
        if (launch.Width <= 0)
            return Fail("--render needs --size WxH");
        // Exactly one timing form must be present: giving both forms, or neither, fails here.
        if (hasTimes == (seconds > 0 || fps > 0))
            return Fail("--render needs either --at T1,T2,... or --seconds S --fps F");
        if (!hasTimes) {
            if (seconds <= 0 || fps <= 0)
                return Fail("--render needs both --seconds and --fps");
            // The small epsilon keeps a product that lands a hair under a whole number from losing
            // its last frame. 2 seconds at 25 fps gives 50 frames, k = 0..49.
            const double count = std::floor(seconds * fps + 1e-9);
            if (count > 100000)
                return Fail("--render would write more than 100000 frames");
            for (int k = 0; k < static_cast<int>(count); ++k)
                launch.Times_ms.push_back(std::llround(k * 1000.0 / fps));
        }
    } else if (launch.Width > 0 || hasTimes || seconds > 0 || fps > 0) {
        // Width is only set by --size, so a positive Width means --size was given.
        return Fail("--size, --at, --seconds and --fps go with --render");
    }
    // This runs after the loop, so the order of -root among the other arguments does not matter;
    // without a parsed environment window, Root stays Root.
    if (launch.Mode == TLaunchMode::Root && hasEnvironmentWindow) {
        // XScreenSaver hands its own window over even to programs told to use the root.
        launch.Mode = TLaunchMode::Embed;
        launch.WindowId = environmentId;
    }
    return launch;
}

}  // namespace player
