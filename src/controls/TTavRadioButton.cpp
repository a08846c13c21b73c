#include "controls/TTavRadioButton.h"

#include <QMouseEvent>
#include <QPainter>

TTavButton::TTavButton(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

void TTavButton::Repaint()
{
    ++repaintCount_;
    update();
}

void TTavButton::SetCaption(const QString& caption)
{
    if (caption_ == caption)
        return;
    caption_ = caption;
    Repaint();
}

void TTavButton::SetFocuse(bool focuse)
{
    if (focuse_ == focuse)
        return;
    ReleaseGroup();
    focuse_ = focuse;
    Repaint();
}

void TTavButton::SetNormalColor(const QColor& color)
{
    if (normalColor_ == color)
        return;
    normalColor_ = color;
    Repaint();
}

void TTavButton::SetActiveColor(const QColor& color)
{
    if (activeColor_ == color)
        return;
    activeColor_ = color;
    Repaint();
}

void TTavButton::SetButtonFont(const QFont& font)
{
    setFont(font);
    Repaint();
}

void TTavButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (!focuse_) {
        ReleaseGroup();
        focuse_ = true;
        Repaint();
    }
    pressed_ = true;
}

void TTavButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        emit Click();
}

void TTavButton::enterEvent(QEnterEvent* event)
{
    if (!mouseInside_) {
        mouseInside_ = true;
        Repaint();
    }
    QWidget::enterEvent(event);
}

void TTavButton::leaveEvent(QEvent* event)
{
    if (mouseInside_) {
        mouseInside_ = false;
        Repaint();
    }
    QWidget::leaveEvent(event);
}

TTavRadioButton::TTavRadioButton(QWidget* parent) : TTavButton(parent) {}

void TTavRadioButton::SetLedSize(int size)
{
    if (ledSize_ == size)
        return;
    ledSize_ = size;
    Repaint();
}

void TTavRadioButton::ReleaseGroup()
{
    TTavButton::ReleaseGroup();
    QWidget* owner = parentWidget();
    if (!owner)
        return;
    for (QObject* child : owner->children()) {
        auto* button = qobject_cast<TTavRadioButton*>(child);
        if (button && button->GroupIndex == GroupIndex && button->focuse_) {
            button->focuse_ = false;
            button->Repaint();
        }
    }
}

void TTavRadioButton::paintEvent(QPaintEvent*)
{
    if (!isVisible())
        return;
    QPainter painter(this);
    const int W = width();
    const int H = height();
    const int L = ledSize_;
    painter.setBrush(Qt::NoBrush);

    // Bracket around the caption, open toward the light.
    if (focuse_) {
        painter.setPen(activeColor_);
        const int x = W - L / 2 - 2;
        const QPoint bracket[] = {{x, 0}, {0, 0}, {0, H - 1}, {x, H - 1}};
        painter.drawPolyline(bracket, 4);
    }

    // Indicator light: an unlit white circle, lit in the active colour when active.
    painter.setRenderHint(QPainter::Antialiasing);
    const int lx = W - L;
    const int ly = (H - L) / 2;
    painter.setPen(normalColor_);
    painter.setBrush(ledBrush_);
    painter.drawEllipse(QRectF(lx + 0.5, ly + 0.5, L - 1, L - 1));
    if (focuse_) {
        painter.setPen(activeColor_);
        painter.setBrush(activeColor_);
        painter.drawEllipse(QRectF(lx + 2.5, ly + 2.5, L - 5, L - 5));
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);

    // Caption, right-aligned on one line.
    const QFontMetrics metrics(font());
    const int th = metrics.height();
    const int ty = (H - th) / 2;
    QColor textColor = palette().color(QPalette::WindowText);
    if (!focuse_ && mouseInside_)
        textColor = activeColor_;
    painter.setPen(textColor);
    painter.drawText(QRect(0, ty, W - L - 10, th), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, caption_);
}
