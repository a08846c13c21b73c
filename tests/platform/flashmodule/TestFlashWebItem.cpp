// Web items in the Flash player: a Flash file and a picture at http addresses served by a
// small server on the loopback interface, addresses that are refused, a server that never
// answers, and the rule that the view fetches nothing but its item.

#include "FlashTestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Encodes a width x height PNG filled with one colour. A QRgb is 0xAARRGGBB, so 0xff0000ff is
// opaque blue.
QByteArray PngOf(QRgb colour, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// True when every logged request line is a GET of path. An empty log also gives true, so a caller
// that needs a request must check for one separately.
bool OnlyRequestsFor(const QStringList& requests, const QString& path)
{
    for (const QString& request : requests) {
        // The space after the path stops a longer path with the same start from matching.
        if (!request.startsWith(QStringLiteral("GET %1 ").arg(path)))
            return false;
    }
    return true;
}

TEST(FlashWebItem, FlashFromAWebAddressPlays)
{
    TTestHttpServer server;
    // The plain fixture colours.swf, served with the Flash content type.
    server.Serve(QStringLiteral("/movie.swf"), "application/x-shockwave-flash", ReadFile(FlashFixture("colours.swf")));
    TFlashPlayer& player = SharedPlayer();
    player.Play();
    ASSERT_EQ(LoadAndWait(
                  player, [&] { player.LoadWebFlash(server.Address(QStringLiteral("/movie.swf"))); }, kFirstLoad_ms),
              "shown");
    EXPECT_EQ(player.Content(), TFlashContent::Flash);
    // The facts come from the player for web items.
    ASSERT_TRUE(player.Movie().has_value());
    // colours.swf has a 160 x 120 stage and four frames.
    EXPECT_EQ(player.Movie()->Width, 160);
    EXPECT_EQ(player.Movie()->FrameCount, 4);
    EXPECT_TRUE(WaitForColour(player, QStringLiteral("green"), 5000));
    // OnlyRequestsFor is also true on an empty log, so this check shows that the movie really came
    // from the server.
    EXPECT_FALSE(server.Requests().isEmpty());
    EXPECT_TRUE(OnlyRequestsFor(server.Requests(), QStringLiteral("/movie.swf")))
        << server.Requests().join(QLatin1String(", ")).toStdString();
}

TEST(FlashWebItem, PictureFromAWebAddressIsShown)
{
    TTestHttpServer server;
    // A 64 x 48 picture in opaque blue.
    server.Serve(QStringLiteral("/picture.png"), "image/png", PngOf(0xff0000ff, 64, 48));
    TFlashPlayer& player = SharedPlayer();
    ASSERT_EQ(LoadAndWait(
                  player, [&] { player.LoadWebImage(server.Address(QStringLiteral("/picture.png"))); }, kFirstLoad_ms),
              "shown");
    EXPECT_EQ(player.Content(), TFlashContent::WebImage);
    EXPECT_TRUE(WaitForColour(player, QStringLiteral("blue"), 5000));
    EXPECT_TRUE(OnlyRequestsFor(server.Requests(), QStringLiteral("/picture.png")))
        << server.Requests().join(QLatin1String(", ")).toStdString();
}

TEST(FlashWebItem, AddressThatIsNoPictureFails)
{
    TTestHttpServer server;
    // An HTML page with an image tag in it. The load must fail rather than show the page, and the
    // picture the page names must never be fetched.
    server.Serve(QStringLiteral("/page.html"), "text/html", "<html><img src=\"/other.png\"></html>");
    TFlashPlayer& player = SharedPlayer();
    const QString reason = LoadAndWait(
        player, [&] { player.LoadWebImage(server.Address(QStringLiteral("/page.html"))); }, kFirstLoad_ms);
    EXPECT_TRUE(reason.contains(QLatin1String("picture could not be loaded"))) << reason.toStdString();
    EXPECT_TRUE(OnlyRequestsFor(server.Requests(), QStringLiteral("/page.html")))
        << server.Requests().join(QLatin1String(", ")).toStdString();
}

class FlashWebAddressRefused : public ::testing::TestWithParam<const char*> {};

TEST_P(FlashWebAddressRefused, IsRefused)
{
    TFlashPlayer& player = SharedPlayer();
    // Each address is tried as a Flash item and as a picture. A fresh spy each time keeps the
    // second try from seeing the first failure.
    for (const bool picture : {false, true}) {
        QSignalSpy failed(&player, &TFlashPlayer::Failed);
        const QString address = QString::fromUtf8(GetParam());
        if (picture)
            player.LoadWebImage(address);
        else
            player.LoadWebFlash(address);
        ASSERT_TRUE(WaitFor([&] { return !failed.isEmpty(); }, kLoad_ms));
        const QString reason = failed.first().first().toString();
        EXPECT_TRUE(reason.contains(QLatin1String("only http and https addresses are loaded"))) << reason.toStdString();
        // A refused address leaves the player empty.
        EXPECT_EQ(player.Content(), TFlashContent::None);
    }
}

// The cases are an empty address, a scheme without a host, other schemes, a bare relative name and
// a malformed http address.
INSTANTIATE_TEST_SUITE_P(Addresses, FlashWebAddressRefused,
                         ::testing::Values("", "http://", "ftp://127.0.0.1/movie.swf", "file:///etc/hostname",
                                           "javascript:alert(1)", "data:application/x-shockwave-flash;base64,RldT",
                                           "about:blank", "movie.swf", "http//example.com/movie.swf"));

TEST(FlashWebItem, ServerThatNeverAnswersGivesAMessage)
{
    TTestHttpServer server;
    // The server keeps the connection open without answering, so only the player's time limit ends
    // the load.
    server.Silent(QStringLiteral("/slow.swf"));
    TFlashPlayer& player = SharedPlayer();
    // The 2000 ms limit is reported as "2 seconds". The limit goes back to 30000 before the
    // checks, so later tests get it whatever the result.
    player.SetTimeLimit(2000);
    const QString reason = LoadAndWait(
        player, [&] { player.LoadWebFlash(server.Address(QStringLiteral("/slow.swf"))); }, kFirstLoad_ms);
    player.SetTimeLimit(30000);
    EXPECT_TRUE(reason.endsWith(QLatin1String("/slow.swf: did not answer within 2 seconds"))) << reason.toStdString();
    EXPECT_EQ(player.Content(), TFlashContent::None);
}

TEST(FlashWebItem, RedirectsAreFollowedOnTheSameHostOnly)
{
    TTestHttpServer server;
    server.Serve(QStringLiteral("/movie.swf"), "application/x-shockwave-flash", ReadFile(FlashFixture("still.swf")));
    // /here.swf answers with a 302 to /movie.swf at the same host and port.
    server.Redirect(QStringLiteral("/here.swf"), server.Address(QStringLiteral("/movie.swf")));
    // The same server under another host name counts as another address.
    QString elsewhere = server.Address(QStringLiteral("/movie.swf"));
    // localhost reaches the same server, but the host name differs from 127.0.0.1.
    elsewhere.replace(QLatin1String("127.0.0.1"), QLatin1String("localhost"));
    server.Redirect(QStringLiteral("/away.swf"), elsewhere);
    TFlashPlayer& player = SharedPlayer();
    player.Play();

    EXPECT_EQ(LoadAndWait(
                  player, [&] { player.LoadWebFlash(server.Address(QStringLiteral("/here.swf"))); }, kFirstLoad_ms),
              "shown");
    const QStringList requests = server.Requests();
    // The redirect and its target make one request each.
    EXPECT_EQ(requests.size(), 2) << requests.join(QLatin1String(", ")).toStdString();

    const QString reason = LoadAndWait(
        player, [&] { player.LoadWebFlash(server.Address(QStringLiteral("/away.swf"))); }, kFirstLoad_ms);
    // The reason names the target. Only one more request is logged, for /away.swf, since the
    // redirect is not followed.
    EXPECT_TRUE(reason.contains(QLatin1String("moved to another address (http://localhost:"))) << reason.toStdString();
    EXPECT_EQ(server.Requests().size(), requests.size() + 1)
        << server.Requests().join(QLatin1String(", ")).toStdString();
}

TEST(FlashWebItem, MissingFileOnTheServerFails)
{
    // No path is served, so the server answers every request with 404.
    TTestHttpServer server;
    TFlashPlayer& player = SharedPlayer();
    const QString reason = LoadAndWait(
        player, [&] { player.LoadWebFlash(server.Address(QStringLiteral("/gone.swf"))); }, kFirstLoad_ms);
    EXPECT_TRUE(reason.endsWith(QLatin1String("/gone.swf: the server answered 404 Not Found"))) << reason.toStdString();
}

// colours.swf with a DoAction at the start of its first frame that asks to load a movie
// and to open a page, both at addresses of the test server.
QByteArray MovieThatCallsOut(const QString& loadAddress, const QString& openAddress)
{
    QByteArray movie = ReadFile(FlashFixture("colours.swf"));
    // Byte 8 begins the stage RECT, and its top 5 bits are the field width, so the rect takes 5 +
    // 4 * width bits. With 13-bit fields that is 57 bits.
    const int rectBits = 5 + 4 * (quint8(movie[8]) >> 3);
    // The rect rounded up to whole bytes, then 4 bytes of frame rate and frame count, give where
    // the first tag starts. With 57 bits that is 8 + 8 + 4 = 20. This works only on an
    // uncompressed file such as colours.swf.
    const int headerEnd = 8 + (rectBits + 7) / 8 + 4;
    auto getUrl = [](const QString& url, const char* target) {
        // Each action is the byte 0x83, then a little-endian 16-bit length, then two
        // null-terminated strings: the address and the target.
        QByteArray fields = url.toLatin1() + '\0' + QByteArray(target) + '\0';
        QByteArray action(1, char(0x83));
        action.append(char(fields.size() & 0xff)).append(char(fields.size() >> 8));
        return action + fields;
    };
    // The _level1 call asks to load a movie and the _blank call to open a page; the closing zero
    // byte ends the action list.
    const QByteArray actions = getUrl(loadAddress, "_level1") + getUrl(openAddress, "_blank") + QByteArray(1, '\0');
    QByteArray tag;
    // Tag code 12 goes in the upper ten bits. All six length bits set chooses the long form, in
    // which a 32-bit length follows.
    const quint16 code = quint16((12 << 6) | 0x3F);
    tag.append(char(code & 0xff)).append(char(code >> 8));
    for (int i = 0; i < 4; ++i)
        tag.append(char((actions.size() >> (8 * i)) & 0xff));
    tag += actions;
    // Inserted where the first tag began, the DoAction comes first in frame one.
    movie.insert(headerEnd, tag);
    // The header length in bytes 4 to 7, little-endian, must count the added tag as well.
    const quint32 length = quint32(movie.size());
    for (int i = 0; i < 4; ++i)
        movie[4 + i] = char((length >> (8 * i)) & 0xff);
    return movie;
}

TEST(FlashWebItem, LocalMovieReachesNothingOnTheNetwork)
{
    TTestHttpServer server;
    server.Serve(QStringLiteral("/other.swf"), "application/x-shockwave-flash", ReadFile(FlashFixture("still.swf")));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("calls-out.swf"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(MovieThatCallsOut(server.Address(QStringLiteral("/other.swf")),
                                     server.Address(QStringLiteral("/page.html"))));
    }
    TFlashPlayer& player = SharedPlayer();
    player.Play();
    ASSERT_EQ(LoadAndWait(
                  player, [&] { player.LoadFile(path); }, kFirstLoad_ms),
              "shown");
    // The movie itself plays on; its calls go nowhere.
    EXPECT_TRUE(WaitForColour(player, QStringLiteral("green"), 5000));
    // 300 ms more gives late calls time to reach the server.
    QTest::qWait(300);
    // A local file may reach no address at all, not even the other movie on the same server.
    EXPECT_TRUE(server.Requests().isEmpty()) << server.Requests().join(QLatin1String(", ")).toStdString();
}

TEST(FlashWebItem, WebMovieReachesNothingButItself)
{
    TTestHttpServer server;
    server.Serve(QStringLiteral("/other.swf"), "application/x-shockwave-flash", ReadFile(FlashFixture("still.swf")));
    server.Serve(
        QStringLiteral("/caller.swf"), "application/x-shockwave-flash",
        MovieThatCallsOut(server.Address(QStringLiteral("/other.swf")), server.Address(QStringLiteral("/page.html"))));
    TFlashPlayer& player = SharedPlayer();
    player.Play();
    ASSERT_EQ(LoadAndWait(
                  player, [&] { player.LoadWebFlash(server.Address(QStringLiteral("/caller.swf"))); }, kFirstLoad_ms),
              "shown");
    EXPECT_TRUE(WaitForColour(player, QStringLiteral("green"), 5000));
    QTest::qWait(300);
    // Only the movie's own address may appear in the log, even though both called addresses are on
    // the same server.
    EXPECT_TRUE(OnlyRequestsFor(server.Requests(), QStringLiteral("/caller.swf")))
        << server.Requests().join(QLatin1String(", ")).toStdString();
}

}  // namespace
