#include "TWinMedia.h"

#include "WinText.h"

#include <mmsystem.h>

#include <algorithm>
#include <cwctype>
#include <vector>

namespace {

std::wstring& FolderPath()
{
    static std::wstring folder;
    return folder;
}

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// The device type MCI plays a file of that extension with.
std::wstring DeviceTypeOf(const std::string& ext)
{
    const std::wstring e = Lower(Wide(ext));
    if (e == L".mid" || e == L".midi" || e == L".rmi")
        return L"sequencer";
    if (e == L".wav")
        return L"waveaudio";
    return L"mpegvideo";
}

// Only characters that keep a file name plain in the private folder.
std::wstring SafeExtension(const std::string& ext)
{
    std::wstring out;
    for (const char c : ext) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.')
            out.push_back(static_cast<wchar_t>(c));
        if (out.size() >= 8)
            break;
    }
    if (out.empty() || out[0] != L'.')
        out.insert(out.begin(), L'.');
    return out;
}

}  // namespace

std::wstring PrivateFolder()
{
    std::wstring& folder = FolderPath();
    if (!folder.empty())
        return folder;
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH)
        return std::wstring();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring candidate = std::wstring(temp, n) + L"tavolin-player-" +
            std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount() + attempt);
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            folder = candidate;
            break;
        }
    }
    return folder;
}

void RemovePrivateFolder()
{
    std::wstring& folder = FolderPath();
    if (folder.empty())
        return;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..")
                DeleteFileW((folder + L"\\" + name).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
    folder.clear();
}

bool FileOfPlace(const player::TPlayerItem& item, const player::TItemPlace& place, std::wstring& path,
                 std::string& error)
{
    static unsigned counter = 0;
    switch (place.Kind) {
    case player::TPlaceKind::File:
        path = Wide(place.Path);
        return true;
    case player::TPlaceKind::Range: {
        std::vector<unsigned char> bytes;
        if (!player::ReadPlace(place, bytes, error))
            return false;
        const std::wstring folder = PrivateFolder();
        if (folder.empty()) {
            error = "no private temporary folder";
            return false;
        }
        path = folder + L"\\item" + std::to_wstring(++counter) + SafeExtension(item.FileExt);
        const HANDLE file =
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            error = "the item cannot be copied to the temporary folder";
            return false;
        }
        DWORD written = 0;
        const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size();
        CloseHandle(file);
        if (!ok) {
            DeleteFileW(path.c_str());
            error = "no room in the temporary folder for the item";
        }
        return ok;
    }
    case player::TPlaceKind::Address:
        error = "web addresses are not played here";
        return false;
    case player::TPlaceKind::Missing:
        break;
    }
    error = place.Problem.empty() ? "the item's bytes are missing" : place.Problem;
    return false;
}

TMciPlayer::TMciPlayer(std::wstring alias, HWND notify)
    : m_alias(std::move(alias))
    , m_notify(notify)
{}

TMciPlayer::~TMciPlayer()
{
    Stop();
}

bool TMciPlayer::Send(const std::wstring& command, std::string& error)
{
    const MCIERROR result = mciSendStringW(command.c_str(), nullptr, 0, m_notify);
    if (result == 0)
        return true;
    wchar_t text[256] = L"";
    mciGetErrorStringW(result, text, 256);
    error = Utf8(text);
    if (error.empty())
        error = "the media device refused the command";
    return false;
}

bool TMciPlayer::Open(const std::wstring& path, const std::wstring& type, const std::wstring& extra, std::string& error)
{
    Stop();
    if (path.find(L'"') != std::wstring::npos) {
        error = "the file name cannot be handed to the media device";
        return false;
    }
    if (!Send(L"open \"" + path + L"\" type " + type + L" alias " + m_alias + extra, error))
        return false;
    m_device = mciGetDeviceIDW(m_alias.c_str());
    return true;
}

bool TMciPlayer::PlayMusic(const player::TPlayerItem& item, const player::TItemPlace& place, std::string& error)
{
    std::wstring path;
    if (!FileOfPlace(item, place, path, error))
        return false;
    if (!Open(path, DeviceTypeOf(item.FileExt), L"", error))
        return false;
    if (!Send(L"play " + m_alias + L" from 0 notify", error)) {
        Stop();
        return false;
    }
    return true;
}

bool TMciPlayer::PlayMovie(const player::TPlayerItem& item, const player::TItemPlace& place, HWND window, RECT rect,
                           bool mute, std::string& error)
{
    std::wstring path;
    if (!FileOfPlace(item, place, path, error))
        return false;
    const std::wstring parent = std::to_wstring(reinterpret_cast<std::uintptr_t>(window));
    if (!Open(path, L"mpegvideo", L" style child parent " + parent, error))
        return false;
    const std::wstring at = std::to_wstring(rect.left) + L" " + std::to_wstring(rect.top) + L" " +
        std::to_wstring(rect.right - rect.left) + L" " + std::to_wstring(rect.bottom - rect.top);
    std::string ignored;
    Send(L"put " + m_alias + L" window at " + at, ignored);
    if (mute)
        Send(L"setaudio " + m_alias + L" off", ignored);
    if (!Send(L"play " + m_alias + L" from 0 notify", error)) {
        Stop();
        return false;
    }
    return true;
}

void TMciPlayer::Stop()
{
    if (m_device == 0)
        return;
    std::string ignored;
    mciSendStringW((L"close " + m_alias).c_str(), nullptr, 0, nullptr);
    m_device = 0;
}
