#pragma once
// The interface between the programs and the Flash module Bin/flash.ocx.
//
// The module plays Flash animations (.swf) and shows web items (a Flash file or a picture
// at an http or https address) inside a widget. It carries a web engine with it, so no
// program links it: TFlashModule (platform/TFlashModule.h) loads it at run time, the first
// time a project needs it, and hands out TFlashPlayer objects that wrap the TFlashView
// below. Callers normally use TFlashPlayer and never see this header's classes directly;
// the module implements TFlashView and the C entry points at the end.
//
// Nothing here includes a widget header or a type of the web engine: the editor, the
// player program and the module share this file, and only the module knows the engine.
//
// Both sides must come from the same build (same compiler and Qt): the entry
// TavFlashApiVersion lets the loader refuse a module of another version.

#include <QByteArray>
#include <QRgb>
#include <QString>
#include <QUrl>

#include <optional>

class QWidget;

// Raised when the interface below changes in a way an older module cannot serve.
inline constexpr int kFlashModuleApiVersion = 1;

// Whether the animation receives mouse clicks (FlashAllowMouse). Refused is the default:
// clicks and mouse moves then go to the widget under the view, as if the view were not
// there, and the view never takes the keyboard focus.
enum class TFlashMouse { Refused, Allowed };

// How the movie's stage is shown in the view's rectangle. Fit keeps the proportions and
// centres the stage (the bands beside it take the background colour), Stretch fills the
// rectangle, Original shows the stage at its own size, centred.
enum class TFlashScale { Fit, Stretch, Original };

// What is shown now.
enum class TFlashContent { None, Flash, WebImage };

// The header facts of the movie shown: from the SWF reader for local files and bytes,
// from the player for a Flash file at a web address (known once it has loaded).
struct TFlashMovieInfo {
    int Version = 0;
    int Width = 0;  // stage size in pixels
    int Height = 0;
    double FrameRate = 0;  // frames per second
    int FrameCount = 0;
};

// Receives what happens in a view. All calls come on the GUI thread, after the call that
// caused them has returned (never from inside Load..., Play, Stop or Rewind).
class TFlashViewEvents {
public:
    // The first frame of the item is on the screen (for a web picture: the picture).
    virtual void FlashShown() = 0;
    // The animation has played through once: its frame count divided by its frame rate
    // has passed in play time since its first frame (stopped time does not count; Rewind
    // starts the count again). Comes once per load or rewind; never for pictures.
    virtual void FlashPlayedThrough() = 0;
    // The item cannot be shown: damaged or refused file, missing file, a web address
    // that is not http or https, a page that did not answer within the time limit, an
    // engine that failed. reason is one line for a message box. The view stays usable.
    virtual void FlashFailed(const QString& reason) = 0;
    // The view is being destroyed (also when its widget's parent deletes it).
    virtual void FlashViewGone() = 0;

protected:
    ~TFlashViewEvents() = default;
};

// One view of the module. The object is its own widget (Widget()); deleting it, or
// deleting the widget's parent, ends it. Every Load... replaces what was shown before.
class TFlashView {
public:
    virtual ~TFlashView() = default;

    virtual QWidget* Widget() = 0;
    // Where the events go; nullptr for nowhere. Not owned.
    virtual void SetEvents(TFlashViewEvents* events) = 0;

    // Starts the engine and readies the Flash player in this view without showing
    // anything, so that the next Load... shows its first frame quickly. Optional.
    virtual void Prepare() = 0;

    // Loads and plays the SWF file at path. The header is read first: a file that is
    // missing, damaged or declares an absurd size fails at once without reaching the
    // engine. Only this file and the module's own player files may be read by the view.
    virtual void LoadFile(const QString& path) = 0;
    // The same for an SWF held in memory (a packed item). name is used in messages.
    virtual void LoadBytes(const QByteArray& bytes, const QString& name) = 0;
    // Loads and plays the Flash file at an http or https address; nothing else is
    // fetched from the network.
    virtual void LoadWebFlash(const QUrl& address) = 0;
    // Shows the picture at an http or https address, fitted like the movie (TFlashScale).
    virtual void LoadWebImage(const QUrl& address) = 0;
    // Shows nothing (the background colour) and stops what played.
    virtual void Clear() = 0;

    // Go on playing / stop at the current frame.
    virtual void Play() = 0;
    virtual void Stop() = 0;
    // Goes back to frame 0, keeping the playing or stopped state. Restart = Rewind + Play.
    virtual void Rewind() = 0;
    virtual bool IsPlaying() const = 0;

    virtual TFlashContent Content() const = 0;
    // The facts of the movie loaded; nothing while none is loaded (or, for a web address,
    // before it has loaded).
    virtual std::optional<TFlashMovieInfo> Movie() const = 0;

    // Settings that last for every later load. The mouse rule applies at once; scale and
    // background apply from the next load (or rewind).
    virtual void SetMouse(TFlashMouse mouse) = 0;
    virtual void SetScale(TFlashScale scale) = 0;
    virtual void SetBackground(QRgb colour) = 0;
    // How long a load may take before it fails (default 30 s; at least 1 s).
    virtual void SetTimeLimit(int limit_ms) = 0;
};

// C entry points of Bin/flash.ocx (names are not mangled; the types are C++).
extern "C" {
// kFlashModuleApiVersion of the module.
using TavFlashApiVersionEntry = int (*)();
// Checks that the module can play: its player files are in place. Returns 0, or -1 and
// writes a one-line reason (UTF-8, NUL-terminated, cut to size) into reason.
using TavFlashCheckEntry = int (*)(char* reason, int reasonSize);
// Creates a view as a child of parent (may be nullptr). Needs a QApplication; the engine
// is started on the first call.
using TavFlashCreateViewEntry = TFlashView* (*)(QWidget* parent);
// Records the module in the per-user settings (value "FlashModule"). 0 on success.
using DllRegisterServerEntry = long (*)();
}
