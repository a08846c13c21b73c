#pragma once
// Music through the Media Control Interface (one device per piece, its end reported to a
// window as MM_MCINOTIFY) and movies through a DirectShow filter graph drawn in a child
// window (its events reported to a window as a message of our choice). Both play files:
// packed items are first copied out of the archive into the program's private temporary
// folder.

#include "player/ShowInputs.h"

#include <windows.h>

#include <string>

// The program's private temporary folder, made on first use and removed with what it
// holds when the program ends (RemovePrivateFolder).
std::wstring PrivateFolder();
void RemovePrivateFolder();

// A file for the item's bytes: the file itself, or a copy of its range in the private
// folder. False with a reason.
bool FileOfPlace(const player::TPlayerItem& item, const player::TItemPlace& place, std::wstring& path,
                 std::string& error);

class TMciPlayer {
public:
    // alias names the device (one per player object); notify receives MM_MCINOTIFY.
    TMciPlayer(std::wstring alias, HWND notify);
    ~TMciPlayer();
    TMciPlayer(const TMciPlayer&) = delete;
    TMciPlayer& operator=(const TMciPlayer&) = delete;

    // Sound: starts the item. False with a reason.
    bool PlayMusic(const player::TPlayerItem& item, const player::TItemPlace& place, std::string& error);
    // A movie shown in rect of window (muted when asked). False with a reason.
    bool PlayMovie(const player::TPlayerItem& item, const player::TItemPlace& place, HWND window, RECT rect, bool mute,
                   std::string& error);
    void Stop();
    bool IsOpen() const { return m_device != 0; }
    // The device an MM_MCINOTIFY message is about is this one.
    bool Owns(LPARAM device) const { return m_device != 0 && static_cast<LPARAM>(m_device) == device; }

private:
    bool Open(const std::wstring& path, const std::wstring& type, const std::wstring& extra, std::string& error);
    bool Send(const std::wstring& command, std::string& error);

    std::wstring m_name;   // the player's name
    std::wstring m_alias;  // the device's: the name and a count, new for each opening
    unsigned m_openings = 0;
    HWND m_notify;
    UINT m_device = 0;
};

struct IGraphBuilder;

class TMoviePlayer {
public:
    // notify receives message when the graph has events (call TakeEvent then).
    TMoviePlayer(HWND notify, UINT message);
    ~TMoviePlayer();
    TMoviePlayer(const TMoviePlayer&) = delete;
    TMoviePlayer& operator=(const TMoviePlayer&) = delete;

    // Plays the movie in rect of window (muted when asked). False with a reason.
    bool Play(const player::TPlayerItem& item, const player::TItemPlace& place, HWND window, RECT rect, bool mute,
              std::string& error);
    void Stop();
    bool IsOpen() const { return m_graph != nullptr; }
    // The position in milliseconds, or -1 when the graph cannot say.
    long long Position();

    enum class TEvent { None, Ended, Failed };
    // The graph's pending events, summed up: the movie ended, could not go on, or neither.
    TEvent TakeEvents();

private:
    HWND m_notify;
    UINT m_message;
    IGraphBuilder* m_graph = nullptr;
    HWND m_video = nullptr;
};
