/*
 * Keeps a fixed-size black RGB32 canvas; each paint first emits Paint so its owner can redraw it,
 * then copies it out.
 */
#include "controls/TPaintBox.h"

#include <QPainter>

TPaintBox::TPaintBox(int width, int height, QWidget* parent)
    : QWidget(parent)
    , m_canvas(width, height, QImage::Format_RGB32)
{
    m_canvas.fill(Qt::black);
    setFixedSize(width, height);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::paintEvent(QPaintEvent*)
{
    emit Paint();
    QPainter painter(this);
    painter.drawImage(0, 0, m_canvas);
}
