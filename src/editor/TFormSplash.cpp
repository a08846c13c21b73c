/*
 * Paints the start-up picture in a frameless window that stays on top, and fills it with a plain
 * colour when the resource picture is missing. A guarded pointer keeps the most recently created
 * splash, so TSplashAside can hide it during a dialog and show it again afterwards.
 */
#include "editor/TFormSplash.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it is wrapped in this free function.
static void InitSplashResources()
{
    Q_INIT_RESOURCE(editor);
}

namespace {

QPointer<TFormSplash>& CurrentSplash()
{
    static QPointer<TFormSplash> splash;
    return splash;
}

}  // namespace

TFormSplash::TFormSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    InitSplashResources();
    m_picture = QPixmap(QStringLiteral(":/editor/splash.png"));
    setObjectName(QStringLiteral("FormSplash"));
    setFixedSize(PictureWidth, PictureHeight);
    CurrentSplash() = this;
}

TFormSplash::~TFormSplash()
{
    if (CurrentSplash() == this)
        CurrentSplash() = nullptr;
}

TFormSplash* TFormSplash::Current()
{
    return CurrentSplash();
}

void TFormSplash::ShowNow()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(PictureWidth / 2, PictureHeight / 2));
    }
    show();
    repaint();
    // Lets the window appear before the start-up work keeps the event loop busy.
    QCoreApplication::processEvents();
}

void TFormSplash::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_picture.isNull())
        painter.fillRect(rect(), QColor(0x1D, 0x35, 0x57));
    else
        painter.drawPixmap(0, 0, m_picture);
}

TSplashAside::TSplashAside()
{
    TFormSplash* splash = TFormSplash::Current();
    if (splash && splash->isVisible()) {
        splash->hide();
        m_hidden = splash;
    }
}

TSplashAside::~TSplashAside()
{
    // The guarded pointer is null if the splash was freed while it was hidden, and then nothing is
    // shown.
    if (m_hidden) {
        m_hidden->show();
        m_hidden->repaint();
    }
}
