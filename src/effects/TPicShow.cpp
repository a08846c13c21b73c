/*
 * Runs one transition at a time on a QThread. Execute snapshots the settings, the start frame and
 * the target picture. The worker then renders each step and posts it through Deliver to the
 * owner's thread, where a run counter drops frames from a stopped or replaced run. Stop and the
 * worker share m_stopRequested under m_mutex, and m_wake cuts the wait between steps short.
 */
#include "effects/TPicShow.h"

#include "effects/TransitionRenderer.h"

#include <QThread>

#include <chrono>

TPicShow::TPicShow(QObject* parent)
    : QObject(parent)
    , m_steps(DefaultTransitionSteps)
{}

TPicShow::~TPicShow()
{
    Stop();
}

void TPicShow::SetDelay(int delay_ms)
{
    // Passes through TransitionTiming together with the current step count, so the delay is
    // limited by the same rule SetSteps uses.
    m_delay_ms = static_cast<quint16>(TransitionTiming(delay_ms, m_steps).StepDelay_ms);
}

void TPicShow::SetSteps(int steps)
{
    m_steps = TransitionTiming(m_delay_ms, steps).Steps;
}

void TPicShow::SetPicture(const QImage& picture)
{
    m_picture = picture;
}

void TPicShow::Execute()
{
    Stop();
    if (m_picture.isNull())
        return;
    const QImage target = m_picture.convertToFormat(QImage::Format_RGB32);
    QImage start;
    // The start frame is always built at the target's size. With nothing on show it is the plain
    // background; a frame of another size is centred on the background.
    if (m_current.isNull())
        start = PlacePicture(QImage(), target.size(), TPlacement::Centre, m_background);
    else if (m_current.size() != target.size())
        start = PlacePicture(m_current, target.size(), TPlacement::Centre, m_background);
    else
        start = m_current.convertToFormat(QImage::Format_RGB32);

    const int effect = IsValidEffect(m_style) ? m_style : 1;
    const int steps = m_steps;
    const auto delay = std::chrono::milliseconds(m_delay_ms);
    const quint32 seed = m_seed;
    // Pre-incrementing gives this run a number no earlier run had; Deliver drops any frame
    // carrying a different one.
    const quint64 run = ++m_run;
    {
        std::lock_guard lock(m_mutex);
        m_stopRequested = false;
    }
    m_busy = true;
    // The lambda captures the images and settings by value, so later Set calls do not change a
    // transition already running.
    m_thread = QThread::create([this, start, target, effect, steps, delay, seed, run] {
        auto due = std::chrono::steady_clock::now();
        for (int step = 1; step <= steps; ++step) {
            {
                // At least Delay between two steps; a stop request ends the wait at once.
                std::unique_lock lock(m_mutex);
                // On the first step, due is already past, so the wait returns at once unless a
                // stop was requested. The wait returns true only when a stop was requested.
                if (m_wake.wait_until(lock, due, [this] { return m_stopRequested; }))
                    return;
            }
            // The deadline is taken before rendering, so rendering time counts towards the delay
            // rather than adding to it.
            due = std::chrono::steady_clock::now() + delay;
            QImage frame;
            RenderTransition(effect, start, target, step, steps, seed, frame);
            Deliver(run, frame, step == steps);
        }
    });
    m_thread->start(QThread::IdlePriority);
}

void TPicShow::Deliver(quint64 run, const QImage& frame, bool last)
{
    // Runs on the animation thread; the owner's thread takes the frame in its event loop.
    QMetaObject::invokeMethod(
        this,
        [this, run, frame, last] {
            // A later Execute or a Stop has incremented m_run, so this frame belongs to an old
            // run.
            if (run != m_run)
                return;
            m_current = frame;
            emit FrameReady(frame);
            if (last) {
                m_busy = false;
                emit Finished();
            }
        },
        Qt::QueuedConnection);
}

void TPicShow::Stop()
{
    if (m_thread) {
        {
            std::lock_guard lock(m_mutex);
            m_stopRequested = true;
        }
        m_wake.notify_all();
        // The worker reads m_mutex, m_wake and m_stopRequested until it returns, so the thread
        // must finish before it is deleted.
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    if (m_busy) {
        // Frames still queued from this run are dropped.
        ++m_run;
        m_busy = false;
    }
}
