#pragma once
// The show's schedule on a clock the caller drives: which item comes next, when its
// transition starts, which effect it uses, how long the item stays. The runner only
// decides; the caller prepares items (decodes, places, loads), draws and tells the
// runner what happened. Times are milliseconds on any steady clock; tests pass them in.
//
// A showing of an item is a slot. The runner asks for the next slot to be prepared as
// soon as the slot before it starts, so the next picture is ready before its transition.

#include "player/ShowOrder.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace player {

inline constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

// How an item stays on screen once its transition is over.
enum class TSlotShape : std::uint8_t {
    Still,     // a picture: the image interval
    UntilEnd,  // a movie or channel: until its content ends
    Timed,     // a Flash animation that flips on by itself: its play time
    Held,      // a Flash animation that does not flip on: for the rest of the show
};

struct TShowTiming {
    std::int64_t ImageInterval_ms = 15000;
    int Steps = 32;     // frames of a transition (1: a cut)
    int Delay_ms = 40;  // between two frames of a transition
};

struct TSlot {
    int Id = -1;  // showings counted from 0
    int Item = -1;
    int Effect = 0;  // 0: a plain cut
    std::uint32_t Seed = 0;
};

enum class TShowPhase : std::uint8_t {
    Starting,    // the background alone while the first item is prepared
    Transition,  // from what was on screen to Slot, at Step of Steps
    Showing,     // Slot alone
    Empty,       // no item can be shown: the background and a message
};

struct TShowView {
    TShowPhase Phase = TShowPhase::Starting;
    TSlot Slot;
    int Step = 0;  // Transition: 1 ... Steps - 1
    int Steps = 0;
    std::int64_t PhaseStart_ms = 0;
};

class TShowRunner {
public:
    TShowRunner(std::vector<TSlotShape> shapes, TShowTiming timing, TPlayOrder order, std::vector<int> effects,
                TPlayOrder effectOrder, std::uint64_t seed);

    void Start(std::int64_t now_ms);
    // Slots to prepare, oldest first; each wants one Prepared call.
    std::vector<TSlot> TakePrepareRequests();
    // The slot is ready to show (ok) or cannot be shown: its item is then left out of the
    // show and another one is asked for. playTime_ms is the play time of a Timed slot.
    void Prepared(int slotId, bool ok, std::int64_t now_ms, std::int64_t playTime_ms = -1);
    // The content of a showing slot ended: the show goes on (a held slot stays).
    void Ended(int slotId, std::int64_t now_ms);
    // The content of a showing slot cannot be played: its item is left out.
    void Failed(int slotId, std::int64_t now_ms);

    // Brings the schedule up to now and says what is on screen.
    TShowView Advance(std::int64_t now_ms);
    // When Advance has something new to say, or kNever when only a call above will change it.
    std::int64_t NextWake() const;

    // The slot on screen (or being entered) and the one being prepared; Id -1 when none.
    const TSlot& Current() const { return m_current; }
    const TSlot& Pending() const { return m_pending; }
    TSlotShape ShapeOf(int item) const;
    const TShowTiming& Timing() const { return m_timing; }

private:
    void ChooseNext();
    void BeginTransition(std::int64_t t0);
    bool HoldOver(std::int64_t now) const;
    std::int64_t HoldEnd() const;

    std::vector<TSlotShape> m_shapes;
    TShowTiming m_timing;
    TItemOrder m_order;
    TEffectOrder m_effects;
    std::uint64_t m_seed;
    int m_nextId = 0;

    TShowPhase m_phase = TShowPhase::Starting;
    std::int64_t m_phaseStart = 0;
    int m_lastStep = 0;
    TSlot m_current;
    std::int64_t m_currentPlayTime = -1;
    bool m_currentEnded = false;
    std::int64_t m_currentEndedAt = 0;

    TSlot m_pending;
    bool m_pendingReady = false;
    std::int64_t m_pendingReadyAt = 0;
    std::int64_t m_pendingPlayTime = -1;
    std::vector<TSlot> m_requests;
    bool m_started = false;
};

// Plays the music list: one piece after another with a pause between them, round and
// round in list or random order, or one piece chosen at random over and over.
class TMusicRunner {
public:
    TMusicRunner(int count, TPlayOrder order, bool randomOne, std::int64_t interval_ms, std::uint64_t seed);

    void Start(std::int64_t now_ms);
    // The piece to start now, or -1.
    int TakePlayRequest();
    // The piece that was playing ended; the next one starts after the interval.
    void Ended(std::int64_t now_ms);
    // The piece cannot be played: it is left out and the next one starts at once.
    void Failed(std::int64_t now_ms);
    void Advance(std::int64_t now_ms);
    std::int64_t NextWake() const;
    // The piece playing, or -1 (between pieces, before the start, or nothing playable).
    int Playing() const { return m_playing; }

private:
    void PlayNext();

    TItemOrder m_order;
    bool m_randomOne;
    std::int64_t m_interval_ms;
    int m_chosen = -1;
    int m_playing = -1;
    int m_request = -1;
    std::int64_t m_gapEnd = kNever;
};

}  // namespace player
