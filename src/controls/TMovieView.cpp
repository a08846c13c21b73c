/*
 * Shows a playback engine's QImage frames in the widget, with an optional status bar of play, stop
 * and time below them. The engine comes from a process-wide spare pool, or is made, on the first
 * Load. Its frame callback and its Loaded and Ended signals drive repaints and status updates.
 * Load blocks in a local event loop until the engine answers or a timer ends the wait, and a 250
 * ms timer then keeps the time label current. On destruction the engine is cut loose from the view
 * and pooled when its recorded output still equals AudioOutput.
 */
#include "controls/TMovieView.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <vector>

// Read when a view gets its engine and recorded in m_engineOutput; engines already held keep the
// output they were made with.
TPlaybackEngine::TAudioOutput TMovieView::AudioOutput = TPlaybackEngine::TAudioOutput::Device;
int TMovieView::OpenWait_ms = 10000;

namespace {

constexpr int StatusBarHeight = 26;

// Minutes and seconds, each padded to two digits: 125.7 gives 02:05, and 3725 gives 62:05 because
// minutes are never wrapped into hours. Zero or negative gives 00:00.
QString Clock(double seconds)
{
    const int whole = seconds > 0 ? int(std::floor(seconds)) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60, 2, 10, QLatin1Char('0')).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// Engines of views that are gone, kept for the next view: starting an engine costs more
// than keeping one, and the open dialog makes a view each time it is shown.
std::vector<std::unique_ptr<TPlaybackEngine>>& SpareEngines()
{
    static std::vector<std::unique_ptr<TPlaybackEngine>> spare;
    // The static initializer runs on the first call only, so the post routine is registered
    // exactly once.
    static const bool cleanup = [] {
        qAddPostRoutine([] { SpareEngines().clear(); });  // before the application object goes
        return true;
    }();
    Q_UNUSED(cleanup);
    return spare;
}

}  // namespace

TMovieView::TMovieView(QWidget* parent)
    : QWidget(parent)
{
    // The paint event covers the whole video area itself and the status bar fills its own
    // background, so Qt need not clear the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_statusBar = new QWidget(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    m_statusBar->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(m_statusBar);
    row->setContentsMargins(2, 1, 4, 1);
    row->setSpacing(2);
    m_playButton = new QToolButton(m_statusBar);
    m_playButton->setObjectName(QStringLiteral("PlayButton"));
    m_playButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_playButton->setToolTip(QStringLiteral("Play"));
    m_playButton->setAutoRaise(true);
    m_stopButton = new QToolButton(m_statusBar);
    m_stopButton->setObjectName(QStringLiteral("StopButton"));
    m_stopButton->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    m_stopButton->setToolTip(QStringLiteral("Stop"));
    m_stopButton->setAutoRaise(true);
    m_timeLabel = new QLabel(m_statusBar);
    m_timeLabel->setObjectName(QStringLiteral("TimeLabel"));
    m_timeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_playButton);
    row->addWidget(m_stopButton);
    row->addWidget(m_timeLabel, 1);
    // The play button toggles: a playing item is paused, anything else is played, and the icon
    // then switches between pause and play.
    connect(m_playButton, &QToolButton::clicked, this, [this] {
        if (IsPlaying() && m_engine)
            m_engine->Pause();
        else
            Play();
        UpdateStatus();
    });
    connect(m_stopButton, &QToolButton::clicked, this, [this] {
        Stop();
        UpdateStatus();
    });
    // Hidden until SetStatusBar(true), in step with m_statusBarShown starting false.
    m_statusBar->hide();
    UpdateStatus();
}

TMovieView::~TMovieView()
{
    if (!m_engine)
        return;
    // The engine may outlive this view in the pool, so the frame callback that captures this and
    // every connection from the engine to this view are removed before it is kept.
    m_engine->SetFrameCallback(nullptr);
    m_engine->Close();
    m_engine->disconnect(this);
    // Pooled only while the recorded output equals the current AudioOutput and an application
    // object exists; otherwise the unique_ptr destroys the engine with the view.
    if (m_engineOutput == AudioOutput && QCoreApplication::instance())
        SpareEngines().push_back(std::move(m_engine));
}

TPlaybackEngine& TMovieView::EnsureEngine()
{
    if (!m_engine) {
        auto& spare = SpareEngines();
        // Reuses the most recently pooled engine; the steps below reset it for this view (unmuted,
        // new callback, new frame size).
        if (!spare.empty()) {
            m_engine = std::move(spare.back());
            spare.pop_back();
        } else {
            m_engine = std::make_unique<TPlaybackEngine>(AudioOutput);
        }
        m_engineOutput = AudioOutput;
        m_engine->SetMuted(false);
        m_engine->SetFrameCallback([this](const QImage& frame) {
            m_frame = frame;
            update(VideoArea());
            emit FrameShown();
        });
        m_engine->SetFrameSize(VideoArea().size());
        // Made once per engine; Load adds its own short-lived connections on top of these.
        connect(m_engine.get(), &TPlaybackEngine::Loaded, this, [this] {
            if (AutoPlay)
                m_engine->Play();
            UpdateStatus();
        });
        connect(m_engine.get(), &TPlaybackEngine::Ended, this, [this] { UpdateStatus(); });
    }
    return *m_engine;
}

bool TMovieView::Load(const QString& path)
{
    m_error.clear();
    // A channel is a web address; the engine takes http and https ones only.
    const bool address = path.contains(QLatin1String("://"));
    // A channel is named by its whole address and a file by its file name only; the name is drawn
    // when a sound has no picture.
    m_name = address ? path : QFileInfo(path).fileName();
    m_frame = QImage();
    update();
    TPlaybackEngine& engine = EnsureEngine();
    // An engine that could not start refuses every item, so its start error becomes ErrorText at
    // once.
    if (!engine.IsReady()) {
        m_error = engine.StartError();
        return false;
    }
    QEventLoop wait;
    bool answered = false;
    QString failure;
    // Connected before loading, so an answer emitted during LoadAddress or Load sets answered and
    // the wait below is skipped.
    const auto loaded = connect(&engine, &TPlaybackEngine::Loaded, &wait, [&] {
        answered = true;
        wait.quit();
    });
    const auto failed = connect(&engine, &TPlaybackEngine::Failed, &wait, [&](const QString& reason) {
        answered = true;
        failure = reason;
        wait.quit();
    });
    if (!(address ? engine.LoadAddress(path) : engine.Load(path))) {
        disconnect(loaded);
        disconnect(failed);
        m_error = engine.LastError();
        return false;
    }
    if (!answered) {
        // A channel may take long to answer: it goes on opening while the editor is used.
        QTimer::singleShot(address ? std::min(OpenWait_ms, kAddressWait_ms) : OpenWait_ms, &wait, &QEventLoop::quit);
        // With the default 10000 ms a file waits up to 10 s and a channel up to 3 s, with user
        // input held back. If the timer ends it with no answer, Load still returns true and the
        // engine goes on opening.
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    disconnect(loaded);
    disconnect(failed);
    UpdateStatus();
    if (!failure.isEmpty()) {
        m_error = failure;
        return false;
    }
    // Started on the first successful load and kept across loads until Close kills it.
    if (!m_statusTimer)
        m_statusTimer = startTimer(250);
    return true;
}

void TMovieView::Close()
{
    // The engine is only closed, not released, so the next Load reuses it; the status timer
    // restarts with that load.
    if (m_engine)
        m_engine->Close();
    m_frame = QImage();
    if (m_statusTimer) {
        killTimer(m_statusTimer);
        m_statusTimer = 0;
    }
    UpdateStatus();
    update();
}

void TMovieView::Play()
{
    // Without an open item nothing plays, but the buttons and time are still refreshed.
    if (m_engine && m_engine->IsLoaded())
        m_engine->Play();
    UpdateStatus();
}

void TMovieView::Stop()
{
    if (m_engine && m_engine->IsLoaded())
        m_engine->Stop();
    UpdateStatus();
}

void TMovieView::Restart()
{
    if (m_engine && m_engine->IsLoaded())
        m_engine->Restart();
    UpdateStatus();
}

bool TMovieView::IsOpen() const
{
    return m_engine && m_engine->IsLoaded();
}

bool TMovieView::IsPlaying() const
{
    return m_engine && m_engine->IsPlaying();
}

double TMovieView::Position_s() const
{
    return m_engine ? m_engine->Position_s() : 0.0;
}

double TMovieView::Duration_s() const
{
    return m_engine ? m_engine->Duration_s() : 0.0;
}

void TMovieView::SetStatusBar(bool shown)
{
    m_statusBarShown = shown;
    m_statusBar->setVisible(shown);
    LayOutStatusBar();
    update();
}

QRect TMovieView::VideoArea() const
{
    // Example: a 220 x 100 view with the status bar gives a video area 74 pixels high, the bar
    // taking the bottom 26.
    QRect area = rect();
    if (m_statusBarShown)
        area.setBottom(area.bottom() - StatusBarHeight);
    return area;
}

void TMovieView::LayOutStatusBar()
{
    // The bar's place is kept even while hidden; frames are requested at the video area's size, at
    // least 16 x 16, so a collapsed view still asks for a valid size.
    m_statusBar->setGeometry(0, height() - StatusBarHeight, width(), StatusBarHeight);
    if (m_engine)
        m_engine->SetFrameSize(VideoArea().size().expandedTo(QSize(16, 16)));
}

void TMovieView::UpdateStatus()
{
    // Both buttons are usable only while an item is open; otherwise the time label is empty.
    const bool open = IsOpen();
    m_playButton->setEnabled(open);
    m_stopButton->setEnabled(open);
    m_playButton->setIcon(style()->standardIcon(IsPlaying() ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    m_timeLabel->setText(open ? Clock(Position_s()) + QStringLiteral(" / ") + Clock(Duration_s()) : QString());
}

void TMovieView::resizeEvent(QResizeEvent*)
{
    LayOutStatusBar();
}

void TMovieView::timerEvent(QTimerEvent* event)
{
    // Other timers are ignored, and the time is not refreshed while the bar is hidden.
    if (event->timerId() == m_statusTimer && m_statusBarShown)
        UpdateStatus();
}

void TMovieView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = VideoArea();
    painter.fillRect(area, Qt::black);
    // An open item with an empty video size is taken to be sound.
    if (IsOpen() && m_engine->VideoSize().isEmpty()) {
        // Sound has no picture: the area names what plays.
        painter.fillRect(area, QColor(0x30, 0x30, 0x30));
        painter.setPen(Qt::white);
        const QRect text = area.adjusted(6, 0, -6, 0);
        painter.drawText(text, Qt::AlignCenter,
                         painter.fontMetrics().elidedText(m_name, Qt::ElideMiddle, text.width()));
        return;
    }
    if (m_frame.isNull())
        return;
    // The engine delivers frames at the area's size with the proportions kept; a frame of
    // another size (just after a resize) is fitted here.
    const QSize fitted = m_frame.size().scaled(area.size(), Qt::KeepAspectRatio);
    // Example: a 320 x 240 frame in a 220 x 74 area scales to 98 x 74 and is drawn from x 61,
    // leaving black bands on both sides.
    const QRect target(area.left() + (area.width() - fitted.width()) / 2,
                       area.top() + (area.height() - fitted.height()) / 2, fitted.width(), fitted.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_frame);
}
