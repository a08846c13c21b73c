/*
 * Ties a TShowRunner and a TMusicRunner to one TScreenFrames per screen. Update hands prepare
 * requests to the caller, advances the schedule, presents the view on every screen and turns
 * changes of the showing slot into start and stop signals for live content. Prepared slots come
 * back through TakePrepared, which stores their stills and live places before telling the runner,
 * so their frames are in place before the runner can show them. Stills and places of slots older
 * than the current one are freed on each update. The free functions let a show be rendered offline
 * at chosen times by stepping its clock through every wake-up.
 */
#include "player/TShowSession.h"

#include <algorithm>
#include <numeric>

namespace player {

// The runners are built once as templates; Start copies them, so every start replays the same
// order, effects and music from the same seeds.
TShowSession::TShowSession(const TPlayerProject& project, const TShowOptions& options, std::uint64_t seed)
    : m_runnerTemplate(MakeShowRunner(project, options, seed))
    , m_musicTemplate(MakeMusicRunner(project, options, seed))
{}

void TShowSession::Start(const std::vector<TImage>& backgrounds, std::int64_t now)
{
    m_screens.clear();
    for (const TImage& background : backgrounds)
        m_screens.push_back(std::make_unique<TScreenFrames>(background));
    m_liveRects.clear();
    m_liveSlot = -1;
    m_empty = false;
    // Every start plays the same show from its beginning.
    m_runner = std::make_unique<TShowRunner>(m_runnerTemplate);
    m_music = std::make_unique<TMusicRunner>(m_musicTemplate);
    m_runner->Start(now);
    m_music->Start(now);
}

bool TShowSession::TakePrepared(TPreparedSlot prepared, std::int64_t now)
{
    if (!m_runner)
        return false;
    const TSlot& slot = prepared.Slot;
    if (!prepared.Ok) {
        m_runner->Prepared(slot.Id, false, now);
        return false;
    }
    // Stills go only to screens that exist and only as far as the prepared list reaches.
    for (std::size_t i = 0; i < m_screens.size() && i < prepared.Stills.size(); ++i)
        m_screens[i]->AddSlot(slot.Id, std::move(prepared.Stills[i]));
    // A slot gets live content only when it has live places, which is what Update checks.
    if (!prepared.LiveRects.empty())
        m_liveRects[slot.Id] = prepared.LiveRects;
    m_runner->Prepared(slot.Id, true, now);
    return true;
}

void TShowSession::HandleRequests(const std::function<void(const TSlot&)>& prepare)
{
    // Prepared slots may ask for the next at once (an item left out): keep going.
    for (int guard = 0; guard < 1000; ++guard) {
        const std::vector<TSlot> requests = m_runner->TakePrepareRequests();
        if (requests.empty())
            return;
        // prepare may hand a slot back through TakePrepared at once; a failed slot then queues
        // another request, which the next pass of the loop takes.
        for (const TSlot& slot : requests)
            prepare(slot);
    }
}

TShowSession::TUpdate TShowSession::Update(std::int64_t now, const std::function<void(const TSlot&)>& prepare)
{
    TUpdate update;
    if (!m_runner)
        return update;
    HandleRequests(prepare);
    update.View = m_runner->Advance(now);
    // The first Advance may begin a transition, which asks for the next slot; handing out that
    // request and advancing again lets a slot prepared at once count in this same update.
    HandleRequests(prepare);
    update.View = m_runner->Advance(now);
    const TShowView& view = update.View;

    for (auto& screen : m_screens)
        update.Changed = screen->Present(view) || update.Changed;
    if (view.Phase == TShowPhase::Empty && !m_empty) {
        m_empty = true;
        update.BecameEmpty = true;
    }
    // Live content plays while its slot is on show alone.
    const bool live = view.Phase == TShowPhase::Showing && m_liveRects.count(view.Slot.Id) != 0;
    if (m_liveSlot >= 0 && (!live || view.Slot.Id != m_liveSlot)) {
        update.StopLive = true;
        m_liveSlot = -1;
    }
    // When the live slot changes, StopLive and StartLive are both set in one update, the old
    // content stopping first.
    if (live && m_liveSlot != view.Slot.Id) {
        update.StartLive = true;
        m_liveSlot = view.Slot.Id;
    }
    if (m_runner->Current().Id >= 0) {
        for (auto& screen : m_screens)
            screen->DropSlotsBefore(m_runner->Current().Id);
        // Pending slots have higher ids than the current one, so only slots already passed are
        // freed.
        m_liveRects.erase(m_liveRects.begin(), m_liveRects.lower_bound(m_runner->Current().Id));
    }

    m_music->Advance(now);
    update.MusicPiece = m_music->TakePlayRequest();
    return update;
}

std::int64_t TShowSession::NextWake() const
{
    if (!m_runner)
        return kNever;
    return std::min(m_runner->NextWake(), m_music->NextWake());
}

const std::vector<TPictureRect>* TShowSession::LiveRects(int slotId) const
{
    const auto found = m_liveRects.find(slotId);
    return found == m_liveRects.end() ? nullptr : &found->second;
}

std::vector<std::size_t> RenderOrder(const std::vector<std::int64_t>& times)
{
    std::vector<std::size_t> order(times.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // stable_sort keeps equal times in their given order; for example, times 30, 10, 30 give the
    // order 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return times[a] < times[b]; });
    return order;
}

std::int64_t DriveClockTo(std::int64_t now, std::int64_t at, const std::function<std::int64_t()>& nextWake,
                          const std::function<void(std::int64_t)>& updateAt)
{
    for (int guard = 0; guard < 10000000; ++guard) {
        const std::int64_t wake = nextWake();
        // A wake after at waits for a later call, and a wake at or before now (kNever included,
        // when nothing is due) would not move the clock, so the loop stops there.
        if (wake > at || wake <= now)
            break;
        now = wake;
        updateAt(now);
    }
    // The clock never moves back: an at earlier than now updates at now.
    now = std::max(at, now);
    updateAt(now);
    return now;
}

}  // namespace player
