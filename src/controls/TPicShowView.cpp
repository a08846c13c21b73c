/*
 * Shows the latest frame a TPicShow emits through FrameReady, centred at its own size, and emits
 * clicked for a left press and release inside the view.
 */
#include "controls/TPicShowView.h"

#include "effects/TPicShow.h"

#include <QMouseEvent>
#include <QPainter>

TPicShowView::TPicShowView(TPicShow* show, QWidget* parent)
    : QWidget(parent)
    , m_show(show)
{
    setFixedSize(ViewWidth, ViewHeight);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (m_show != nullptr)
        connect(m_show, &TPicShow::FrameReady, this, &TPicShowView::ShowFrame);
}

void TPicShowView::ShowFrame(const QImage& frame)
{
    m_frame = frame;
    update();
}

void TPicShowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (m_frame.isNull())
        return;
    // At its own size, centred; a larger frame is cropped evenly on both sides.
    const QPoint topLeft((width() - m_frame.width()) / 2, (height() - m_frame.height()) / 2);
    painter.drawImage(topLeft, m_frame);
}

void TPicShowView::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TPicShowView::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs a left release inside the view after a left press; releasing outside cancels
    // it.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}
