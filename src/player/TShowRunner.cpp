/*
 * Runs the show as a state machine over Starting, Transition, Showing and Empty, driven by calls
 * from the caller. ChooseNext picks the next item and effect and queues a prepare request,
 * Prepared marks that slot ready or drops its item, and Advance moves through as many phases as
 * the clock allows before reporting a view. Only one slot is pending at a time: a transition
 * begins only once it is ready and the current hold is over, and BeginTransition at once asks for
 * the slot after it. All time sums go through Later, so kNever stays the mark of a time that never
 * comes. TMusicRunner applies the same request-and-report pattern to the music list, with a gap
 * between pieces.
 */
#include "player/TShowRunner.h"

#include <algorithm>

namespace player {

namespace {

// a + b for times, staying at kNever instead of overflowing.
std::int64_t Later(std::int64_t a, std::int64_t b)
{
    // For example, Later(kNever - 5, 10) gives kNever instead of wrapping to a negative time.
    if (a == kNever || b == kNever || (b > 0 && a > kNever - b))
        return kNever;
    return a + b;
}

}  // namespace

// The item order, effect order, music order and each slot get their own seeds from seed with the
// distinct tags 1, 2, 3 and 1000 + Id, so a given seed replays the same show.
TShowRunner::TShowRunner(std::vector<TSlotShape> shapes, TShowTiming timing, TPlayOrder order, std::vector<int> effects,
                         TPlayOrder effectOrder, std::uint64_t seed)
    : m_shapes(std::move(shapes))
    , m_timing(timing)
    , m_order(static_cast<int>(m_shapes.size()), order, MixSeed(seed, 1))
    , m_effects(effects, effectOrder, MixSeed(seed, 2))
    , m_seed(seed)
{
    m_timing.Steps = std::max(1, m_timing.Steps);
    // A delay of at least 1 ms keeps the division in Advance defined; at least one step makes a
    // transition's length, (Steps - 1) * Delay_ms, never negative.
    m_timing.Delay_ms = std::max(1, m_timing.Delay_ms);
    m_timing.ImageInterval_ms = std::max<std::int64_t>(0, m_timing.ImageInterval_ms);
}

TSlotShape TShowRunner::ShapeOf(int item) const
{
    // Out-of-range items, including -1 when no slot is current, count as Still.
    if (item < 0 || static_cast<std::size_t>(item) >= m_shapes.size())
        return TSlotShape::Still;
    return m_shapes[static_cast<std::size_t>(item)];
}

void TShowRunner::Start(std::int64_t now_ms)
{
    if (m_started)
        return;
    m_started = true;
    m_phase = TShowPhase::Starting;
    m_phaseStart = now_ms;
    ChooseNext();
    // An order that yields no item at all leaves the show Empty from the start.
    if (m_pending.Id < 0)
        m_phase = TShowPhase::Empty;
}

void TShowRunner::ChooseNext()
{
    m_pending = TSlot();
    m_pendingReady = false;
    m_pendingPlayTime = -1;
    // A negative item means the order has nothing left, and the pending slot then keeps Id -1.
    const int item = m_order.Next();
    if (item < 0)
        return;
    // Ids rise by one with each showing, so ids that are smaller than the current one always
    // belong to earlier slots.
    m_pending.Id = m_nextId++;
    m_pending.Item = item;
    m_pending.Effect = m_effects.Next();
    m_pending.Seed = MixSeed(m_seed, 1000 + static_cast<std::uint64_t>(m_pending.Id));
    m_requests.push_back(m_pending);
}

std::vector<TSlot> TShowRunner::TakePrepareRequests()
{
    std::vector<TSlot> out;
    out.swap(m_requests);
    return out;
}

void TShowRunner::Prepared(int slotId, bool ok, std::int64_t now_ms, std::int64_t playTime_ms)
{
    // A report for a slot that is no longer pending, or a second report for the same slot, is
    // ignored.
    if (slotId < 0 || slotId != m_pending.Id || m_pendingReady)
        return;
    if (!ok) {
        m_order.Drop(m_pending.Item);
        ChooseNext();
        // Empty only when nothing is on screen either; with a current slot, that slot stays on,
        // because Showing ends only once a pending slot is ready.
        if (m_pending.Id < 0 && m_current.Id < 0)
            m_phase = TShowPhase::Empty;
        return;
    }
    m_pendingReady = true;
    m_pendingReadyAt = now_ms;
    m_pendingPlayTime = playTime_ms;
}

void TShowRunner::Ended(int slotId, std::int64_t now_ms)
{
    // A held item stays whatever its content does.
    if (slotId < 0 || slotId != m_current.Id || m_currentEnded || ShapeOf(m_current.Item) == TSlotShape::Held)
        return;
    m_currentEnded = true;
    m_currentEndedAt = now_ms;
}

void TShowRunner::Failed(int slotId, std::int64_t now_ms)
{
    if (slotId < 0 || slotId != m_current.Id)
        return;
    m_order.Drop(m_current.Item);
    // The item now left out may have been chosen again as the next one.
    if (m_pending.Item == m_current.Item && m_pending.Id >= 0) {
        // Choosing again gives the pending slot a new id, so a late Prepared for the old one is
        // ignored.
        ChooseNext();
    }
    if (m_pending.Id < 0) {
        m_phase = TShowPhase::Empty;
        m_current = TSlot();
        return;
    }
    // Marking the slot ended now lets a Timed, UntilEnd or Held slot give way to the pending one
    // at once.
    m_currentEnded = true;
    m_currentEndedAt = now_ms;
}

void TShowRunner::BeginTransition(std::int64_t t0)
{
    m_current = m_pending;
    m_currentPlayTime = m_pendingPlayTime;
    m_currentEnded = false;
    m_phase = TShowPhase::Transition;
    m_phaseStart = t0;
    m_lastStep = 0;
    // The slot after this one is requested now, so it can be prepared while this transition and
    // hold run.
    ChooseNext();
}

std::int64_t TShowRunner::HoldEnd() const
{
    switch (ShapeOf(m_current.Item)) {
    case TSlotShape::Still:
        // For example, a Still slot that began showing at 10000 with a 15000 ms interval holds
        // until 25000.
        return Later(m_phaseStart, m_timing.ImageInterval_ms);
    case TSlotShape::Timed:
        return m_currentEnded
            ? m_currentEndedAt
            : Later(m_phaseStart, m_currentPlayTime >= 0 ? m_currentPlayTime : m_timing.ImageInterval_ms);
    case TSlotShape::UntilEnd:
    case TSlotShape::Held:
        // An end reported during the transition counts from the start of the showing, so the hold
        // never ends before it began.
        return m_currentEnded ? std::max(m_phaseStart, m_currentEndedAt) : kNever;
    }
    return kNever;
}

TShowView TShowRunner::Advance(std::int64_t now_ms)
{
    // Each pass moves at most one phase on; a cut passes straight through its transition.
    for (int guard = 0; guard < 8; ++guard) {
        if (m_phase == TShowPhase::Starting) {
            if (!m_pendingReady)
                break;
            // Starting the transition at the later of the phase start and the ready time, not at
            // now, keeps the schedule independent of how late Advance is called.
            BeginTransition(std::max(m_phaseStart, m_pendingReadyAt));
            continue;
        }
        if (m_phase == TShowPhase::Transition) {
            const std::int64_t end = Later(m_phaseStart, std::int64_t(m_timing.Steps - 1) * m_timing.Delay_ms);
            // Effect 0 is a cut: the slot shows from t0 with no transition frames; a one-step
            // timing ends at t0 as well.
            if (m_current.Effect == 0 || now_ms >= end) {
                m_phase = TShowPhase::Showing;
                // The showing starts at the transition's scheduled end, not at now, so a late call
                // does not push the hold back.
                m_phaseStart = m_current.Effect == 0 ? m_phaseStart : end;
                continue;
            }
            break;
        }
        if (m_phase == TShowPhase::Showing) {
            const std::int64_t holdEnd = HoldEnd();
            // A hold that is over still waits for the next slot to be ready; until then the
            // current slot stays.
            if (holdEnd == kNever || now_ms < holdEnd || !m_pendingReady)
                break;
            BeginTransition(std::max(holdEnd, m_pendingReadyAt));
            continue;
        }
        break;
    }

    TShowView view;
    view.Phase = m_phase;
    view.Slot = m_current;
    view.PhaseStart_ms = m_phaseStart;
    if (m_phase == TShowPhase::Transition) {
        view.Steps = m_timing.Steps;
        const std::int64_t elapsed = std::max<std::int64_t>(0, now_ms - m_phaseStart);
        // For example, with 32 steps of 40 ms, 85 ms into the transition gives step 1 + 85 / 40 =
        // 3; the step never goes past Steps - 1, and the phase turns to Showing at 31 * 40 = 1240
        // ms.
        view.Step = static_cast<int>(std::min<std::int64_t>(m_timing.Steps - 1, 1 + elapsed / m_timing.Delay_ms));
        // NextWake reads the step last reported to find when the following one begins.
        m_lastStep = view.Step;
    }
    return view;
}

std::int64_t TShowRunner::NextWake() const
{
    switch (m_phase) {
    case TShowPhase::Starting:
        return m_pendingReady ? std::max(m_phaseStart, m_pendingReadyAt) : kNever;
    case TShowPhase::Transition:
        // Step k is on screen from t0 + (k - 1) * delay until the next one.
        return Later(m_phaseStart, std::int64_t(m_lastStep) * m_timing.Delay_ms);
    case TShowPhase::Showing: {
        const std::int64_t holdEnd = HoldEnd();
        if (holdEnd == kNever || !m_pendingReady)
            return kNever;
        return std::max(holdEnd, m_pendingReadyAt);
    }
    case TShowPhase::Empty:
        return kNever;
    }
    return kNever;
}

// randomOne forces a random order, from which one piece is drawn and then repeated; a negative
// interval counts as no gap.
TMusicRunner::TMusicRunner(int count, TPlayOrder order, bool randomOne, std::int64_t interval_ms, std::uint64_t seed)
    : m_order(count, randomOne ? TPlayOrder::Random : order, MixSeed(seed, 3))
    , m_randomOne(randomOne)
    , m_interval_ms(std::max<std::int64_t>(0, interval_ms))
{}

void TMusicRunner::PlayNext()
{
    m_gapEnd = kNever;
    if (m_randomOne) {
        // The chosen piece is kept across endings and is drawn again only after Failed clears it.
        if (m_chosen < 0)
            m_chosen = m_order.Next();
        m_playing = m_chosen;
    } else {
        m_playing = m_order.Next();
    }
    // The request may be -1 when no piece is left; TakePlayRequest hands out each request once.
    m_request = m_playing;
}

void TMusicRunner::Start(std::int64_t)
{
    // A piece already playing or a gap already running is left alone, so Start can be called again
    // without restarting the music.
    if (m_playing < 0 && m_gapEnd == kNever)
        PlayNext();
}

int TMusicRunner::TakePlayRequest()
{
    const int request = m_request;
    m_request = -1;
    return request;
}

void TMusicRunner::Ended(std::int64_t now_ms)
{
    if (m_playing < 0)
        return;
    m_playing = -1;
    // The end of a piece is known only from this call; the runner then wakes at now plus the
    // interval.
    m_gapEnd = Later(now_ms, m_interval_ms);
}

void TMusicRunner::Failed(std::int64_t)
{
    if (m_playing < 0)
        return;
    m_order.Drop(m_playing);
    // Clearing the choice lets a repeating show draw another piece instead of the one left out.
    if (m_playing == m_chosen)
        m_chosen = -1;
    m_playing = -1;
    PlayNext();
}

void TMusicRunner::Advance(std::int64_t now_ms)
{
    if (m_playing < 0 && m_gapEnd != kNever && now_ms >= m_gapEnd)
        PlayNext();
}

std::int64_t TMusicRunner::NextWake() const
{
    // While a piece plays, only Ended or Failed can change the state, so there is nothing to wake
    // for.
    return m_playing < 0 ? m_gapEnd : kNever;
}

}  // namespace player
