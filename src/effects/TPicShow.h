#pragma once
// The picture-transition view's engine: holds the picture to show next and plays a
// transition from the frame on show to that picture on its own thread at idle priority.
// Each finished frame reaches the owner's thread through FrameReady (queued); Finished
// follows the last frame. No widgets: a view paints CurrentFrame() when FrameReady comes.

#include <QImage>
#include <QObject>

#include <condition_variable>
#include <mutex>

class QThread;

class TPicShow : public QObject {
    Q_OBJECT
public:
    explicit TPicShow(QObject* parent = nullptr);
    ~TPicShow() override;

    quint8 Style() const { return m_style; }
    // Effect numbers outside the effect table are kept but play as effect 1.
    void SetStyle(quint8 style) { m_style = style; }
    quint16 Delay() const { return m_delay_ms; }
    // Least milliseconds between two steps, limited as TransitionTiming limits it (1 ... 1000).
    void SetDelay(int delay_ms);
    int Steps() const { return m_steps; }
    // Steps of one transition, at least 1 (TransitionTiming).
    void SetSteps(int steps);
    // Colour shown before the first picture (and around pictures of another size).
    QRgb BackgroundColor() const { return m_background; }
    void SetBackgroundColor(QRgb color) { m_background = color; }
    quint32 Seed() const { return m_seed; }
    void SetSeed(quint32 seed) { m_seed = seed; }

    // The picture the next Execute moves to. Does not change the frame on show.
    void SetPicture(const QImage& picture);
    QImage Picture() const { return m_picture; }
    // The frame on show: the last frame delivered (null before the first transition).
    QImage CurrentFrame() const { return m_current; }

    bool Busy() const { return m_busy; }
    // Starts the transition from the frame on show to Picture with the current Style.
    // A running transition is stopped first. Nothing happens without a picture.
    void Execute();
    // Ends a running transition and waits for its thread; the frame on show stays.
    void Stop();

signals:
    void FrameReady(const QImage& frame);
    void Finished();

private:
    void Deliver(quint64 run, const QImage& frame, bool last);

    quint8 m_style = 1;
    quint16 m_delay_ms = 40;
    int m_steps = 0;
    quint32 m_seed = 1;
    QRgb m_background = 0xFF000000u;
    QImage m_picture;
    QImage m_current;
    bool m_busy = false;
    quint64 m_run = 0;  // counts transitions; frames of an older run are dropped

    QThread* m_thread = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopRequested = false;
};
