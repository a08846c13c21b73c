#pragma once
// What a build worker reports while it runs. Every call is made on the worker thread and
// returns only when the receiver has handled it (a window marshals it onto its own thread
// with a blocking queued call; the console prints at once).

#include <QString>
#include <QtGlobal>

// Message codes, kept as the windows know them.
inline constexpr quint32 WM_PROGRESS_RANGE = 0x0601;
inline constexpr quint32 WM_PROGRESS_STEP = 0x0602;
inline constexpr quint32 WM_PROGRESS_STATE = 0x0603;

// State codes of WM_PROGRESS_STATE.
enum TProgressStateCode : int {
    StateVerifying = 1,
    StatePackaging = 2,
    StateWriting = 4,
    StateDone = 5,
    StateMissingFile = 6,
};

class TProgressReceiver {
public:
    virtual ~TProgressReceiver() = default;

    // WM_PROGRESS_RANGE: reset the bar to minimum 0, position 0 and this maximum.
    virtual void ProgressRange(int maximum) = 0;
    // WM_PROGRESS_STEP: position 0 advances the bar by one; any other value sets it.
    virtual void ProgressStep(int position) = 0;
    // WM_PROGRESS_STATE: a stage change or the end. missingPath is set for
    // StateMissingFile only.
    virtual void ProgressState(int state, const QString& missingPath) = 0;
    // The build ended without a final state because a step failed; reason is one line
    // fit to show the user.
    virtual void BuildFailed(const QString& reason) = 0;
};
