#pragma once
// A window that shows one screen of a show: full screen without a cursor, or a normal
// resizable window for trying a show out. It ends the show on a key, a click or a mouse
// move beyond a few pixels, unless the project says otherwise; Escape held for two
// seconds always ends it.

#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <functional>

struct TEndRules {
    bool Keys = true;   // a key press ends the show
    bool Mouse = true;  // a click or a move ends the show
};

class TShowWindow : public QWidget {
    Q_OBJECT
public:
    // frame gives the picture to show; it is asked for at every paint.
    TShowWindow(std::function<QImage()> frame, TEndRules rules, QWidget* parent = nullptr);

    // Moves beyond this many pixels end the show.
    static constexpr int kMoveTolerance = 8;
    static constexpr int kEscapeHold_ms = 2000;

signals:
    void EndRequested();
    void Resized(QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<QImage()> m_frame;
    TEndRules m_rules;
    bool m_hasOrigin = false;
    QPoint m_origin;
    QTimer m_escape;
};
