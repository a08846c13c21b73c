/*
 * Shared helpers for the Flash module tests: lazily created globals hold one host widget, a
 * visible shared player and a hidden second player on that same host. Creating the second player
 * goes through SharedHost, so the shared player and host always exist first. Release resets the
 * players before the host. Colour helpers grab the player widget and name its centre pixel, and
 * wait helpers spin the event loop until a condition, colour or load signal appears. A small HTTP
 * server answers each connection's first request line from a route table and records every request
 * line it sees.
 */
#include "FlashTestSupport.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

std::unique_ptr<TFlashHost> g_host;
std::unique_ptr<TFlashPlayer> g_player;
std::unique_ptr<TFlashPlayer> g_second;

struct TNamedColour {
    const char* Name;
    QRgb Rgb;
};

// Every pair of entries differs by at least 127 in summed channel distance, so the threshold below
// can match at most one name.
constexpr std::array<TNamedColour, 9> kColours{{{"red", 0xff0000},
                                                {"green", 0x00ff00},
                                                {"blue", 0x0000ff},
                                                {"yellow", 0xffff00},
                                                {"magenta", 0xff00ff},
                                                {"cyan", 0x00ffff},
                                                {"white", 0xffffff},
                                                {"orange", 0xff8000},
                                                {"black", 0x000000}}};

// Uses the summed absolute channel difference. For example, (250,10,5) is 5+10+5=20 from red and
// is named "red". Anything not within 48 of an entry falls back to QColor's "#rrggbb" form.
QString NameOf(QRgb rgb)
{
    for (const TNamedColour& colour : kColours) {
        const int distance = std::abs(qRed(rgb) - qRed(colour.Rgb)) + std::abs(qGreen(rgb) - qGreen(colour.Rgb)) +
            std::abs(qBlue(rgb) - qBlue(colour.Rgb));
        if (distance < 48)
            return QLatin1String(colour.Name);
    }
    return QColor(rgb).name();
}

}  // namespace

QString FlashFixture(const char* name)
{
    return QStringLiteral(TAVOLIN_FIXTURES "/flash/") + QLatin1String(name);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

TFlashHost::TFlashHost()
{
    resize(200, 150);
    // Same size as the player widgets placed on it; the filled background is what grabs show where
    // the player draws nothing.
    setAutoFillBackground(true);
}

void TFlashHost::mousePressEvent(QMouseEvent* event)
{
    // Counts presses that reach the host itself; accepting them keeps them from travelling further
    // up the widget tree.
    ++m_presses;
    event->accept();
}

TFlashPlayer& SharedPlayer()
{
    if (!g_player) {
        g_host = std::make_unique<TFlashHost>();
        QString error;
        g_player = TFlashModule::CreatePlayer(g_host.get(), &error);
        if (!g_player) {
            // Every later test relies on this player, so the failure is recorded and the process
            // stops instead of continuing.
            ADD_FAILURE() << "no Flash player: " << error.toStdString();
            std::abort();
        }
        g_player->Widget()->setGeometry(0, 0, 200, 150);
        g_host->show();
    }
    return *g_player;
}

TFlashHost& SharedHost()
{
    SharedPlayer();
    return *g_host;
}

TFlashPlayer& SecondPlayer()
{
    if (!g_second) {
        QString error;
        g_second = TFlashModule::CreatePlayer(&SharedHost(), &error);
        if (!g_second) {
            ADD_FAILURE() << "no second Flash player: " << error.toStdString();
            std::abort();
        }
        g_second->Widget()->setGeometry(0, 0, 200, 150);
        g_second->Widget()->hide();
        g_second->Prepare();
    }
    return *g_second;
}

void ReleaseSharedPlayer()
{
    // Players go before the host they were created on.
    g_second.reset();
    g_player.reset();
    g_host.reset();
}

bool WaitFor(const std::function<bool()>& done, int timeout_ms)
{
    // qWaitFor processes events while polling and returns whether done became true before the
    // timeout.
    return QTest::qWaitFor(done, timeout_ms);
}

QString CentreColour(TFlashPlayer& player)
{
    QWidget* widget = player.Widget();
    if (!widget)
        return QStringLiteral("gone");
    const QImage image = widget->grab().toImage();
    if (image.isNull())
        return QStringLiteral("empty");
    return NameOf(image.pixel(image.width() / 2, image.height() / 2));
}

QStringList WatchColours(TFlashPlayer& player, int duration_ms)
{
    QStringList seen;
    QElapsedTimer clock;
    clock.start();
    // Samples about every 40 ms and keeps only changes. For example, red, red, blue, red becomes
    // red, blue, red.
    while (clock.elapsed() < duration_ms) {
        const QString colour = CentreColour(player);
        if (seen.isEmpty() || seen.last() != colour)
            seen << colour;
        QTest::qWait(40);
    }
    return seen;
}

bool WaitForColour(TFlashPlayer& player, const QString& colour, int timeout_ms)
{
    return WaitFor([&] { return CentreColour(player) == colour; }, timeout_ms);
}

QString LoadAndWait(TFlashPlayer& player, const std::function<void()>& load, int timeout_ms)
{
    // Spies are attached before load runs so signals emitted synchronously are still caught.
    QSignalSpy shown(&player, &TFlashPlayer::Shown);
    QSignalSpy failed(&player, &TFlashPlayer::Failed);
    load();
    WaitFor([&] { return !shown.isEmpty() || !failed.isEmpty(); }, timeout_ms);
    // Failure wins if both signals arrived. The result is the failure's first argument, "shown",
    // or an empty string on timeout.
    if (!failed.isEmpty())
        return failed.first().first().toString();
    return shown.isEmpty() ? QString() : QStringLiteral("shown");
}

TTestHttpServer::TTestHttpServer()
{
    // Port 0 lets the system choose a free port, which Address reads back.
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = nextPendingConnection()) {
            // Sockets are parented to the server, so they are deleted with it.
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Answer(socket); });
        }
    });
}

void TTestHttpServer::Serve(const QString& path, const QByteArray& contentType, const QByteArray& body)
{
    m_routes.insert(path, TRoute{contentType, body, false, {}});
}

void TTestHttpServer::Silent(const QString& path)
{
    // A silent route records the request but never replies or closes, leaving the client waiting.
    m_routes.insert(path, TRoute{{}, {}, true, {}});
}

void TTestHttpServer::Redirect(const QString& path, const QString& location)
{
    m_routes.insert(path, TRoute{{}, {}, false, location.toLatin1()});
}

QString TTestHttpServer::Address(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
}

void TTestHttpServer::Answer(QTcpSocket* socket)
{
    // readyRead can fire before a full line arrives, or again after the reply. Only the first
    // complete line of a connection is answered.
    if (!socket->canReadLine() || socket->property("answered").toBool())
        return;
    const QByteArray line = socket->readLine().trimmed();
    socket->setProperty("answered", true);
    m_requests << QString::fromLatin1(line);
    const QList<QByteArray> parts = line.split(' ');
    // The path is the second token, e.g. "GET /a.swf HTTP/1.1" gives "/a.swf". Any query string
    // stays attached and must match a route exactly.
    const QString path = parts.size() >= 2 ? QString::fromLatin1(parts[1]) : QString();
    const auto route = m_routes.constFind(path);
    if (route != m_routes.constEnd() && route->Silent)
        return;
    QByteArray reply;
    if (route == m_routes.constEnd()) {
        reply = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    } else if (!route->Location.isEmpty()) {
        reply =
            "HTTP/1.0 302 Found\r\nLocation: " + route->Location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    } else {
        reply = "HTTP/1.0 200 OK\r\nContent-Type: " + route->ContentType +
            "\r\nContent-Length: " + QByteArray::number(route->Body.size()) + "\r\nConnection: close\r\n\r\n" +
            route->Body;
    }
    socket->write(reply);
    // Each reply announces Connection: close and the socket is closed right after it is written.
    socket->disconnectFromHost();
}
