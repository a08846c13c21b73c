#include "player/TScreenFrames.h"

namespace player {

TScreenFrames::TScreenFrames(int width, int height)
    : m_background(width, height)
    , m_output(width, height)
{}

void TScreenFrames::SetBackground(TImage background)
{
    if (background.Width != m_output.Width || background.Height != m_output.Height)
        return;
    m_background = std::move(background);
    m_output = m_background;
    m_presentedOnce = false;
}

void TScreenFrames::AddSlot(int slotId, TImage still)
{
    if (still.Width != m_output.Width || still.Height != m_output.Height)
        return;
    m_slots[slotId] = std::move(still);
}

void TScreenFrames::DropSlotsBefore(int slotId)
{
    m_slots.erase(m_slots.begin(), m_slots.lower_bound(slotId));
}

bool TScreenFrames::Present(const TShowView& view)
{
    const int slot = view.Slot.Id;
    switch (view.Phase) {
    case TShowPhase::Starting:
    case TShowPhase::Empty:
        if (m_presentedOnce && m_phase == view.Phase)
            return false;
        m_output = m_background;
        break;
    case TShowPhase::Transition: {
        const auto target = m_slots.find(slot);
        if (target == m_slots.end())
            return false;
        if (m_phase != TShowPhase::Transition || m_slot != slot) {
            // The transition begins from whatever is on show now.
            m_from = m_output;
            m_step = -1;
        }
        if (m_presentedOnce && m_phase == TShowPhase::Transition && m_slot == slot && m_step == view.Step)
            return false;
        if (!RenderTransitionFrame(view.Slot.Effect, m_from.View(), target->second.View(), view.Step, view.Steps,
                                   view.Slot.Seed, m_output.Edit()))
            m_output = target->second;
        m_step = view.Step;
        break;
    }
    case TShowPhase::Showing: {
        if (m_presentedOnce && m_phase == TShowPhase::Showing && m_slot == slot)
            return false;
        const auto target = m_slots.find(slot);
        if (target == m_slots.end())
            return false;
        m_output = target->second;
        m_from = TImage();
        break;
    }
    }
    m_phase = view.Phase;
    m_slot = slot;
    m_presentedOnce = true;
    return true;
}

void TScreenFrames::DrawLive(TConstFrameView frame, TPictureRect rect)
{
    ScaleInto(frame, m_output.Edit(), rect);
}

}  // namespace player
