#include "controls/TPicShowView.h"

#include "effects/TPicShow.h"

#include <QMouseEvent>
#include <QPainter>

TPicShowView::TPicShowView(TPicShow* show, QWidget* parent) : QWidget(parent), show_(show) {
    setFixedSize(ViewWidth, ViewHeight);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (show_ != nullptr)
        connect(show_, &TPicShow::FrameReady, this, &TPicShowView::ShowFrame);
}

void TPicShowView::ShowFrame(const QImage& frame) {
    frame_ = frame;
    update();
}

void TPicShowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (frame_.isNull())
        return;
    // At its own size, centred; a larger frame is cropped evenly on both sides.
    const QPoint topLeft((width() - frame_.width()) / 2, (height() - frame_.height()) / 2);
    painter.drawImage(topLeft, frame_);
}

void TPicShowView::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void TPicShowView::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click)
        emit clicked();
}
