#pragma once
// A movie or sound player view: the frames of a playback engine drawn into the widget,
// with an optional status bar below them (play/stop button and the play time). The engine
// is created on the first load, so a view that never plays costs nothing; the engine of a
// view that goes is kept for the next view of the process.
//
// Everything is drawn by this widget from QImage frames: it works offscreen and
// QWidget::grab() shows what plays.

#include "media/TPlaybackEngine.h"

#include <QImage>
#include <QWidget>

#include <memory>

class QLabel;
class QToolButton;

class TMovieView : public QWidget {
    Q_OBJECT
public:
    // The sound output of every engine the views create from now on; tests use Null.
    static TPlaybackEngine::TAudioOutput AudioOutput;
    // How long Load waits for the engine to open an item before it answers.
    static int OpenWait_ms;
    // How long Load waits at most for a web address (a channel) to open.
    static constexpr int kAddressWait_ms = 3000;

    explicit TMovieView(QWidget* parent = nullptr);
    ~TMovieView() override;

    // When true, an item starts playing as soon as it is open.
    bool AutoPlay = false;

    // Opens a file, or a channel's http or https address. Waits (processing events) until the engine has opened it or refused
    // it, at most OpenWait_ms; false with ErrorText() when it cannot be played.
    bool Load(const QString& path);
    // Unloads what is shown; the view turns black.
    void Close();
    QString ErrorText() const { return m_error; }

    void Play();
    void Stop();     // stop and go back to the beginning
    void Restart();  // from the beginning, playing
    bool IsOpen() const;
    bool IsPlaying() const;
    double Position_s() const;
    double Duration_s() const;

    void SetStatusBar(bool shown);
    bool StatusBar() const { return m_statusBarShown; }

    // The last frame drawn (null before the first).
    const QImage& Frame() const { return m_frame; }
    // The engine, once the first item was loaded (null before).
    TPlaybackEngine* Engine() const { return m_engine.get(); }

signals:
    // A new frame reached the view.
    void FrameShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    TPlaybackEngine& EnsureEngine();
    QRect VideoArea() const;
    void LayOutStatusBar();
    void UpdateStatus();

    std::unique_ptr<TPlaybackEngine> m_engine;
    TPlaybackEngine::TAudioOutput m_engineOutput = TPlaybackEngine::TAudioOutput::Device;
    QImage m_frame;
    QString m_error;
    QString m_name;  // file name of the item loaded
    bool m_statusBarShown = false;
    QWidget* m_statusBar = nullptr;
    QToolButton* m_playButton = nullptr;
    QToolButton* m_stopButton = nullptr;
    QLabel* m_timeLabel = nullptr;
    int m_statusTimer = 0;
};
