/*
 * Keeps the frame on show for one screen without copying the background until something is drawn
 * over it: while m_outputIsBackground is set, Output and a starting transition read m_background
 * directly, and OwnOutput turns m_output into a real buffer only when needed. Present compares
 * each view with the phase, slot and step it last presented and redraws only on a change, so it
 * can be called on every update. Stills are stored by slot id and freed in id order by
 * DropSlotsBefore.
 */
#include "player/TScreenFrames.h"

namespace player {

TScreenFrames::TScreenFrames(int width, int height)
    : TScreenFrames(TImage(width, height))
{}

TScreenFrames::TScreenFrames(TImage background)
    : m_background(std::move(background))
{}

TImage& TScreenFrames::OwnOutput(bool keep)
{
    if (m_outputIsBackground) {
        // keep copies the background pixels so that drawing over them leaves m_background
        // untouched; without keep, a buffer of the right size is reused as it is because the
        // caller overwrites every pixel.
        if (keep)
            m_output = m_background;
        else if (m_output.Width != Width() || m_output.Height != Height())
            m_output = TImage::Uncleared(Width(), Height());
        m_outputIsBackground = false;
    }
    return m_output;
}

void TScreenFrames::SetBackground(TImage background)
{
    // A background of another size is ignored, so every stored image always matches Width() and
    // Height().
    if (background.Width != Width() || background.Height != Height())
        return;
    // A transition running from the old background keeps it.
    if (m_fromIsBackground) {
        // Moving rather than copying is enough here because m_background is replaced on the next
        // line.
        m_from = std::move(m_background);
        m_fromIsBackground = false;
    }
    m_background = std::move(background);
    m_outputIsBackground = true;
    // Clearing this makes the next Starting or Empty view present the new background even though
    // the phase has not changed.
    m_presentedOnce = false;
}

void TScreenFrames::AddSlot(int slotId, TImage still)
{
    if (still.Width != Width() || still.Height != Height())
        return;
    // A second still for the same id replaces the first.
    m_slots[slotId] = std::move(still);
}

void TScreenFrames::DropSlotsBefore(int slotId)
{
    // lower_bound keeps slotId itself and every later slot; for example, with slots 3, 4 and 5,
    // DropSlotsBefore(4) frees only 3.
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
        m_outputIsBackground = true;
        break;
    case TShowPhase::Transition: {
        const auto target = m_slots.find(slot);
        // A missing still leaves the previous frame on show and reports no change.
        if (target == m_slots.end())
            return false;
        if (m_phase != TShowPhase::Transition || m_slot != slot) {
            // The transition begins from whatever is on show now.
            m_fromIsBackground = m_outputIsBackground;
            // m_from must be a copy, taken before OwnOutput, because the rendered frames overwrite
            // m_output.
            if (m_fromIsBackground)
                m_from = TImage();
            else
                m_from = m_output;
            // -1 matches no step, so the first step of a new transition is always drawn.
            m_step = -1;
        }
        if (m_presentedOnce && m_phase == TShowPhase::Transition && m_slot == slot && m_step == view.Step)
            return false;
        const TConstFrameView from = m_fromIsBackground ? m_background.View() : m_from.View();
        // The renderer draws every pixel of the frame.
        TImage& out = OwnOutput(false);
        // If the renderer cannot draw the effect, the target still is shown, which gives a plain
        // cut.
        if (!RenderTransitionFrame(view.Slot.Effect, from, target->second.View(), view.Step, view.Steps, view.Slot.Seed,
                                   out.Edit()))
            out = target->second;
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
        m_outputIsBackground = false;
        m_from = TImage();
        m_fromIsBackground = false;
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
    ScaleInto(frame, OwnOutput(true).Edit(), rect);
}

}  // namespace player
