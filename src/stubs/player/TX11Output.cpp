/*
 * Sends frames to a window it does not own through Xlib and turns the window's X events into Qt
 * signals. Open connects to the display, checks the window's depth, creates a GC and watches the X
 * connection's socket; ReadEvents drains pending events and emits at most one of Resized or
 * Exposed per batch. QuitOnTerminationSignals uses a socket pair so that a signal handler only
 * writes a byte, and the event loop reads it and quits.
 */
#include "TX11Output.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Index 0 is read by the event loop; index 1 is written by the signal handler.
int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    // Only write() runs in the handler, because little else may be called from a signal handler.
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

// A window that vanishes while we draw into it (the screen saver ends) must not end the
// program with Xlib's default handler.
int IgnoreXError(Display*, XErrorEvent*)
{
    // Returning 0 makes Xlib go on after the error.
    return 0;
}

Display* AsDisplay(void* display)
{
    return static_cast<Display*>(display);
}

}  // namespace

void QuitOnTerminationSignals()
{
    // A second call does nothing once the pair exists.
    if (g_signalPipe[0] >= 0)
        return;
    // If the pair cannot be made, no handlers are installed and the signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    ::fcntl(g_signalPipe[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(g_signalPipe[1], F_SETFD, FD_CLOEXEC);
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(g_signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

TX11Output::TX11Output(QObject* parent)
    : QObject(parent)
{}

TX11Output::~TX11Output()
{
    if (m_display) {
        if (m_gc)
            XFreeGC(AsDisplay(m_display), static_cast<GC>(m_gc));
        XCloseDisplay(AsDisplay(m_display));
    }
}

bool TX11Output::Open(std::uint64_t windowId, QString& error)
{
    // A null name opens the display named by $DISPLAY.
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        error = QStringLiteral("cannot open the X display \"%1\"").arg(QString::fromLocal8Bit(qgetenv("DISPLAY")));
        return false;
    }
    m_display = display;
    // The handler is set for the whole process, not just this display.
    XSetErrorHandler(IgnoreXError);
    // A window id of 0 selects the root window.
    m_window = windowId ? static_cast<::Window>(windowId) : DefaultRootWindow(display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, m_window, &attributes)) {
        error = QStringLiteral("there is no window 0x%1 on the display").arg(windowId, 0, 16);
        return false;
    }
    // Frames are 32-bit pixels, so only windows of depth 24 or 32 can take them directly.
    if (attributes.depth != 24 && attributes.depth != 32) {
        error = QStringLiteral("the window's colour depth %1 is not supported").arg(attributes.depth);
        return false;
    }
    m_visual = attributes.visual;
    m_depth = attributes.depth;
    m_size = QSize(attributes.width, attributes.height);
    m_gc = XCreateGC(display, m_window, 0, nullptr);
    // Our own interest in the window: its size and what needs drawing again. Other
    // programs' selections on the root window are left alone.
    XSelectInput(display, m_window, attributes.your_event_mask | StructureNotifyMask | ExposureMask);
    XFlush(display);
    // The notifier fires when the X connection's socket has data, which drives ReadEvents on the
    // event loop.
    m_notifier = new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TX11Output::ReadEvents);
    return true;
}

void TX11Output::ReadEvents()
{
    Display* display = AsDisplay(m_display);
    bool resized = false;
    bool exposed = false;
    // Every pending event is read in one go, so a burst of events gives one signal.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ConfigureNotify && event.xconfigure.window == m_window) {
            const QSize size(event.xconfigure.width, event.xconfigure.height);
            // ConfigureNotify also comes for moves; only a real size change counts.
            if (size != m_size) {
                m_size = size;
                resized = true;
            }
        } else if (event.type == Expose && event.xexpose.count == 0) {
            exposed = true;
        }
    }
    // A resize wins over an exposure, since a resize leads to a full new frame anyway.
    if (resized)
        emit Resized(m_size);
    else if (exposed)
        emit Exposed();
}

void TX11Output::Show(const QImage& frame)
{
    if (!m_display || frame.isNull())
        return;
    Display* display = AsDisplay(m_display);
    const QImage rgb = frame.format() == QImage::Format_RGB32 ? frame : frame.convertToFormat(QImage::Format_RGB32);
    XImage* image =
        XCreateImage(display, static_cast<Visual*>(m_visual), static_cast<unsigned>(m_depth), ZPixmap, 0,
                     reinterpret_cast<char*>(const_cast<uchar*>(rgb.constBits())), static_cast<unsigned>(rgb.width()),
                     static_cast<unsigned>(rgb.height()), 32, static_cast<int>(rgb.bytesPerLine()));
    if (!image)
        return;
    // The server is told that the 32-bit pixel values are stored least significant byte first.
    image->byte_order = LSBFirst;
    XPutImage(display, m_window, static_cast<GC>(m_gc), image, 0, 0, 0, 0, static_cast<unsigned>(rgb.width()),
              static_cast<unsigned>(rgb.height()));
    // Without this, XDestroyImage would also free the QImage's pixels.
    image->data = nullptr;  // the pixels belong to the frame
    XDestroyImage(image);
    XFlush(display);
}
