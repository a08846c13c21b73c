#pragma once
// A fixed-size box that shows a picture canvas others draw into. Before each paint it
// emits Paint so the owner can draw the canvas afresh.

#include <QImage>
#include <QWidget>

class TPaintBox : public QWidget {
    Q_OBJECT
public:
    TPaintBox(int width, int height, QWidget* parent = nullptr);

    QImage& Canvas() { return m_canvas; }
    const QImage& Canvas() const { return m_canvas; }

    QSize sizeHint() const override { return m_canvas.size(); }

signals:
    void Paint();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_canvas;
};
