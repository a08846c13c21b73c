/*
 * Previews one item at a time in a coloured panel of stacked views: a message label, an image
 * view, movie views for the media and RealMedia players when they are available, and a Flash view
 * made on demand. PreviewFile and PreviewWeb set CurrentKind, hiding the previous kind's view when
 * the kind changes, and then show and load the matching view. Every other method switches on
 * CurrentKind. FullScreen moves the current view into a full-screen window and back into Panel
 * afterwards, with FullScreenForm or m_movieScreen marking that a view is out.
 */
#include "controls/TTavMediaPlayer.h"

#include "controls/TMovieView.h"
#include "model/TItemList.h"
#include "platform/TFlashModule.h"
#include "platform/TPictureLoader.h"
#include "system/UnitGlobe.h"

#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace {

constexpr int AudioViewHeight = 70;

QRect ScreenRect()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, full-screen windows fall back to 800 x 600.
    return screen ? screen->geometry() : QRect(0, 0, 800, 600);
}

}  // namespace

void TImageView::SetPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void TImageView::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is stretched to the whole widget; FitImage's geometry keeps its proportions.
    painter.drawImage(rect(), m_picture);
}

TTavMediaPlayer::TTavMediaPlayer(QWidget* parent, const QColor& color, int left, int top, int width, int height)
    : m_color(color)
{
    // Panel is a child of parent but is deleted by the destructor, which deletes every view inside
    // it.
    Panel = new QFrame(parent);
    Panel->setObjectName(QStringLiteral("PlayerPanel"));
    Panel->setFrameShape(QFrame::NoFrame);
    Panel->setAutoFillBackground(true);
    QPalette palette = Panel->palette();
    palette.setColor(QPalette::Window, color);
    Panel->setPalette(palette);
    Panel->setGeometry(left, top, width, height);
    Panel->show();

    // All views share the panel's whole rectangle; siblings created later lie on top, so
    // ShowMessage raises the label explicitly.
    const QRect whole = Panel->rect();
    MessageLabel = new QLabel(Panel);
    MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    MessageLabel->setWordWrap(true);
    MessageLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    MessageLabel->setMargin(4);
    QFont font = MessageLabel->font();
    font.setPointSize(12);
    MessageLabel->setFont(font);
    QPalette labelPalette = MessageLabel->palette();
    labelPalette.setColor(QPalette::WindowText, Qt::black);
    MessageLabel->setPalette(labelPalette);
    MessageLabel->setGeometry(whole);
    MessageLabel->hide();

    // Each movie view exists only when its player is available; later uses check for null and show
    // a message in its place.
    if (RealPlayerAvailable) {
        RealPlayerView = new TMovieView(Panel);
        RealPlayerView->setObjectName(QStringLiteral("RealPlayerView"));
        RealPlayerView->SetStatusBar(true);  // image window, control panel and status bar
        RealPlayerView->setGeometry(whole);
        RealPlayerView->hide();
    }

    ImageView = new TImageView(Panel);
    ImageView->setObjectName(QStringLiteral("ImageView"));
    ImageView->setGeometry(whole);
    ImageView->hide();

    if (MediaPlayerAvailable) {
        MediaPlayerView = new TMovieView(Panel);
        MediaPlayerView->setObjectName(QStringLiteral("MediaPlayerView"));
        MediaPlayerView->setGeometry(whole);
        MediaPlayerView->hide();
    }
}

TTavMediaPlayer::~TTavMediaPlayer()
{
    // A full-screen image or Flash dialog is ended first; movie views are then brought back from
    // their full-screen window into Panel, so deleting Panel deletes them too.
    if (FullScreenForm)
        FullScreenForm->reject();
    CloseMovieView(RealPlayerView);
    CloseMovieView(MediaPlayerView);
    if (FlashView)
        FlashView->Stop();
    FlashView.reset();
    delete Panel;
}

void TTavMediaPlayer::ShowMessage(const QString& text)
{
    MessageLabel->setText(text);
    MessageLabel->setGeometry(Panel->rect());
    MessageLabel->show();
    MessageLabel->raise();
}

void TTavMediaPlayer::CloseMovieView(TMovieView* view)
{
    if (!view)
        return;
    // A view still in its full-screen window is brought back first, so it is closed inside Panel.
    MovieExitFullScreen(view);
    view->Close();
}

void TTavMediaPlayer::HideCurrentView()
{
    switch (CurrentKind) {
    case KindImage:
        ImageView->hide();
        break;
    case KindFlash:
        if (FlashView) {
            FlashView->Stop();
            if (QWidget* widget = FlashView->Widget())
                widget->hide();
        }
        break;
    case KindMovie:
    case KindAudio:
    case KindReal:
        // KindReal uses RealPlayerView; movie and audio share MediaPlayerView.
        if (TMovieView* view = CurrentKind == KindReal ? RealPlayerView : MediaPlayerView) {
            CloseMovieView(view);
            view->hide();
        }
        break;
    default:
        break;
    }
    // A message shown in place of a missing player goes with its item.
    MessageLabel->hide();
}

void TTavMediaPlayer::ShowMovieView(TMovieView* view, int height, bool statusBar)
{
    // Placed at the panel's top: full height for movies, at most 70 pixels for sound.
    view->setGeometry(0, 0, Panel->width(), height);
    view->SetStatusBar(statusBar);
    view->show();
    MessageLabel->hide();
}

bool TTavMediaPlayer::EnsureFlashView()
{
    // A player whose module is still alive is reused; a dead one is dropped and the module is
    // loaded again.
    if (FlashView && FlashView->IsAlive())
        return true;
    FlashView.reset();
    QString error;
    if (!TFlashModule::Load(&error)) {
        ShowMessage(error.isEmpty() ? QString::fromLatin1(FlashModuleMissingText) : error);
        return false;
    }
    FlashView = TFlashModule::CreatePlayer(Panel, &error);
    if (!FlashView) {
        ShowMessage(error);
        return false;
    }
    FlashView->SetBackground(m_color.rgb());
    FlashView->SetScale(TFlashScale::Fit);
    // A failure arriving after the user moved to another kind is not shown.
    connect(FlashView.get(), &TFlashPlayer::Failed, this, [this](const QString& reason) {
        if (CurrentKind == KindFlash)
            ShowMessage(reason);
    });
    return true;
}

bool TTavMediaPlayer::PreviewFile(const QString& path)
{
    // An empty path gets kind 0, so the previous item's view is hidden.
    const quint8 kind = path.isEmpty() ? 0 : MediaKindOf(path);
    // Views are hidden only when the kind changes; a new item of the same kind reloads the view
    // already shown.
    if (kind != CurrentKind) {
        HideCurrentView();
        CurrentKind = kind;
    }
    if (!PathExists(path)) {
        if (!path.isEmpty())
            ErrorText = path + QLatin1String(FileNotFoundText);
        return false;
    }
    ErrorText.clear();
    switch (CurrentKind) {
    case KindImage:
        ImageView->show();
        MessageLabel->hide();
        return LoadImage(path);
    case KindFlash:
    case KindMovie:
    case KindReal:
        return ShowAndLoad(path, false);
    case KindAudio:
        if (!MediaPlayerView) {
            ShowMessage(QString::fromLatin1(MediaPlayerMissingText));
            return false;
        }
        // The sound player shows its controls only.
        ShowMovieView(MediaPlayerView, std::min(AudioViewHeight, Panel->height()), true);
        return LoadMediaPlayer(path);
    default:
        return false;
    }
}

bool TTavMediaPlayer::PreviewWeb(const QString& address, quint8 kind)
{
    if (kind != CurrentKind) {
        HideCurrentView();
        CurrentKind = kind;
    }
    switch (CurrentKind) {
    case KindImage:
        // Pictures are not fetched from the web: a message takes the image view's place and false
        // is returned.
        ImageView->hide();
        ShowMessage(QString::fromLatin1(WebPictureText));
        return false;
    default:
        return ShowAndLoad(address, true);
    }
}

bool TTavMediaPlayer::ShowAndLoad(const QString& source, bool web)
{
    switch (CurrentKind) {
    case KindFlash:
        MessageLabel->hide();
        if (!EnsureFlashView())
            return false;
        FlashView->Widget()->setGeometry(Panel->rect());
        FlashView->Widget()->show();
        return LoadFlash(source, web);
    case KindMovie:
        if (!MediaPlayerView) {
            ShowMessage(QString::fromLatin1(MediaPlayerMissingText));
            return false;
        }
        // Movies fill the panel without a status bar; the RealMedia view keeps its status bar.
        ShowMovieView(MediaPlayerView, Panel->height(), false);
        return LoadMediaPlayer(source);
    case KindReal:
        if (!RealPlayerView) {
            ShowMessage(QString::fromLatin1(RealPlayerMissingText));
            return false;
        }
        ShowMovieView(RealPlayerView, Panel->height(), true);
        return LoadRealPlayer(source);
    default:
        return false;
    }
}

void TTavMediaPlayer::FitImage(QWidget* host)
{
    const QImage& picture = ImageView->Picture();
    if (picture.isNull())
        return;
    const TFitRect fit = FitRect(picture.width(), picture.height(), host->width(), host->height());
    ImageView->setGeometry(fit.toQRect());
}

bool TTavMediaPlayer::LoadImage(const QString& path)
{
    const QImage picture = LoadPicture(path);
    // Set even when null, so a failed load clears the previous picture.
    ImageView->SetPicture(picture);
    if (picture.isNull())
        return false;
    FitImage(Panel);
    return true;
}

bool TTavMediaPlayer::LoadFlash(const QString& path, bool web)
{
    if (web)
        FlashView->LoadWebFlash(path);
    else
        FlashView->LoadFile(path);
    FlashView->Play();  // Flash plays at once, whatever AutoPlay says
    // Always true; a later Flash failure arrives through the Failed signal connected in
    // EnsureFlashView.
    return true;
}

bool TTavMediaPlayer::LoadMediaPlayer(const QString& path)
{
    // Copied at each load, so a changed AutoPlay takes effect with the next item.
    MediaPlayerView->AutoPlay = AutoPlay;
    if (!MediaPlayerView->Load(path)) {
        ErrorText = MediaPlayerView->ErrorText();
        return false;
    }
    return true;
}

bool TTavMediaPlayer::LoadRealPlayer(const QString& path)
{
    RealPlayerView->AutoPlay = AutoPlay;
    // The RealMedia player's own errors are not reported.
    return RealPlayerView->Load(path);
}

void TTavMediaPlayer::Restart()
{
    switch (CurrentKind) {
    case KindFlash:
        if (FlashView)
            FlashView->Restart();
        break;
    case KindMovie:
    case KindAudio:
        if (MediaPlayerView && MediaPlayerView->IsOpen())
            MediaPlayerView->Restart();
        break;
    case KindReal:
        if (RealPlayerView && RealPlayerView->IsOpen())
            RealPlayerView->Restart();
        break;
    default:
        break;
    }
}

void TTavMediaPlayer::FullScreen()
{
    switch (CurrentKind) {
    case KindImage:
    case KindFlash: {
        if (FullScreenForm)
            return;
        QWidget* view =
            CurrentKind == KindImage ? static_cast<QWidget*>(ImageView) : (FlashView ? FlashView->Widget() : nullptr);
        if (!view)
            return;
        // A local modal dialog: exec blocks here until the dialog is closed, for example by
        // ExitFullScreen.
        QDialog form(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        form.setObjectName(QStringLiteral("FullScreenForm"));
        form.setAutoFillBackground(true);
        QPalette palette = form.palette();
        palette.setColor(QPalette::Window, Qt::black);
        form.setPalette(palette);
        form.setGeometry(ScreenRect());
        // Points at the stack dialog only while exec runs and is cleared right after; while set, a
        // second FullScreen returns at once.
        FullScreenForm = &form;
        view->setParent(&form);
        if (CurrentKind == KindImage)
            FitImage(&form);
        else
            view->setGeometry(form.rect());
        view->show();
        form.setWindowState(Qt::WindowFullScreen);
        form.exec();
        FullScreenForm = nullptr;
        // Back into the panel; the view may have gone with the Flash module meanwhile.
        if (CurrentKind == KindImage) {
            ImageView->setParent(Panel);
            FitImage(Panel);
            ImageView->show();
        } else if (FlashView && FlashView->Widget()) {
            FlashView->Widget()->setParent(Panel);
            FlashView->Widget()->setGeometry(Panel->rect());
            FlashView->Widget()->show();
        }
        break;
    }
    case KindMovie:
        if (MediaPlayerView && MediaPlayerView->IsOpen())
            MovieFullScreen(MediaPlayerView);
        break;
    case KindReal:
        if (RealPlayerView && RealPlayerView->IsOpen())
            MovieFullScreen(RealPlayerView);
        break;
    default:
        break;
    }
}

void TTavMediaPlayer::ExitFullScreen()
{
    switch (CurrentKind) {
    case KindImage:
    case KindFlash:
        if (FullScreenForm)
            FullScreenForm->reject();
        break;
    case KindMovie:
        if (MediaPlayerView)
            MovieExitFullScreen(MediaPlayerView);
        break;
    case KindReal:
        if (RealPlayerView)
            MovieExitFullScreen(RealPlayerView);
        break;
    default:
        break;
    }
}

void TTavMediaPlayer::MovieFullScreen(TMovieView* view)
{
    if (m_movieScreen)
        return;
    // A top-level window deleted on close; m_movieScreen marks that one is open, so a second call
    // does nothing.
    auto* screen = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    screen->setObjectName(QStringLiteral("MovieScreen"));
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->setGeometry(ScreenRect());
    m_movieScreen = screen;
    // The view's height in the panel is kept as a dynamic property so MovieExitFullScreen restores
    // it.
    view->setProperty("panelHeight", view->height());
    view->setParent(screen);
    view->setGeometry(screen->rect());
    view->show();
    screen->showFullScreen();
    // Playing starts on entering full screen, whatever AutoPlay says.
    view->Play();
}

void TTavMediaPlayer::MovieExitFullScreen(TMovieView* view)
{
    // Does nothing unless this view is the one in the full-screen window, so CloseMovieView can
    // call it for any view.
    if (!m_movieScreen || view->parentWidget() != m_movieScreen)
        return;
    view->setParent(Panel);
    view->setGeometry(0, 0, Panel->width(), view->property("panelHeight").toInt());
    view->show();
    // The view was moved out first, so deleting the window leaves it alive.
    delete m_movieScreen.data();
}
