// The Windows player program, copied out of Bin\win as Screensaver.bin and Execute.bin. It
// finds the project its copy carries or has beside it and plays it.
//
//   X.scr /s | z              the show on every monitor
//   X.scr /c | /c:<hwnd> | v  the settings dialog (also X.scr without arguments)
//   X.scr /p <hwnd>           a small show in the window <hwnd>
//   X.exe                     the stand-alone program: the show
//   X.scr --window            the show in a normal window, for trying it out
//   X.scr --list              every item with its kind and where its bytes are
//   X.scr --render DIR --size WxH (--at T1,T2,... | --seconds S --fps F) [--seed N]
//                             BMP frames of what the show puts on screen at those times
//
// Messages go to the log (%LOCALAPPDATA%\Tavolin\player.log) and, when the program cannot
// go on, to a message box as well.

#include "TWinShow.h"
#include "WinLog.h"
#include "WinText.h"

#include "WinSettings.h"

#include "player/PlayerCommandLine.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>

using namespace player;

namespace {

// GetModuleFileNameW returns the buffer size when the path does not fit, so the buffer doubles
// until the count comes back smaller. For example, a 300-character path fills a 260-character
// buffer, the buffer grows to 520, and the result is then cut to 300.
std::wstring ProgramPath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// Takes the part after the last backslash or slash, or the whole path when there is neither. For
// example, "C:\x\Saver.scr" gives "Saver.scr".
std::string FileNameOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    return Utf8(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

// Writes the UTF-8 bytes unchanged, and only when the process has a usable standard output handle;
// otherwise the text is dropped without notice.
void Print(const std::string& text)
{
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    if (out && out != INVALID_HANDLE_VALUE)
        WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Each failure is logged, written to standard error when there is one, and shown in a message box.
// It returns 1 so callers can hand it straight back as the exit code.
int Fail(const std::string& program, const std::string& message)
{
    WinLog(program + ": " + message);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err && err != INVALID_HANDLE_VALUE) {
        const std::string line = program + ": " + message + "\n";
        DWORD written = 0;
        WriteFile(err, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
    MessageBoxW(nullptr, Wide(message).c_str(), Wide(program).c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    return 1;
}

// The first call records the starting count, so it returns 0 and later calls return milliseconds
// since then. Multiplying before dividing keeps precision: 25,000,000 counts at 10,000,000 per
// second give 2500.
std::int64_t Now_ms()
{
    static LARGE_INTEGER frequency{};
    static LARGE_INTEGER start{};
    if (frequency.QuadPart == 0) {
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
    }
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (now.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart;
}

// A given seed is used as it is. Otherwise the system time in 100-nanosecond ticks is multiplied
// and incremented with unsigned wraparound, so runs started at different times get different
// seeds.
std::uint64_t ShowSeed(const TLaunch& launch)
{
    if (launch.HasSeed)
        return launch.Seed;
    FILETIME time;
    GetSystemTimeAsFileTime(&time);
    const std::uint64_t ticks = (std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return ticks * 6364136223846793005ull + 1;
}

// Stored viewer choices, falling back to the project's own values, feed both the show and the
// rendering.
TViewerSettings ViewerSettingsOf(const TPlayerProject& project)
{
    return LoadWinViewerSettings(project);
}

// Prints the title, form, paths and item counts, then one tab-separated line per place report.
// Problems are gathered while listing and go to standard error only after the listing is printed.
int RunList(const TShowInputs& inputs, const std::string& program)
{
    const TPlayerProject& p = inputs.Project;
    std::string out = "project: " + p.Title + "\n" + "form: " + OutputFormName(inputs.Form) + "\n" +
        "project file: " + inputs.ProjectPath + "\n";
    if (!inputs.DataPath.empty())
        out += "data: " + inputs.DataPath + " (" + std::to_string(inputs.DataLimit) + " bytes)\n";
    out +=
        "items: " + std::to_string(p.MediaList.size()) + " media, " + std::to_string(p.MusicList.size()) + " music\n";
    int problems = 0;
    std::string errors;
    for (const TPlaceReport& report : DescribePlaces(inputs)) {
        out += report.Role + "\t" + report.Kind + "\t" + report.Place.Where + "\t" + report.Caption + "\n";
        if (!report.Place.Problem.empty()) {
            errors += program + ": " + report.Role + ": " + report.Place.Problem + "\n";
            ++problems;
        }
    }
    Print(out);
    // Any problem makes the exit code 1, even though the full listing was printed.
    if (problems > 0) {
        errors += program + ": " + std::to_string(problems) + " inconsistent item(s)\n";
        const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
        DWORD written = 0;
        if (err && err != INVALID_HANDLE_VALUE)
            WriteFile(err, errors.data(), static_cast<DWORD>(errors.size()), &written, nullptr);
        return 1;
    }
    return 0;
}

// A frame as a 32-bit bottom-up bitmap file.
bool SaveBitmap(const std::wstring& path, const TImage& frame)
{
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    // Four bytes per pixel with no row padding, since every row is already a multiple of four. For
    // example, 640x480 gives 1,228,800 bytes, and the headers add 14 + 40 = 54.
    const DWORD bytes = static_cast<DWORD>(frame.Width) * static_cast<DWORD>(frame.Height) * 4;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + bytes;
    info.biSize = sizeof info;
    info.biWidth = frame.Width;
    // A positive height marks the file as bottom-up, which is why the loop below writes the last
    // row first.
    info.biHeight = frame.Height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    info.biSizeImage = bytes;
    const HANDLE out =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok =
        WriteFile(out, &file, sizeof file, &written, nullptr) && WriteFile(out, &info, sizeof info, &written, nullptr);
    // Rows start Width elements apart in Pixels. A write that is short of a full row counts as a
    // failure.
    for (int y = frame.Height - 1; ok && y >= 0; --y)
        ok = WriteFile(out, frame.Pixels.data() + static_cast<std::size_t>(y) * frame.Width,
                       static_cast<DWORD>(frame.Width) * 4, &written, nullptr) &&
            written == static_cast<DWORD>(frame.Width) * 4;
    CloseHandle(out);
    // The partial file is removed so no truncated frame is left behind.
    if (!ok)
        DeleteFileW(path.c_str());
    return ok;
}

// The show runs on a clock that only this loop moves, so frames depend on the requested times and
// not on how fast the machine is.
int RunRender(HINSTANCE instance, const TShowInputs& inputs, const TLaunch& launch, const std::string& program)
{
    const std::wstring folder = Wide(launch.RenderFolder);
    // An existing folder is accepted, and its files are overwritten frame by frame.
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        WinLog(program + ": cannot create the folder " + launch.RenderFolder);
        return 1;
    }
    std::int64_t now = 0;
    TLaunch seeded = launch;
    if (!seeded.HasSeed) {
        // Without a seed the frames are still the same from run to run.
        seeded.HasSeed = true;
        seeded.Seed = 1;
    }
    // The clock lambda reads now by reference, so every step of the loop below is seen by the
    // show.
    TWinShow show(instance, inputs, ViewerSettingsOf(inputs.Project), ShowSeed(seeded), [&now] { return now; });
    show.Start({{launch.Width, launch.Height}});
    std::string listing;
    // Files are named by the time's position in the request, index + 1, not by the order in which
    // times are visited.
    for (const std::size_t index : RenderOrder(launch.Times_ms)) {
        const std::int64_t at = launch.Times_ms[index];
        // The clock is stepped towards at, using the show's NextWake and running Update at each
        // moment reached; the result becomes the new clock value.
        now = DriveClockTo(
            now, at, [&show] { return show.NextWake(); },
            [&](std::int64_t moment) {
                now = moment;
                show.Update();
            });
        wchar_t name[32];
        // Index 0 becomes frame-00001.bmp.
        swprintf(name, 32, L"frame-%05u.bmp", static_cast<unsigned>(index + 1));
        const std::wstring path = folder + L"\\" + name;
        // Only one screen of the requested size was started, so frame 0 is the whole picture.
        if (!SaveBitmap(path, show.Frame(0))) {
            WinLog(program + ": cannot write " + Utf8(path));
            return 1;
        }
        char seconds[32];
        // Milliseconds are shown as seconds, so 1500 becomes 1.500.
        std::snprintf(seconds, sizeof seconds, "%.3f", at / 1000.0);
        listing += Utf8(path) + "\t" + seconds + "\n";
    }
    Print(listing);
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    const std::wstring programPath = ProgramPath();
    const std::string program = FileNameOf(programPath);
    std::vector<std::string> args;
    int argc = 0;
    // argv[0] is the program itself and is skipped. The array from CommandLineToArgvW is released
    // with LocalFree.
    if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
        for (int i = 1; i < argc; ++i)
            args.push_back(Utf8(argv[i]));
        LocalFree(argv);
    }

    // The inputs are found and checked before any window opens.
    TShowInputs inputs;
    std::string error;
    if (!LocateShowInputs(Utf8(programPath), inputs, error))
        return Fail(program, error);
    // --list is handled before the damage check below, so a listing can still report damaged
    // items.
    const TLaunch launch = ParseCommandLine(args, inputs.Form, nullptr);
    if (launch.Mode == TLaunchMode::Error)
        return Fail(program, launch.Error + " (use z, v, /s, /c, /p <id>, --window, --list or --render)");
    if (launch.Mode == TLaunchMode::List)
        return RunList(inputs, program);
    // Any damaged place stops the program with its problem before any mode runs.
    for (const TPlaceReport& report : DescribePlaces(inputs)) {
        if (report.Place.Damaged)
            return Fail(program, report.Role + ": " + report.Place.Problem);
    }

    // Loads the control classes the settings dialog relies on, such as tabs and up-down boxes.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    // CoUninitialize is called below only when this succeeded, which includes S_FALSE, so the
    // calls stay paired.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int result = 0;
    switch (launch.Mode) {
    case TLaunchMode::Render:
        result = RunRender(instance, inputs, launch, program);
        break;
    case TLaunchMode::Settings: {
        TWinPictureDecoder decoder;
        const HWND owner =
            launch.WindowId != 0 ? reinterpret_cast<HWND>(static_cast<std::uintptr_t>(launch.WindowId)) : nullptr;
        // A handle that no longer names a window is dropped, and the dialog opens without an
        // owner.
        result = RunWinSettings(instance, inputs, IsWindow(owner) ? owner : nullptr, decoder);
        break;
    }
    default: {
        TWinShowPlace place = TWinShowPlace::FullScreen;
        HWND parent = nullptr;
        if (launch.Mode == TLaunchMode::Window)
            place = TWinShowPlace::Window;
        // Preview and Embed both put the show inside the given window as a child.
        if (launch.Mode == TLaunchMode::Preview || launch.Mode == TLaunchMode::Embed) {
            place = TWinShowPlace::Child;
            parent = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(launch.WindowId));
        }
        TWinShow show(instance, inputs, ViewerSettingsOf(inputs.Project), ShowSeed(launch), Now_ms);
        // The small preview of the display settings is silent.
        if (!show.Open(place, parent, place != TWinShowPlace::Child, error)) {
            result = Fail(program, error);
            break;
        }
        WinLog(program + ": showing " + inputs.Project.Title + " (" + OutputFormName(inputs.Form) + ")");
        result = show.Run();
        break;
    }
    }
    // Runs after every mode that reaches this point, before COM is released.
    RemovePrivateFolder();
    if (SUCCEEDED(com))
        CoUninitialize();
    return result;
}
