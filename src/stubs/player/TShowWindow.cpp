/*
 * Paints the controller's current frame into a widget and turns mouse activity into EndRequested
 * according to the end rules. TKeyEnd filters the application's key events: a key press can end
 * the show, and Escape held for kEscapeHold_ms always ends it.
 */
#include "TShowWindow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TShowWindow::TShowWindow(std::function<QImage()> frame, TEndRules rules, QWidget* parent)
    : QWidget(parent)
    , m_frame(std::move(frame))
    , m_rules(rules)
{
    // paintEvent covers every pixel itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void TShowWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage frame = m_frame ? m_frame() : QImage();
    // A frame of the wrong size is scaled to fit in the top-left corner on black: 1920x1080 in a
    // 960x600 window is drawn at 960x540.
    if (frame.isNull() || frame.size() != size()) {
        painter.fillRect(rect(), Qt::black);
        if (!frame.isNull())
            painter.drawImage(QRect(QPoint(0, 0), frame.size().scaled(size(), Qt::KeepAspectRatio)), frame);
        return;
    }
    painter.drawImage(0, 0, frame);
}

void TShowWindow::mousePressEvent(QMouseEvent*)
{
    if (m_rules.Mouse)
        emit EndRequested();
}

void TShowWindow::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->globalPosition().toPoint();
    // The first move only records the origin; later moves are measured from it.
    if (!m_hasOrigin) {
        // The first position is where the mouse rests when the show begins.
        m_hasOrigin = true;
        m_origin = at;
        return;
    }
    // Manhattan distance: a move of 5 right and 4 down is 9, which is over 8 and ends the show.
    if (m_rules.Mouse && (at - m_origin).manhattanLength() > kMoveTolerance)
        emit EndRequested();
}

void TShowWindow::resizeEvent(QResizeEvent*)
{
    emit Resized(size());
}

TKeyEnd::TKeyEnd(bool keysEnd, QObject* parent)
    : QObject(parent)
    , m_keysEnd(keysEnd)
{
    m_escape.setSingleShot(true);
    m_escape.setInterval(kEscapeHold_ms);
    connect(&m_escape, &QTimer::timeout, this, &TKeyEnd::EndRequested);
}

bool TKeyEnd::eventFilter(QObject* watched, QEvent* event)
{
    // Every key event passes the application filter once per receiver on its way up:
    // only those that reach a window are counted.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWindowType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat()) {
            if (key->key() == Qt::Key_Escape)
                event->type() == QEvent::KeyPress ? m_escape.start() : m_escape.stop();
            if (event->type() == QEvent::KeyPress && m_keysEnd)
                emit EndRequested();
        }
    }
    // The event is not consumed; it still reaches its receiver.
    return QObject::eventFilter(watched, event);
}
