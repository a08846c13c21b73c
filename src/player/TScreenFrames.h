#pragma once
// The frames of one screen during a show: its background, the still frames of the slots
// that are ready, and the frame on show, which Present brings up to date for each view
// of the schedule (a transition step through the effect renderer, or a still frame).
// Live content (movie and Flash frames) is drawn over a slot's still frame by DrawLive.

#include "player/Frame.h"
#include "player/TShowRunner.h"

#include <map>

namespace player {

class TScreenFrames {
public:
    // Starts from a black background.
    TScreenFrames(int width, int height);
    // Starts from background, which is also the frame on show.
    explicit TScreenFrames(TImage background);

    int Width() const { return m_background.Width; }
    int Height() const { return m_background.Height; }

    // The background every show starts from; the frame on show becomes it.
    void SetBackground(TImage background);
    const TImage& Background() const { return m_background; }
    // The still frame of a slot (composed for this screen's size), kept until dropped.
    void AddSlot(int slotId, TImage still);
    bool HasSlot(int slotId) const { return m_slots.count(slotId) != 0; }
    // Frees the still frames of every slot before slotId.
    void DropSlotsBefore(int slotId);

    // Brings the frame on show up to date; false when it did not change.
    bool Present(const TShowView& view);
    // Draws a live frame scaled into rect over the frame on show (after the slot's still
    // frame is on show).
    void DrawLive(TConstFrameView frame, TPictureRect rect);

    const TImage& Output() const { return m_outputIsBackground ? m_background : m_output; }
    // The frame on show for drawing over it (a message); Present may replace it later.
    TFrameView Canvas() { return OwnOutput(true).Edit(); }

private:
    // The frame on show in m_output, with the pixels on show (keep) or to be drawn whole.
    TImage& OwnOutput(bool keep);

    TImage m_background;
    TImage m_output;
    TImage m_from;  // what was on show when the running transition began
    // The background is on show: m_output is not used (nor copied into) until something
    // else is, and a transition that begins then reads the background itself.
    bool m_outputIsBackground = true;
    bool m_fromIsBackground = false;
    std::map<int, TImage> m_slots;
    TShowPhase m_phase = TShowPhase::Starting;
    int m_slot = -1;
    int m_step = -1;
    bool m_presentedOnce = false;
};

}  // namespace player
