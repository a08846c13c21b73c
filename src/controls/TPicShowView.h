#pragma once
// The 153 x 113 view of a transition: shows the frames a TPicShow produces, uses the hand
// cursor and reports clicks.

#include <QImage>
#include <QWidget>

class TPicShow;

class TPicShowView : public QWidget {
    Q_OBJECT
public:
    static constexpr int ViewWidth = 153;
    static constexpr int ViewHeight = 113;

    // The view shows show's frames; it does not own show.
    explicit TPicShowView(TPicShow* show, QWidget* parent = nullptr);

    TPicShow* Show() const { return m_show; }
    // The frame shown last (null before the first frame).
    const QImage& Frame() const { return m_frame; }

    QSize sizeHint() const override { return {ViewWidth, ViewHeight}; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ShowFrame(const QImage& frame);

    TPicShow* m_show;
    QImage m_frame;
    bool m_pressed = false;
};
