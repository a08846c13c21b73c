#pragma once
// The start-up picture: a borderless window centred on the screen, shown while the
// program probes its media back-ends and creates the main window.

#include <QPointer>
#include <QWidget>

class TFormSplash : public QWidget {
    Q_OBJECT

public:
    explicit TFormSplash(QWidget* parent = nullptr);
    ~TFormSplash() override;
    static constexpr int PictureWidth = 550;
    static constexpr int PictureHeight = 316;

    // Shows the window centred on the primary screen and paints it at once.
    void ShowNow();

    // The splash window that exists at the moment, if any.
    static TFormSplash* Current();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};

// Keeps the splash window out of the way of a message or dialog during start-up: the splash
// stays above every other window, so it is hidden while an object of this class lives and
// shown again afterwards (unless it has been freed meanwhile).
class TSplashAside {
public:
    TSplashAside();
    ~TSplashAside();
    TSplashAside(const TSplashAside&) = delete;
    TSplashAside& operator=(const TSplashAside&) = delete;

private:
    QPointer<TFormSplash> m_hidden;
};
