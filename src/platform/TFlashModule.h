#pragma once
// Loads the Flash module Bin/flash.ocx on demand and makes Flash players from it.
//
// The module carries a web engine (hundreds of megabytes of libraries and a helper
// process), so programs never link it: they call TFlashModule::Load the first time a
// project holds a Flash item or a web item, never at start-up. A missing or broken module
// is an expected result with a one-line reason, never a crash; programs then show
// FlashModuleMissingText. Once loaded, the module stays for the life of the process.
//
// Use (editor preview, player program):
//
//     QString error;
//     if (!TFlashModule::Load(&error)) {                 // looks beside the program
//         ShowMessageBox(FlashModuleMissingText, ...);  // error says what is wrong
//         return;
//     }
//     std::unique_ptr<TFlashPlayer> flash = TFlashModule::CreatePlayer(panel, &error);
//     connect(flash.get(), &TFlashPlayer::PlayedThrough, ...);   // AutoFlip
//     connect(flash.get(), &TFlashPlayer::Failed, ...);          // go on / say why
//     flash->SetMouse(project.FlashAllowMouse ? TFlashMouse::Allowed : TFlashMouse::Refused);
//     flash->Widget()->setGeometry(rect);                        // FlashDisplaySize
//     flash->LoadFile(path);                                     // plays at once
//     ...
//     flash->Rewind(); flash->Play();                            // restart at frame 0
//
// A player can show one item after the other: loading into a player that has shown an
// item before is much faster than a first load (the engine and the Flash player's code
// are ready), so keep one player for the whole show and call Prepare() on it while the
// item before the first Flash item shows.
//
// Input: with TFlashMouse::Refused (the default) the view takes no mouse event and never
// the keyboard focus, so the program's own widgets see every click and key. With Allowed
// the view may take the focus when clicked; a program that ends on a key press should
// then watch keys with an application-wide event filter.
//
// Programs that may load the module should create a QApplication (not only a
// QGuiApplication) and may set Qt::AA_ShareOpenGLContexts before creating it; the module
// sets up the engine's environment itself (no GPU where none is usable; the engine's
// sandbox is switched off only for the root user).

#include "platform/FlashModuleApi.h"

#include <QObject>
#include <QString>

#include <memory>

// What the design shows when the Flash module cannot be loaded.
inline constexpr const char* FlashModuleMissingText = "Processing halted, Please install application again.";

class TFlashPlayer;

class TFlashModule {
public:
    // The places flash.ocx is looked for, in order: programFolder/Bin/flash.ocx (the
    // editor), programFolder/flash.ocx (a program inside Bin), then the path that the
    // module's registration recorded in the settings (an installed screen saver).
    static QStringList Candidates(const QString& programFolder);

    // Loads the first candidate beside the running program that exists. True when the
    // module is loaded (also when it was before); otherwise false and error names the
    // file and the reason ("file not found", "cannot be loaded (...)", a missing player
    // file, a module of another version).
    static bool Load(QString* error);
    // Loads the module at path. Only one module is loaded per process: after a success,
    // a call for another path fails.
    static bool LoadFrom(const QString& path, QString* error);
    static bool IsLoaded();
    static QString LoadedPath();

    // A new Flash player with its widget as a child of parent (may be nullptr), or
    // nullptr with error set when the module is not loaded or cannot make views.
    static std::unique_ptr<TFlashPlayer> CreatePlayer(QWidget* parent, QString* error);
};

// One view of the Flash module with Qt signals, made by TFlashModule::CreatePlayer. Every
// call is safe after the view's widget has been deleted with its parent: it then does
// nothing (and Widget() returns nullptr). Destroying the player destroys the widget.
//
// Items: LoadFile (a .swf file), LoadBytes (a packed .swf held in memory), LoadWebFlash
// and LoadWebImage (http and https addresses only; the view fetches that address and
// nothing else). Flash items play as soon as they are loaded unless Stop was called
// before; Shown follows when the first frame is on the screen, Failed when the item cannot
// be shown (then the view shows the background colour and waits for the next item).
class TFlashPlayer : public QObject, private TFlashViewEvents {
    Q_OBJECT
public:
    // Takes ownership of view.
    explicit TFlashPlayer(TFlashView* view, QObject* parent = nullptr);
    ~TFlashPlayer() override;

    // The widget to place (setGeometry, layouts, show/hide); nullptr once it is gone.
    QWidget* Widget() const;
    bool IsAlive() const { return m_view != nullptr; }

    void Prepare();
    void LoadFile(const QString& path);
    void LoadBytes(const QByteArray& bytes, const QString& name);
    // address as stored in a web item; anything but a valid http or https address fails.
    void LoadWebFlash(const QString& address);
    void LoadWebImage(const QString& address);
    void Clear();

    void Play();
    void Stop();
    // Back to frame 0, playing or stopped as before.
    void Rewind();
    // Back to frame 0 and playing (the preview's double-click).
    void Restart();
    bool IsPlaying() const;
    TFlashContent Content() const;
    std::optional<TFlashMovieInfo> Movie() const;

    // See FlashModuleApi.h. Scale and background apply from the next load.
    void SetMouse(TFlashMouse mouse);
    void SetScale(TFlashScale scale);
    void SetBackground(QRgb colour);
    void SetTimeLimit(int limit_ms);

signals:
    // The first frame (or the web picture) is on the screen.
    void Shown();
    // The animation has played once through its frames (for AutoFlip); once per load.
    void PlayedThrough();
    // The item cannot be shown; reason is one line naming the item.
    void Failed(const QString& reason);

private:
    void FlashShown() override;
    void FlashPlayedThrough() override;
    void FlashFailed(const QString& reason) override;
    void FlashViewGone() override;

    TFlashView* m_view;
};
