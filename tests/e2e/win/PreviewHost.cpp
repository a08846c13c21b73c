// A stand-in for the display settings' preview: a window of its own at the top left of
// the screen, the screen saver started into it with /p <hwnd>, then the window destroyed
// while the saver runs. The saver must notice, end by itself and report success.
//
//   PreviewHost.exe SAVER.scr WIDTH HEIGHT SECONDS
//
// Exit codes: 0 the saver drew into the window and ended with 0; 2 bad arguments or no
// window; 3 the saver did not start; 4 it made no child window in time; 5 it ended before
// the window went; 6 it did not end after the window went; 7 it ended with another code.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// Keeps the host's own window responsive while waiting for the saver.
bool PumpUntil(HANDLE process, DWORD timeout_ms, bool (*done)(HWND), HWND window)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done && done(window))
            return true;
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeout_ms)
            return false;
        const DWORD wait = MsgWaitForMultipleObjects(process ? 1 : 0, process ? &process : nullptr, FALSE,
                                                     std::min<DWORD>(100, timeout_ms - elapsed), QS_ALLINPUT);
        if (!done && process && wait == WAIT_OBJECT_0)
            return true;
    }
}

bool HasChild(HWND window)
{
    return GetWindow(window, GW_CHILD) != nullptr;
}

int Report(int code, const char* text)
{
    std::fprintf(stderr, "PreviewHost: %s\n", text);
    return code;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 5)
        return Report(2, "usage: PreviewHost.exe SAVER.scr WIDTH HEIGHT SECONDS");
    const int width = _wtoi(argv[2]);
    const int height = _wtoi(argv[3]);
    const DWORD showing_ms = static_cast<DWORD>(_wtoi(argv[4])) * 1000;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = HostProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"TavolinPreviewHost";
    if (!RegisterClassW(&windowClass))
        return Report(2, "cannot register the window class");
    HWND window =
        CreateWindowExW(0, windowClass.lpszClassName, L"Preview host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                        width, height, nullptr, nullptr, instance, nullptr);
    if (!window)
        return Report(2, "cannot create the window");
    UpdateWindow(window);

    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\" /p " +
        std::to_wstring(static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION saver{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &saver))
        return Report(3, "cannot start the saver");
    CloseHandle(saver.hThread);

    if (!PumpUntil(saver.hProcess, 60000, HasChild, window)) {
        TerminateProcess(saver.hProcess, 99);
        return Report(4, "no child window appeared in the host's window");
    }
    std::fprintf(stdout, "child window made\n");
    std::fflush(stdout);
    // The saver shows for a while; it must still run at the end of it.
    PumpUntil(saver.hProcess, showing_ms, nullptr, window);
    RECT area{};
    const HWND child = GetWindow(window, GW_CHILD);
    GetWindowRect(child, &area);
    std::fprintf(stdout, "child window %ld,%ld-%ld,%ld visible %d\n", area.left, area.top, area.right, area.bottom,
                 IsWindowVisible(child) ? 1 : 0);
    if (WaitForSingleObject(saver.hProcess, 0) == WAIT_OBJECT_0)
        return Report(5, "the saver ended while its window was still there");

    DestroyWindow(window);
    if (WaitForSingleObject(saver.hProcess, 30000) != WAIT_OBJECT_0) {
        TerminateProcess(saver.hProcess, 99);
        return Report(6, "the saver did not end after its window went");
    }
    DWORD code = 1;
    GetExitCodeProcess(saver.hProcess, &code);
    CloseHandle(saver.hProcess);
    if (code != 0) {
        std::fprintf(stderr, "PreviewHost: the saver ended with %lu\n", static_cast<unsigned long>(code));
        return 7;
    }
    return 0;
}
