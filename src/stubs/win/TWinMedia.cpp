/*
 * Plays music items through MCI command strings and movies through a DirectShow filter graph; both
 * first turn an item's place into a file path. Items stored as a byte range inside a larger file
 * are written out to a per-process temporary folder that is made on first need and kept until
 * RemovePrivateFolder deletes its files. TMciPlayer opens each file under a fresh alias and asks
 * MCI to notify its window when play ends. TMoviePlayer builds a graph, hosts the video in a child
 * window of the show, and reports progress through Position and TakeEvents.
 */
#include "TWinMedia.h"

#include "WinText.h"

#include <dshow.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace {

std::wstring& FolderPath()
{
    // Empty until PrivateFolder succeeds and again after RemovePrivateFolder; every function here
    // reads and writes the path through this one variable.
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
    // Matching ignores case, so ".MID" is also played by the sequencer.
    const std::wstring e = Lower(Wide(ext));
    if (e == L".mid" || e == L".midi" || e == L".rmi")
        return L"sequencer";
    if (e == L".wav")
        return L"waveaudio";
    // Any other extension, including an empty one, goes to the mpegvideo device.
    return L"mpegvideo";
}

// Only characters that keep a file name plain in the private folder.
std::wstring SafeExtension(const std::string& ext)
{
    // Keeps only ASCII letters, digits and dots: ".m/p3" becomes ".mp3".
    std::wstring out;
    for (const char c : ext) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.')
            out.push_back(static_cast<wchar_t>(c));
        // Stops once eight characters have been kept, so a long extension is cut short.
        if (out.size() >= 8)
            break;
    }
    // A leading dot is added when missing, so "mp3" gives ".mp3" and an empty extension gives ".".
    if (out.empty() || out[0] != L'.')
        out.insert(out.begin(), L'.');
    return out;
}

}  // namespace

// Returns the cached folder once one exists; otherwise tries to make one in the temp path and
// returns an empty string when every attempt fails.
std::wstring PrivateFolder()
{
    std::wstring& folder = FolderPath();
    if (!folder.empty())
        return folder;
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    // Zero means failure, and a larger value is the size the buffer would need, so both leave the
    // path unusable.
    if (n == 0 || n > MAX_PATH)
        return std::wstring();
    // The name holds the process id and the tick count plus the attempt number, so up to 100
    // different names are tried when a folder of that name already exists.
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
    // Only plain files are deleted, one level deep; the folder can be removed only when it holds
    // nothing else.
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
    // Cleared whatever the outcome, so the next PrivateFolder makes a new folder.
    folder.clear();
}

bool FileOfPlace(const player::TPlayerItem& item, const player::TItemPlace& place, std::wstring& path,
                 std::string& error)
{
    // Shared by every call, so each copied item gets its own number: item1, item2 and so on for
    // the life of the process.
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
        // For example the third range copied from an item with extension "wav" lands at
        // "<folder>\item3.wav".
        path = folder + L"\\item" + std::to_wstring(++counter) + SafeExtension(item.FileExt);
        // CREATE_NEW fails rather than overwrite a file that already exists.
        const HANDLE file =
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            error = "the item cannot be copied to the temporary folder";
            return false;
        }
        DWORD written = 0;
        // A short write counts as a failure, just as a failed call does.
        const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size();
        CloseHandle(file);
        // The partial file is deleted so that it is not left behind in the folder.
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
        // Missing places, and any kind not handled above, end with the place's own problem text or
        // a general message.
        break;
    }
    error = place.Problem.empty() ? "the item's bytes are missing" : place.Problem;
    return false;
}

TMciPlayer::TMciPlayer(std::wstring alias, HWND notify)
    : m_name(std::move(alias))
    , m_notify(notify)
{}

TMciPlayer::~TMciPlayer()
{
    // Closes any open device, so destroying the player ends its music.
    Stop();
}

bool TMciPlayer::Send(const std::wstring& command, std::string& error)
{
    // m_notify is passed as the callback window, which a "notify" command needs to post its
    // message when play ends.
    const MCIERROR result = mciSendStringW(command.c_str(), nullptr, 0, m_notify);
    if (result == 0)
        return true;
    // MCI's own error text is returned when it has one; otherwise a general message.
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
    // The path is wrapped in double quotes inside the command string, so a quote within it is
    // refused before anything is sent.
    if (path.find(L'"') != std::wstring::npos) {
        error = "the file name cannot be handed to the media device";
        return false;
    }
    // Each opening gets a new alias, the player's name plus a counter, so a new file never shares
    // an alias with one opened earlier.
    m_alias = m_name + std::to_wstring(++m_openings);
    if (!Send(L"open \"" + path + L"\" type " + type + L" alias " + m_alias + extra, error))
        return false;
    // A device id of 0 makes Stop skip the close command.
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
    // When play cannot start, the device just opened is closed again.
    if (!Send(L"play " + m_alias + L" from 0 notify", error)) {
        Stop();
        return false;
    }
    return true;
}

void TMciPlayer::Stop()
{
    if (m_device != 0)
        mciSendStringW((L"close " + m_alias).c_str(), nullptr, 0, nullptr);
    m_device = 0;
}

TMoviePlayer::TMoviePlayer(HWND notify, UINT message)
    : m_notify(notify)
    , m_message(message)
{}

TMoviePlayer::~TMoviePlayer()
{
    Stop();
}

bool TMoviePlayer::Play(const player::TPlayerItem& item, const player::TItemPlace& place, HWND window, RECT rect,
                        bool mute, std::string& error)
{
    // Any earlier movie is torn down first, so one player shows at most one graph at a time.
    Stop();
    std::wstring path;
    if (!FileOfPlace(item, place, path, error))
        return false;
    // CoCreateInstance only succeeds when COM has been initialised on the calling thread.
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&m_graph)))) {
        m_graph = nullptr;
        error = "DirectShow is not available";
        return false;
    }
    // A stream without a decoder (or a sound track without a sound device) leaves the
    // rest playable.
    const HRESULT rendered = m_graph->RenderFile(path.c_str(), nullptr);
    if (FAILED(rendered)) {
        char code[16];
        std::snprintf(code, sizeof code, "%08lx", static_cast<unsigned long>(rendered));
        error = std::string("no decoder here for this movie (") + code + ")";
        Stop();
        return false;
    }
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // A black child window covering rect in the show's window holds the video, so the movie
    // appears exactly over that rectangle.
    m_video = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, rect.left, rect.top, width,
                              height, window, nullptr, GetModuleHandleW(nullptr), nullptr);
    IVideoWindow* video = nullptr;
    if (m_video && SUCCEEDED(m_graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&video)))) {
        video->put_Owner(reinterpret_cast<OAHWND>(m_video));
        video->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS);
        // Coordinates are relative to the child window, so the video fills it from its top left
        // corner.
        video->SetWindowPosition(0, 0, width, height);
        // Keys and the mouse over the movie reach the show's window.
        video->put_MessageDrain(reinterpret_cast<OAHWND>(window));
        video->put_Visible(OATRUE);
        video->Release();
    }
    IBasicAudio* audio = nullptr;
    if (mute && SUCCEEDED(m_graph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio)))) {
        // Volume is given in hundredths of a decibel; -10000 is the lowest level, which is
        // silence.
        audio->put_Volume(-10000);
        audio->Release();
    }
    IMediaEventEx* events = nullptr;
    if (SUCCEEDED(m_graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events)))) {
        // Graph events are announced to m_notify with m_message; TakeEvents then reads them from
        // the queue.
        events->SetNotifyWindow(reinterpret_cast<OAHWND>(m_notify), m_message, 0);
        events->Release();
    }
    IMediaControl* control = nullptr;
    // Stays a failure when the graph offers no IMediaControl, so the movie counts as not started.
    HRESULT run = E_NOINTERFACE;
    if (SUCCEEDED(m_graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)))) {
        run = control->Run();
        control->Release();
    }
    if (FAILED(run)) {
        error = "the movie cannot be started";
        Stop();
        return false;
    }
    return true;
}

void TMoviePlayer::Stop()
{
    if (m_graph) {
        IMediaControl* control = nullptr;
        // The graph is stopped first, and then its event window is cleared so that no more
        // messages arrive once it is gone.
        if (SUCCEEDED(m_graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)))) {
            control->Stop();
            control->Release();
        }
        IMediaEventEx* events = nullptr;
        if (SUCCEEDED(m_graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events)))) {
            events->SetNotifyWindow(0, 0, 0);
            events->Release();
        }
        IVideoWindow* video = nullptr;
        if (SUCCEEDED(m_graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&video)))) {
            // The video window is hidden and taken off its owner before DestroyWindow removes
            // m_video below.
            video->put_Visible(OAFALSE);
            video->put_Owner(0);
            video->Release();
        }
        // Releasing the graph drops this player's reference; the pointer is reset so that a second
        // Stop does nothing.
        m_graph->Release();
        m_graph = nullptr;
    }
    if (m_video)
        DestroyWindow(m_video);
    m_video = nullptr;
}

long long TMoviePlayer::Position()
{
    if (!m_graph)
        return -1;
    IMediaSeeking* seeking = nullptr;
    if (FAILED(m_graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking))))
        return -1;
    LONGLONG position = 0;
    const HRESULT got = seeking->GetCurrentPosition(&position);
    seeking->Release();
    // DirectShow positions are in 100 nanosecond units, so dividing by 10000 gives milliseconds:
    // 25,000,000 becomes 2500. The result is -1 when there is no graph or the query fails.
    return SUCCEEDED(got) ? position / 10000 : -1;
}

TMoviePlayer::TEvent TMoviePlayer::TakeEvents()
{
    if (!m_graph)
        return TEvent::None;
    IMediaEventEx* events = nullptr;
    if (FAILED(m_graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events))))
        return TEvent::None;
    TEvent result = TEvent::None;
    long code = 0;
    LONG_PTR first = 0, second = 0;
    // A timeout of 0 drains every queued event without waiting.
    while (events->GetEvent(&code, &first, &second, 0) == S_OK) {
        // Each event's parameters must be freed once read, whatever its code.
        events->FreeEventParams(code, first, second);
        if (code == EC_COMPLETE && result == TEvent::None)
            result = TEvent::Ended;
        // A failure outranks the end of the movie: Ended is set only while nothing else has been
        // seen, and Failed replaces it even when it arrives later.
        if (code == EC_ERRORABORT || code == EC_USERABORT)
            result = TEvent::Failed;
    }
    events->Release();
    return result;
}
