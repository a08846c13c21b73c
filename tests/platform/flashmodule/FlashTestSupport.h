#pragma once
// Shared pieces of the Flash module tests: the one player of the test program (the web
// engine starts once per program), colour sampling of its frames, waiting, and a small
// HTTP server on the loopback interface for web items.

#include "platform/TFlashModule.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QTcpServer>
#include <QWidget>

#include <functional>

#include <ostream>

class QMouseEvent;

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// Time allowed for the engine's first start (cold, on a busy machine) and for later loads.
inline constexpr int kFirstLoad_ms = 120000;
inline constexpr int kLoad_ms = 30000;

QString FlashFixture(const char* name);
QByteArray ReadFile(const QString& path);

// The window the shared player sits in; it counts the mouse presses that reach it.
class TFlashHost : public QWidget {
public:
    TFlashHost();
    int Presses() const { return m_presses; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_presses = 0;
};

// The player every test uses, created on first use and shown in a 200 x 150 host window.
TFlashPlayer& SharedPlayer();
TFlashHost& SharedHost();
// A second player in the same host, readied (Prepare) as soon as the program starts so
// that its page is ready by the time a test wants it.
TFlashPlayer& SecondPlayer();
// Deletes the shared players (before the application object goes).
void ReleaseSharedPlayer();

bool WaitFor(const std::function<bool()>& done, int timeout_ms);

// The name of the colour at the middle of the player's picture: one of red, green, blue,
// yellow, magenta, cyan, white, orange, black, or "#rrggbb" for anything else.
QString CentreColour(TFlashPlayer& player);
// The colours seen at the middle while watching for duration_ms, each change once.
QStringList WatchColours(TFlashPlayer& player, int duration_ms);
// Waits until the middle shows colour.
bool WaitForColour(TFlashPlayer& player, const QString& colour, int timeout_ms);

// Loads through load() and waits for Shown or Failed. Returns "shown" or the failure
// reason ("" when neither came in time).
QString LoadAndWait(TFlashPlayer& player, const std::function<void()>& load, int timeout_ms = kLoad_ms);

// An HTTP/1.0 server on 127.0.0.1 answering GET requests from a table of paths; every
// request line is logged. A path marked as silent gets its connection held open without
// an answer; a redirected path is answered with a 302.
class TTestHttpServer : public QTcpServer {
public:
    TTestHttpServer();
    void Serve(const QString& path, const QByteArray& contentType, const QByteArray& body);
    void Silent(const QString& path);
    // Answers path with a 302 to location.
    void Redirect(const QString& path, const QString& location);
    QString Address(const QString& path) const;
    const QStringList& Requests() const { return m_requests; }

private:
    void Answer(QTcpSocket* socket);
    struct TRoute {
        QByteArray ContentType;
        QByteArray Body;
        bool Silent = false;
        QByteArray Location;
    };
    QHash<QString, TRoute> m_routes;
    QStringList m_requests;
};
