#pragma once
// The start-up picture: a borderless window centred on the screen, shown while the
// program probes its media back-ends and creates the main window.

#include <QWidget>

class TFormSplash : public QWidget {
    Q_OBJECT

public:
    explicit TFormSplash(QWidget* parent = nullptr);
    static constexpr int PictureWidth = 550;
    static constexpr int PictureHeight = 316;

    // Shows the window centred on the primary screen and paints it at once.
    void ShowNow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};
