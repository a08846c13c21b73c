// The Flash player of the module on real SWF files (tests/fixtures/flash/make_flash.py):
// every frame of those movies fills the stage with one colour, so the middle of the
// picture tells which frame shows.

#include "FlashTestSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct TPlayCase {
    const char* File;
    std::vector<const char*> Frames;  // colour of each frame
    int Width, Height;
    double FrameRate;
    int Version;
};

void PrintTo(const TPlayCase& c, std::ostream* os)
{
    *os << c.File;
}

class FlashPlays : public ::testing::TestWithParam<TPlayCase> {};

TEST_P(FlashPlays, ShowsItsFramesInTurn)
{
    const TPlayCase& c = GetParam();
    // The shared player keeps whatever the test before it left, so each test calls Play and loads
    // its own movie before checking anything.
    TFlashPlayer& player = SharedPlayer();
    player.Play();
    ASSERT_EQ(LoadAndWait(
                  player, [&] { player.LoadFile(FlashFixture(c.File)); }, kFirstLoad_ms),
              "shown");
    EXPECT_EQ(player.Content(), TFlashContent::Flash);
    ASSERT_TRUE(player.Movie().has_value());
    EXPECT_EQ(player.Movie()->Width, c.Width);
    EXPECT_EQ(player.Movie()->Height, c.Height);
    EXPECT_DOUBLE_EQ(player.Movie()->FrameRate, c.FrameRate);
    EXPECT_EQ(player.Movie()->FrameCount, int(c.Frames.size()));
    EXPECT_EQ(player.Movie()->Version, c.Version);
    EXPECT_TRUE(player.IsPlaying());

    // Watch a little longer than one pass: the middle only ever shows the movie's own
    // colours, changes, and goes from each frame to the next one.
    const int pass_ms = int(1000.0 * double(c.Frames.size()) / c.FrameRate);
    // pass_ms is one loop of the movie. For colours.swf, 4 frames at 2 fps give 2000 ms and a 2600
    // ms watch. For colours-cws.swf, 3 frames at 4 fps give 750 ms and a 1350 ms watch.
    const QStringList seen = WatchColours(player, pass_ms + 600);
    QStringList frames;
    for (const char* colour : c.Frames)
        frames << QLatin1String(colour);
    // Fewer than two colours would mean the movie never moved on from its first frame.
    ASSERT_GE(seen.size(), 2) << seen.join(QLatin1Char(' ')).toStdString();
    for (int i = 0; i < seen.size(); ++i) {
        ASSERT_TRUE(frames.contains(seen[i])) << seen.join(QLatin1Char(' ')).toStdString();
        if (i > 0) {
            // Each colour must be the one after the colour before it, wrapping round from the last
            // frame to the first. After yellow (index 3 of 4) comes (3 + 1) % 4 = 0, red, so a
            // skipped frame fails here.
            EXPECT_EQ(frames.indexOf(seen[i]), (frames.indexOf(seen[i - 1]) + 1) % frames.size())
                << seen.join(QLatin1Char(' ')).toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FlashPlays,
    ::testing::Values(TPlayCase{"colours.swf", {"red", "green", "blue", "yellow"}, 160, 120, 2.0, 10},
                      TPlayCase{"colours-cws.swf", {"magenta", "cyan", "white"}, 200, 100, 4.0, 10}),
    [](const ::testing::TestParamInfo<TPlayCase>& info) {
        // The names follow position, so index 0 must stay the plain fixture and index 1 the zlib
        // one.
        return info.index == 0 ? std::string("Plain") : std::string("Zlib");
    });

TEST(FlashPlayer, StopHoldsTheFrameAndRewindGoesBackToTheFirst)
{
    // One frame a second: the player advances by the clock, and a stopped rewind must catch
    // the first frame before the second is due even on a busy machine.
    TFlashPlayer& player = SharedPlayer();
    player.Play();
    ASSERT_EQ(LoadAndWait(
                  player, [&] { player.LoadFile(FlashFixture("slow.swf")); }, kFirstLoad_ms),
              "shown");
    // Green is the second frame of slow.swf, so seeing it shows that playing had begun before
    // Stop.
    ASSERT_TRUE(WaitForColour(player, QStringLiteral("green"), 5000));

    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    // The pause lets a frame already on its way reach the screen before watching. A watch of 1300
    // ms spans more than one frame at one frame a second, so a clock still running would show a
    // second colour.
    QTest::qWait(200);
    const QStringList stopped = WatchColours(player, 1300);
    EXPECT_EQ(stopped.size(), 1) << stopped.join(QLatin1Char(' ')).toStdString();

    // Stopped, the first frame stays on the screen after a rewind.
    QSignalSpy shown(&player, &TFlashPlayer::Shown);
    // The spy exists before Rewind, so the Shown sent for the rewound first frame is caught.
    player.Rewind();
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, kLoad_ms));
    QTest::qWait(200);
    // After the same settling pause, red must be the only colour for 1300 ms, although the second
    // frame would be due within a second if the player were running.
    const QStringList rewound = WatchColours(player, 1300);
    EXPECT_EQ(rewound, QStringList{QStringLiteral("red")});

    // Playing again moves on from there.
    player.Play();
    EXPECT_TRUE(WaitForColour(player, QStringLiteral("green"), 5000));
}

TEST(FlashPlayer, RestartPlaysFromTheFirstFrame)
{
    TFlashPlayer& player = SharedPlayer();
    player.Play();
    ASSERT_EQ(LoadAndWait(
                  player, [&] { player.LoadFile(FlashFixture("colours.swf")); }, kFirstLoad_ms),
              "shown");
    ASSERT_TRUE(WaitForColour(player, QStringLiteral("yellow"), 5000));
    player.Stop();
    QSignalSpy shown(&player, &TFlashPlayer::Shown);
    // Restart must leave the player playing at once, even after Stop, whereas a stopped Rewind
    // keeps holding the frame.
    player.Restart();
    EXPECT_TRUE(player.IsPlaying());
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, kLoad_ms));
    // It plays on through the frames after the first, and comes back round to it.
    EXPECT_TRUE(WaitForColour(player, QStringLiteral("green"), 5000));
    // Reaching red again after green shows that playing wrapped from the last frame back to the
    // first.
    EXPECT_TRUE(WaitForColour(player, QStringLiteral("red"), 5000));
}

struct TPassCase {
    const char* File;
    int Pass_ms;  // frame count / frame rate
};

void PrintTo(const TPassCase& c, std::ostream* os)
{
    *os << c.File;
}

class FlashPlayedThrough : public ::testing::TestWithParam<TPassCase> {};

TEST_P(FlashPlayedThrough, IsSignalledOnceAfterOnePass)
{
    const TPassCase& c = GetParam();
    TFlashPlayer& player = SharedPlayer();
    player.Play();
    QSignalSpy through(&player, &TFlashPlayer::PlayedThrough);
    ASSERT_EQ(LoadAndWait(
                  player, [&] { player.LoadFile(FlashFixture(c.File)); }, kFirstLoad_ms),
              "shown");
    // The clock starts only after Shown, so the pass is timed from the first shown frame. The
    // check below allows 20 ms of slack against Pass_ms.
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(through.isEmpty());
    // The wait allows 5 s beyond the pass for a busy machine.
    ASSERT_TRUE(WaitFor([&] { return !through.isEmpty(); }, c.Pass_ms + 5000));
    EXPECT_GE(clock.elapsed() + 20, c.Pass_ms);
    // The movie goes on looping, but the pass is reported once.
    QTest::qWait(c.Pass_ms + 500);
    // After a further full pass plus 500 ms, the count must still be one.
    EXPECT_EQ(through.size(), 1);
}

// For colours-cws.swf, Pass_ms is 3 frames at 4 fps, 750 ms.
INSTANTIATE_TEST_SUITE_P(Fixtures, FlashPlayedThrough,
                         ::testing::Values(TPassCase{"colours-cws.swf", 750}, TPassCase{"still.swf", 84}),
                         [](const ::testing::TestParamInfo<TPassCase>& info) {
                             return info.index == 0 ? std::string("ThreeFrames") : std::string("OneFrame");
                         });

TEST(FlashPlayer, StoppedTimeDoesNotCountTowardsThePass)
{
    TFlashPlayer& player = SharedPlayer();
    player.Play();
    QSignalSpy through(&player, &TFlashPlayer::PlayedThrough);
    ASSERT_EQ(LoadAndWait(
                  player, [&] { player.LoadFile(FlashFixture("colours-cws.swf")); }, kFirstLoad_ms),
              "shown");
    // Stopped right after Shown and then held for 1000 ms, longer than the 750 ms pass, so a pass
    // clock that kept running while stopped would already have signalled.
    player.Stop();
    QTest::qWait(1000);
    EXPECT_TRUE(through.isEmpty());
    player.Play();
    EXPECT_TRUE(WaitFor([&] { return !through.isEmpty(); }, 5000));
    // A rewind starts a new pass.
    player.Rewind();
    // The spy still holds the first emission, so one more after Rewind makes two.
    EXPECT_TRUE(WaitFor([&] { return through.size() == 2; }, kLoad_ms));
}

TEST(FlashPlayer, PlaysAMovieHeldInMemory)
{
    TFlashPlayer& player = SharedPlayer();
    player.Play();
    const QByteArray bytes = ReadFile(FlashFixture("colours-cws.swf"));
    // The name given to LoadBytes takes the place of a file name, for instance in failure reasons.
    ASSERT_EQ(LoadAndWait(
                  player, [&] { player.LoadBytes(bytes, QStringLiteral("packed.swf")); }, kFirstLoad_ms),
              "shown");
    ASSERT_TRUE(player.Movie().has_value());
    // The bytes are the zlib fixture, so three frames shows that they were unpacked.
    EXPECT_EQ(player.Movie()->FrameCount, 3);
    EXPECT_TRUE(WaitForColour(player, QStringLiteral("cyan"), 5000));
}

// A bit writer for the crafted headers below.
QByteArray StageRect(int width_twips, int height_twips)
{
    // Writes an SWF RECT: a 5-bit field width, then Xmin, Xmax, Ymin and Ymax at that width, each
    // highest bit first. A 21-bit signed field holds 1000000 twips, which is 50000 pixels.
    const int bits = 21;
    QByteArray out;
    quint64 acc = 0;
    int count = 0;
    // acc gathers bits until eight make a byte; count is how many bits are still waiting.
    auto put = [&](quint32 value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            acc = (acc << 1) | ((value >> i) & 1u);
            if (++count == 8) {
                out.append(char(acc));
                acc = 0;
                count = 0;
            }
        }
    };
    put(bits, 5);
    put(0, bits);
    put(quint32(width_twips), bits);
    put(0, bits);
    put(quint32(height_twips), bits);
    // Here 5 + 4 * 21 = 89 bits make eleven full bytes. The last bit is shifted to the top of a
    // twelfth byte, and the rest of that byte is zero.
    if (count)
        out.append(char(acc << (8 - count)));
    return out;
}

QByteArray PlainMovie(const QByteArray& rect)
{
    // The body is the stage rect followed by fixed bytes, so only the rect differs between calls.
    QByteArray body = rect + QByteArray::fromHex("000c0100") + QByteArray::fromHex("40000000");
    QByteArray head("FWS\x0a", 4);
    // The declared length is the whole file, 8 header bytes plus the body, and it is written
    // little-endian below.
    const quint32 length = quint32(8 + body.size());
    for (int i = 0; i < 4; ++i)
        head.append(char((length >> (8 * i)) & 0xff));
    return head + body;
}

struct TDamagedCase {
    const char* Name;
    std::function<QByteArray()> Bytes;  // nothing written when empty and Missing
    const char* ReasonPart;
    // When true, the test writes no file at all, so the load meets a path where nothing exists.
    bool Missing = false;
};

void PrintTo(const TDamagedCase& c, std::ostream* os)
{
    *os << c.Name;
}

class FlashDamaged : public ::testing::TestWithParam<TDamagedCase> {};

TEST_P(FlashDamaged, FailsWithAReasonAndWithoutShowing)
{
    const TDamagedCase& c = GetParam();
    TFlashPlayer& player = SharedPlayer();
    player.Play();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("damaged.swf"));
    // For Missing, Bytes is never called.
    if (!c.Missing) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.Bytes());
    }
    QSignalSpy failed(&player, &TFlashPlayer::Failed);
    player.LoadFile(path);
    // Reported later, never from inside the call.
    EXPECT_TRUE(failed.isEmpty());
    ASSERT_TRUE(WaitFor([&] { return !failed.isEmpty(); }, kFirstLoad_ms));
    // The spy's first() is the first emission, and its own first() is the reason argument.
    const QString reason = failed.first().first().toString();
    EXPECT_TRUE(reason.startsWith(QLatin1String("damaged.swf: "))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QLatin1String(c.ReasonPart))) << reason.toStdString();
    EXPECT_FALSE(reason.contains(QLatin1Char('\n')));
    EXPECT_EQ(player.Content(), TFlashContent::None);
    QTest::qWait(300);
    // After 300 ms more, the failure must still have been reported only once.
    EXPECT_EQ(failed.size(), 1);

    // The same bytes under another name name that one.
    if (!c.Missing) {
        // Missing is skipped here since there are no bytes to read back.
        failed.clear();
        player.LoadBytes(ReadFile(path), QStringLiteral("packed item"));
        ASSERT_TRUE(WaitFor([&] { return !failed.isEmpty(); }, kLoad_ms));
        EXPECT_TRUE(failed.first().first().toString().startsWith(QLatin1String("packed item: ")))
            << failed.first().first().toString().toStdString();
    }

    // The view stays usable.
    EXPECT_EQ(LoadAndWait(player, [&] { player.LoadFile(FlashFixture("still.swf")); }), "shown");
    // still.swf shows orange, so the view draws again after the failures.
    EXPECT_TRUE(WaitForColour(player, QStringLiteral("orange"), 5000));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlashDamaged,
    ::testing::Values(
        TDamagedCase{"Missing", [] { return QByteArray(); }, "file not found", true},
        TDamagedCase{"NotFlash", [] { return QByteArray("<html>not a movie</html>"); }, "not a Flash file"},
        TDamagedCase{"ZlibCutInHalf",
                     [] {
                         // Half of the compressed fixture ends its zlib stream early.
                         const QByteArray b = ReadFile(FlashFixture("colours-cws.swf"));
                         return b.left(b.size() / 2);
                     },
                     "zlib"},
        TDamagedCase{"GarbageTags",
                     [] {
                         // A good header, then bytes that are no tags at all.
                         QByteArray b = ReadFile(FlashFixture("colours.swf"));
                         // Everything from byte 20 on becomes 0xA5, while the first 20 bytes stay
                         // as they were.
                         for (qsizetype i = 20; i < b.size(); ++i)
                             b[i] = char(0xA5);
                         return b;
                     },
                     "damaged Flash file"},
        TDamagedCase{"HugeDeclaredLength",
                     [] {
                         QByteArray b = ReadFile(FlashFixture("colours.swf"));
                         // Bytes 4 to 7 are the little-endian file length, now 0xFFFFFFF0
                         // (4294967280), far above the real size.
                         b[4] = char(0xF0);
                         b[5] = b[6] = b[7] = char(0xFF);
                         return b;
                     },
                     "too large"},
        TDamagedCase{"HugeStage", [] { return PlainMovie(StageRect(1000000, 1000000)); }, "stage too large"}),
    [](const ::testing::TestParamInfo<TDamagedCase>& info) { return std::string(info.param.Name); });

TEST(FlashPlayer, RefusedMouseGoesToTheWidgetBelow)
{
    TFlashPlayer& player = SharedPlayer();
    TFlashHost& host = SharedHost();
    ASSERT_EQ(LoadAndWait(
                  player, [&] { player.LoadFile(FlashFixture("still.swf")); }, kFirstLoad_ms),
              "shown");
    // The middle of the 200 x 150 host, where the player view lies.
    const QPoint middle(100, 75);

    // With Refused, the press falls through to the host, so its count rises by one.
    player.SetMouse(TFlashMouse::Refused);
    int before = host.Presses();
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, middle);
    EXPECT_EQ(host.Presses(), before + 1);

    player.SetMouse(TFlashMouse::Allowed);
    before = host.Presses();
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, middle);
    // With Allowed, the view keeps the press.
    EXPECT_EQ(host.Presses(), before);

    // Outside the view the host gets its clicks either way.
    player.Widget()->setGeometry(0, 0, 100, 150);
    // With the view only 100 wide, x = 150 lies in the host alone. before still holds the count
    // from after the Allowed click.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, QPoint(150, 75));
    EXPECT_EQ(host.Presses(), before + 1);
    // The shared view's size and mouse mode are put back for the tests that follow.
    player.Widget()->setGeometry(0, 0, 200, 150);
    player.SetMouse(TFlashMouse::Refused);
}

TEST(FlashPlayer, TwoPlayersShowTheirOwnMovies)
{
    TFlashPlayer& first = SharedPlayer();
    first.Play();
    // Readied when the program started, as the player program does while another item shows.
    TFlashPlayer& second = SecondPlayer();
    // Both players share the host, so the second is shown only while needed and hidden again
    // before the first is sampled.
    second.Widget()->show();
    ASSERT_EQ(LoadAndWait(
                  first, [&] { first.LoadFile(FlashFixture("still.swf")); }, kFirstLoad_ms),
              "shown");
    ASSERT_EQ(LoadAndWait(
                  second, [&] { second.LoadFile(FlashFixture("colours-cws.swf")); }, kFirstLoad_ms),
              "shown");
    EXPECT_TRUE(WaitForColour(second, QStringLiteral("cyan"), 5000));
    second.Widget()->hide();
    // With the second player hidden, the centre samples the first player's still.swf again.
    EXPECT_EQ(CentreColour(first), QStringLiteral("orange"));
    // Cleared so that the second player holds no movie for later tests.
    second.Clear();

    QString error;
    // Deleting the widget's parent ends the view; the player then does nothing.
    auto parent = std::make_unique<QWidget>();
    std::unique_ptr<TFlashPlayer> orphan = TFlashModule::CreatePlayer(parent.get(), &error);
    ASSERT_NE(orphan, nullptr) << error.toStdString();
    EXPECT_TRUE(orphan->IsAlive());
    // Destroying the parent deletes the view widget. After that, the player reports itself dead,
    // has no widget and ignores loads.
    parent.reset();
    EXPECT_FALSE(orphan->IsAlive());
    EXPECT_EQ(orphan->Widget(), nullptr);
    orphan->LoadFile(FlashFixture("still.swf"));
    EXPECT_EQ(orphan->Content(), TFlashContent::None);
}

TEST(FlashPlayer, ClearShowsTheBackground)
{
    TFlashPlayer& player = SharedPlayer();
    player.Play();
    ASSERT_EQ(LoadAndWait(
                  player, [&] { player.LoadFile(FlashFixture("still.swf")); }, kFirstLoad_ms),
              "shown");
    ASSERT_TRUE(WaitForColour(player, QStringLiteral("orange"), 5000));
    player.Clear();
    EXPECT_EQ(player.Content(), TFlashContent::None);
    EXPECT_FALSE(player.Movie().has_value());
    // Black is what the view shows once it has no content.
    EXPECT_TRUE(WaitForColour(player, QStringLiteral("black"), 5000));
}

}  // namespace
