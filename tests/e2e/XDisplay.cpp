/*
 * Runs a private Xvfb server for one test and wraps the few Xlib calls the tests use on it. The
 * constructor starts Xvfb with -displayfd 1, so the server writes its display number to standard
 * output. It reads that number and opens an Xlib connection, which is kept as an untyped pointer.
 * Every other method returns 0 or a null image when that connection is missing. Creating and
 * destroying a window end with XSync, so the server has acted before the test goes on, and the
 * destructor closes the connection before it stops the server.
 */
#include "XDisplay.h"

#include <QElapsedTimer>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Installed for the whole process so that X protocol errors, such as reading from a window that is
// already gone, are dropped instead of reaching Xlib's default handler, which ends the program;
// the failing call's own return value is what the methods then check.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

}  // namespace

TXServer::TXServer(int width, int height, const QStringList& extra)
{
    m_server.start(QStringLiteral("Xvfb"),
                   QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width).arg(height),
                               QStringLiteral("-nolisten"), QStringLiteral("tcp")} +
                       extra);
    if (!m_server.waitForStarted(10000))
        return;
    QElapsedTimer timer;
    timer.start();
    QByteArray number;
    // Reads output until a whole line has come, for at most 20 s in all, waiting up to 500 ms each
    // time; a server that exits first leaves m_display null, so Ok() is false.
    while (!number.contains('\n') && timer.elapsed() < 20000) {
        m_server.waitForReadyRead(500);
        number += m_server.readAllStandardOutput();
        if (m_server.state() != QProcess::Running)
            return;
    }
    // Output such as "5\n" gives the name ":5".
    m_name = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    XSetErrorHandler(IgnoreErrors);
    m_display = XOpenDisplay(m_name.toLatin1().constData());
}

TXServer::~TXServer()
{
    if (m_display)
        XCloseDisplay(static_cast<Display*>(m_display));
    if (m_server.state() == QProcess::Running) {
        m_server.terminate();
        // The server gets 5 s to end after terminate() before it is killed.
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
}

void TXServer::DestroyWindow(std::uint64_t window)
{
    // A null window and the root are skipped.
    if (!m_display || window == 0 || window == Root())
        return;
    XDestroyWindow(static_cast<Display*>(m_display), static_cast<Window>(window));
    XSync(static_cast<Display*>(m_display), False);
}

std::uint64_t TXServer::Root() const
{
    return m_display ? DefaultRootWindow(static_cast<Display*>(m_display)) : 0;
}

std::uint64_t TXServer::CreateWindow(int width, int height)
{
    if (!m_display)
        return 0;
    auto* display = static_cast<Display*>(m_display);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                              static_cast<unsigned>(height), 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    return window;
}

QRgb TXServer::Pixel(std::uint64_t window, int x, int y) const
{
    if (!m_display)
        return 0;
    auto* display = static_cast<Display*>(m_display);
    XImage* image = XGetImage(display, static_cast<Window>(window), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    // Red is taken from bits 16–23, green from 8–15 and blue from 0–7, so the pixel 0x123456
    // becomes qRgb(0x12, 0x34, 0x56).
    return qRgb(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF));
}

QImage TXServer::Grab(std::uint64_t window) const
{
    if (!m_display)
        return QImage();
    auto* display = static_cast<Display*>(m_display);
    XWindowAttributes attributes;
    // The window's current size decides how much is read; a window that cannot be queried gives a
    // null image.
    if (!XGetWindowAttributes(display, static_cast<Window>(window), &attributes))
        return QImage();
    XImage* image = XGetImage(display, static_cast<Window>(window), 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return QImage();
    QImage picture(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y) {
        // Format_RGB32 stores each pixel as one 32-bit QRgb, so a scan line can be written as an
        // array of width QRgb values.
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            line[x] =
                qRgb(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF));
        }
    }
    XDestroyImage(image);
    return picture;
}
