#pragma once
// A window that shows one screen of a show: full screen without a cursor, or a normal
// resizable window for trying a show out. It ends the show on a click or a mouse move
// beyond a few pixels, unless the project says otherwise. Keys are watched for the whole
// application by TKeyEnd (a Flash view may hold the focus): a key press ends the show
// unless the project says otherwise, and Escape held for two seconds always does.

#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <functional>

struct TEndRules {
    bool Mouse = true;  // a click or a move ends the show
};

class TShowWindow : public QWidget {
    Q_OBJECT
public:
    // frame gives the picture to show; it is asked for at every paint.
    TShowWindow(std::function<QImage()> frame, TEndRules rules, QWidget* parent = nullptr);

    // Moves beyond this many pixels end the show.
    static constexpr int kMoveTolerance = 8;

signals:
    void EndRequested();
    void Resized(QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<QImage()> m_frame;
    TEndRules m_rules;
    bool m_hasOrigin = false;
    QPoint m_origin;
};

// Watches the keys of every window of the application (install it on the application).
class TKeyEnd : public QObject {
    Q_OBJECT
public:
    explicit TKeyEnd(bool keysEnd, QObject* parent = nullptr);
    static constexpr int kEscapeHold_ms = 2000;

signals:
    void EndRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_keysEnd;
    QTimer m_escape;
};
