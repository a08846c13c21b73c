#pragma once
// One show on a set of screens, apart from windows and engines: the schedule and the
// music list on the caller's clock, the frames of every screen, where live content goes
// and which slot's content is on. Front ends prepare slots (at once or on a worker), hand
// them back, draw the frames and run the engines as each update tells them.

#include "player/ShowPrepare.h"
#include "player/TScreenFrames.h"

#include <functional>
#include <map>
#include <memory>

namespace player {

class TShowSession {
public:
    TShowSession(const TPlayerProject& project, const TShowOptions& options, std::uint64_t seed);

    // Starts the show on screens with these backgrounds (one a screen) at now.
    void Start(const std::vector<TImage>& backgrounds, std::int64_t now);
    bool Started() const { return m_runner != nullptr; }

    // A prepared slot comes back: its stills join the screens and the schedule goes on.
    // False when its item cannot be shown and is left out (the caller says why).
    bool TakePrepared(TPreparedSlot prepared, std::int64_t now);

    // What an update asks of the front end.
    struct TUpdate {
        TShowView View;
        bool Changed = false;      // a screen's frame on show changed
        bool BecameEmpty = false;  // from now on nothing can be shown
        bool StopLive = false;     // the live content on show must stop (before StartLive)
        bool StartLive = false;    // the live content of View.Slot must start
        int MusicPiece = -1;       // the music piece to start now
    };
    // Brings everything up to now. prepare is called for each slot to make ready; it may
    // hand the slot back through TakePrepared at once.
    TUpdate Update(std::int64_t now, const std::function<void(const TSlot&)>& prepare);

    // When Update has something new to do, or kNever.
    std::int64_t NextWake() const;

    TShowRunner& Runner() { return *m_runner; }
    TMusicRunner& Music() { return *m_music; }
    std::size_t ScreenCount() const { return m_screens.size(); }
    TScreenFrames& Screen(std::size_t screen) { return *m_screens.at(screen); }
    const TScreenFrames& Screen(std::size_t screen) const { return *m_screens.at(screen); }
    bool Empty() const { return m_empty; }

    // The slot whose live content is on (-1: none), and where it goes on each screen.
    int LiveSlot() const { return m_liveSlot; }
    const std::vector<TPictureRect>* LiveRects(int slotId) const;
    // The front end stopped the live content (it ended, failed or was stopped).
    void LiveStopped() { m_liveSlot = -1; }

private:
    void HandleRequests(const std::function<void(const TSlot&)>& prepare);

    TShowRunner m_runnerTemplate;
    TMusicRunner m_musicTemplate;
    std::unique_ptr<TShowRunner> m_runner;
    std::unique_ptr<TMusicRunner> m_music;
    std::vector<std::unique_ptr<TScreenFrames>> m_screens;
    std::map<int, std::vector<TPictureRect>> m_liveRects;
    int m_liveSlot = -1;
    bool m_empty = false;
};

// Rendering without a screen: the moments asked for, in the order the show reaches them
// (indices into times, earliest first, equal times in their given order).
std::vector<std::size_t> RenderOrder(const std::vector<std::int64_t>& times);
// Drives a show's clock from now to at: every wake-up before at happens at its own time,
// then at itself. updateAt sets the clock and brings the show up to it. Returns the new now.
std::int64_t DriveClockTo(std::int64_t now, std::int64_t at, const std::function<std::int64_t()>& nextWake,
                          const std::function<void(std::int64_t)>& updateAt);

}  // namespace player
