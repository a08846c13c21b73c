#pragma once
// A fixed-size box that shows a picture canvas others draw into. Before each paint it
// emits Paint so the owner can draw the canvas afresh.

#include <QImage>
#include <QWidget>

class TPaintBox : public QWidget {
    Q_OBJECT
public:
    TPaintBox(int width, int height, QWidget* parent = nullptr);

    QImage& Canvas() { return canvas_; }
    const QImage& Canvas() const { return canvas_; }

    QSize sizeHint() const override { return canvas_.size(); }

signals:
    void Paint();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage canvas_;
};
