/*
 * Implements the page-selector buttons. TTavButton tracks hover, press and the active (m_focuse)
 * state, and emits Click on a completed left click. TTavRadioButton adds the group rule and the
 * drawing. A button becomes active on press: it first calls ReleaseGroup, which in the radio
 * button clears every sibling under the same parent with the same GroupIndex, and then marks
 * itself active. Every visible state change goes through Repaint, which counts the request and
 * schedules one paint.
 */
#include "controls/TTavRadioButton.h"

#include <QMouseEvent>
#include <QPainter>

TTavButton::TTavButton(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

void TTavButton::Repaint()
{
    // The count also includes hover changes from enterEvent and leaveEvent, not only the setters.
    ++m_repaintCount;
    update();
}

void TTavButton::SetCaption(const QString& caption)
{
    if (m_caption == caption)
        return;
    m_caption = caption;
    Repaint();
}

void TTavButton::SetFocuse(bool focuse)
{
    if (m_focuse == focuse)
        return;
    // The group is released even when focuse is false, so turning one button off also clears any
    // other active button of its group.
    ReleaseGroup();
    m_focuse = focuse;
    Repaint();
}

void TTavButton::SetNormalColor(const QColor& color)
{
    if (m_normalColor == color)
        return;
    m_normalColor = color;
    Repaint();
}

void TTavButton::SetActiveColor(const QColor& color)
{
    if (m_activeColor == color)
        return;
    m_activeColor = color;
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
    if (!m_focuse) {
        ReleaseGroup();
        m_focuse = true;
        Repaint();
    }
    m_pressed = true;
}

void TTavButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs a left press here and a left release inside the button. Dragging off before
    // releasing cancels the click but keeps the activation made on press.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit Click();
}

void TTavButton::enterEvent(QEnterEvent* event)
{
    if (!m_mouseInside) {
        m_mouseInside = true;
        Repaint();
    }
    QWidget::enterEvent(event);
}

void TTavButton::leaveEvent(QEvent* event)
{
    if (m_mouseInside) {
        m_mouseInside = false;
        Repaint();
    }
    QWidget::leaveEvent(event);
}

TTavRadioButton::TTavRadioButton(QWidget* parent)
    : TTavButton(parent)
{}

void TTavRadioButton::SetLedSize(int size)
{
    if (m_ledSize == size)
        return;
    m_ledSize = size;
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
        // The loop also meets this button itself, so it ends inactive here; callers set m_focuse
        // afterwards.
        if (button && button->GroupIndex == GroupIndex && button->m_focuse) {
            button->m_focuse = false;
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
    const int L = m_ledSize;
    painter.setBrush(Qt::NoBrush);

    // Bracket around the caption, open toward the light.
    if (m_focuse) {
        painter.setPen(m_activeColor);
        // With W = 100 and L = 11, the bracket's open ends stop at x = 93, just left of the
        // light's centre at 94.5.
        const int x = W - L / 2 - 2;
        const QPoint bracket[] = {{x, 0}, {0, 0}, {0, H - 1}, {x, H - 1}};
        painter.drawPolyline(bracket, 4);
    }

    // Indicator light: an unlit white circle, lit in the active colour when active.
    painter.setRenderHint(QPainter::Antialiasing);
    const int lx = W - L;
    const int ly = (H - L) / 2;
    painter.setPen(m_normalColor);
    painter.setBrush(m_ledBrush);
    // The half-pixel offsets put the one-pixel antialiased outline on pixel centres. The lit disc
    // is inset by 2, so it is 6 pixels wide for L = 11.
    painter.drawEllipse(QRectF(lx + 0.5, ly + 0.5, L - 1, L - 1));
    if (m_focuse) {
        painter.setPen(m_activeColor);
        painter.setBrush(m_activeColor);
        painter.drawEllipse(QRectF(lx + 2.5, ly + 2.5, L - 5, L - 5));
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);

    // Caption, right-aligned on one line.
    const QFontMetrics metrics(font());
    const int th = metrics.height();
    const int ty = (H - th) / 2;
    QColor textColor = palette().color(QPalette::WindowText);
    if (!m_focuse && m_mouseInside)
        textColor = m_activeColor;
    painter.setPen(textColor);
    // The caption box stops 10 pixels before the light; the hover colour is used only on an
    // inactive button.
    painter.drawText(QRect(0, ty, W - L - 10, th), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, m_caption);
}
