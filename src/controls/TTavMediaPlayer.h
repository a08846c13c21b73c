#pragma once
// The media preview player: shows one media item at a time inside its panel: a picture, a
// Flash animation (through the Flash module), a movie, a sound file or a RealMedia clip
// (through the playback engine). It shows a message in place of a player that cannot run
// here, restarts playback, and shows pictures, Flash animations and movies on the whole
// screen.
//
// The main window owns two (beside the media list and beside the music list), the media
// open dialog one in its preview pane.

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QDialog;
class QFrame;
class QLabel;
class TFlashPlayer;
class TMovieView;

// A picture stretched to the view's bounds.
class TImageView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

// Messages the player shows in its panel.
inline constexpr const char* MediaPlayerMissingText =
    "Microsoft Windows Media Player is not found on this platform\r\nPlease install Windows Media Player v7.1 or "
    "higher.";
inline constexpr const char* RealPlayerMissingText =
    "Real Movie Player is not found on this platform. Please install RealPlay V8.0 or Realone Player.";
inline constexpr const char* WebPictureText = "Click \"Full\" Button, to preview the PICTURE from WEB.";
inline constexpr const char* FileNotFoundText = " was no found.";

class TTavMediaPlayer : public QObject {
    Q_OBJECT
public:
    // The panel is created inside parent at the given bounds, with the given colour. The
    // main window passes its page's host panel; the open dialog its preview pane.
    TTavMediaPlayer(QWidget* parent, const QColor& color, int left, int top, int width, int height);
    ~TTavMediaPlayer() override;

    // Previews a local file; an empty path clears the preview. False when it cannot be
    // shown; ErrorText then says why when there is something to say.
    bool PreviewFile(const QString& path);
    // Previews a web item of the given kind.
    bool PreviewWeb(const QString& address, quint8 kind);
    // Plays the current item again from its beginning.
    void Restart();
    // Shows the current item on the whole screen. For pictures and Flash animations this
    // waits in a modal window until ExitFullScreen closes it.
    void FullScreen();
    void ExitFullScreen();

    QDialog* FullScreenForm = nullptr;
    QFrame* Panel = nullptr;
    TImageView* ImageView = nullptr;
    std::unique_ptr<TFlashPlayer> FlashView;  // made when the first Flash item is shown
    TMovieView* MediaPlayerView = nullptr;    // null when MediaPlayerAvailable is false
    TMovieView* RealPlayerView = nullptr;     // null when RealPlayerAvailable is false
    QLabel* MessageLabel = nullptr;
    quint8 CurrentKind = 0;
    bool AutoPlay = false;
    QString ErrorText;

    // The movie view shown on the whole screen (kinds 3 and 4), or null.
    QWidget* MovieScreen() const { return m_movieScreen; }

private:
    void HideCurrentView();
    void ShowMessage(const QString& text);
    bool LoadImage(const QString& path);
    bool LoadFlash(const QString& path, bool web);
    // Shows the view of CurrentKind (Flash, movie or RealMedia) and loads source into it;
    // web: source is a web address.
    bool ShowAndLoad(const QString& source, bool web);
    bool LoadMediaPlayer(const QString& path);
    bool LoadRealPlayer(const QString& path);
    bool EnsureFlashView();
    void ShowMovieView(TMovieView* view, int height, bool statusBar);
    void MovieFullScreen(TMovieView* view);
    void MovieExitFullScreen(TMovieView* view);
    // Leaves full screen and closes the view's item (null: nothing to do).
    void CloseMovieView(TMovieView* view);
    void FitImage(QWidget* host);

    QPointer<QWidget> m_movieScreen;
    QColor m_color;
};
