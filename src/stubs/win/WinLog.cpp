/*
 * Appends timestamped lines to a log file and to the debugger output, under one process-wide lock.
 * The file's path is settled once: an environment variable wins when it holds a path that fits,
 * otherwise a file in the user's local application data folder is used. Each line opens the file,
 * writes and closes it again. When the file has grown past the size limit, it is truncated and
 * begun anew with that line.
 */
#include "WinLog.h"

#include "WinText.h"

#include <windows.h>

#include <shlobj.h>

#include <cstdio>

namespace {

// One mebibyte (1,048,576 bytes): a file larger than this is restarted by the next line instead of
// appended to.
constexpr long long kLogLimit = 1 << 20;

// The lock is made on first use through a one-time initialisation, so lines from any thread are
// serialised without a separate setup call; it is never deleted.
CRITICAL_SECTION* LogLock()
{
    static CRITICAL_SECTION lock;
    static INIT_ONCE once = INIT_ONCE_STATIC_INIT;
    InitOnceExecuteOnce(
        &once,
        [](PINIT_ONCE, PVOID, PVOID*) -> BOOL {
            InitializeCriticalSection(&lock);
            return TRUE;
        },
        nullptr, nullptr);
    return &lock;
}

}  // namespace

std::wstring WinLogPath()
{
    wchar_t given[MAX_PATH + 1];
    // On success n is the length without the terminator; when the buffer is too small it is the
    // size needed, which is more than MAX_PATH. Zero means unset, so both of those cases fall
    // through to the default folder.
    const DWORD n = GetEnvironmentVariableW(L"TAVOLIN_PLAYER_LOG", given, MAX_PATH + 1);
    if (n > 0 && n <= MAX_PATH)
        return std::wstring(given, n);
    PWSTR folder = nullptr;
    std::wstring path;
    // On failure path stays empty, and WinLog then writes to the debugger only.
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &folder))) {
        path = std::wstring(folder) + L"\\Tavolin";
        // The result is ignored: the folder may exist already, and if it cannot be made, the open
        // in WinLog fails instead.
        CreateDirectoryW(path.c_str(), nullptr);
        path += L"\\player.log";
    }
    CoTaskMemFree(folder);
    return path;
}

void WinLog(const std::string& line)
{
    // Where the log goes is settled by the first line.
    static const std::wstring path = WinLogPath();
    EnterCriticalSection(LogLock());
    if (!path.empty()) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        // High and low words are combined into a 64-bit size, e.g. 1,048,577 bytes is over the
        // limit and restarts. A missing file gives restart false, and OPEN_ALWAYS creates it.
        const bool restart = GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
            ((static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow) > kLogLimit;
        const HANDLE file =
            CreateFileW(path.c_str(), restart ? GENERIC_WRITE : FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, restart ? CREATE_ALWAYS : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            SYSTEMTIME t;
            GetLocalTime(&t);
            char stamp[40];
            std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02uT%02u:%02u:%02u.%03u ", t.wYear, t.wMonth, t.wDay,
                          t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
            const std::string text = stamp + line + "\r\n";
            DWORD written = 0;
            WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
            CloseHandle(file);
        }
    }
    // The debugger copy is sent even without a log path, and inside the lock, so both outputs keep
    // the same order of lines.
    OutputDebugStringW(Wide("tavolin-player: " + line + "\n").c_str());
    LeaveCriticalSection(LogLock());
}
