#pragma once
// A private X server (Xvfb) for one test, and the few Xlib calls the tests need: make a
// window, read back the colour of a pixel or the whole window.

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class TXServer {
public:
    // Starts Xvfb with one screen of width x height; Ok() says whether it runs.
    TXServer(int width, int height, const QStringList& extra = {});
    ~TXServer();
    bool Ok() const { return m_display != nullptr; }
    QString Name() const { return m_name; }  // ":N"

    // A mapped top-level window; 0 on failure.
    std::uint64_t CreateWindow(int width, int height);
    void DestroyWindow(std::uint64_t window);
    std::uint64_t Root() const;
    // The colour of a pixel of a window, or 0 when it cannot be read.
    QRgb Pixel(std::uint64_t window, int x, int y) const;
    // The whole of a window as a picture (a screenshot of the root window); null when it
    // cannot be read.
    QImage Grab(std::uint64_t window) const;

private:
    QProcess m_server;
    QString m_name;
    void* m_display = nullptr;
};
