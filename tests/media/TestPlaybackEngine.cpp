/*
 * Runs TPlaybackEngine against the fixture movies and sounds, and checks loading, frames,
 * position, end, ranges, web addresses and failures. Every test shares one engine with no audio
 * output, created on first use by Engine(). A global environment destroys that engine at the very
 * end, while a movie is playing. The PlaybackEngine fixture resets the shared state and collects
 * delivered frames in SetUp, then clears the callback and closes the item in TearDown, so each
 * test starts with nothing loaded. LoadAndWait turns the asynchronous Loaded or Failed signals
 * into one assertion result.
 */
#include "media/TPlaybackEngine.h"

#include "MediaTestSupport.h"
#include "TinyWebServer.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <set>
#include <tuple>

using namespace media_test;

namespace {

// One engine for the whole program, without a sound device.
TPlaybackEngine* g_engine = nullptr;

// Builds the engine lazily, after EnsureApplication, and hands the same object to every test; only
// TEngineEnd deletes it and resets the pointer.
TPlaybackEngine& Engine()
{
    if (!g_engine) {
        EnsureApplication();
        g_engine = new TPlaybackEngine(TPlaybackEngine::TAudioOutput::Null);
    }
    return *g_engine;
}

// At the end the engine is destroyed in the middle of a movie: that neither hangs nor
// lets a late frame or signal reach anything.
class TEngineEnd : public ::testing::Environment {
public:
    // Waits for three frames first so the engine is really mid-playback when deleted; the counter
    // is a local captured by reference, so any callback after deletion would show up as a changed
    // count.
    void TearDown() override
    {
        // If no test ever called Engine(), there is nothing to destroy or check.
        if (!g_engine)
            return;
        int frames = 0;
        g_engine->SetFrameCallback([&frames](const QImage&) { ++frames; });
        ASSERT_TRUE(g_engine->Load(Fixture(QStringLiteral("media/movie.mpg")), TPlaybackEngine::TStart::Playing));
        EXPECT_TRUE(QTest::qWaitFor([&] { return frames >= 3; }, 20000));
        delete g_engine;
        // Resetting the pointer keeps Engine() from handing out the deleted object.
        g_engine = nullptr;
        const int framesAtEnd = frames;
        // qWait processes events for 200 ms, so any queued frame or signal left behind by the
        // engine would be delivered in this window.
        QTest::qWait(200);
        EXPECT_EQ(frames, framesAtEnd);
    }
};
// gtest takes ownership of the environment and calls its TearDown once, after every test has run.
const ::testing::Environment* const engineEnd = ::testing::AddGlobalTestEnvironment(new TEngineEnd);

class PlaybackEngine : public ::testing::Test {
protected:
    // The engine is shared, so state changed by an earlier test must be reset: an empty frame size
    // means frames come at the video's own size, and mute is switched off.
    void SetUp() override
    {
        ASSERT_TRUE(Engine().IsReady()) << Engine().StartError().toStdString();
        Engine().SetFrameSize(QSize());
        Engine().SetMuted(false);
        // The callback captures this; TearDown clears it before the fixture is destroyed so a late
        // frame cannot reach a dead Frames.
        Engine().SetFrameCallback([this](const QImage& frame) { Frames.push_back(frame); });
    }
    void TearDown() override
    {
        Engine().SetFrameCallback(nullptr);
        Engine().Close();
    }
    // Loads and waits for Loaded; false on Failed or after 20 s.
    ::testing::AssertionResult LoadAndWait(const std::function<bool()>& load)
    {
        // The spies are created before load() runs, so a signal emitted while Load is still
        // executing is recorded too.
        QSignalSpy loaded(&Engine(), &TPlaybackEngine::Loaded);
        QSignalSpy failed(&Engine(), &TPlaybackEngine::Failed);
        // A false return means the engine refused the item at once, and no signal is awaited.
        if (!load())
            return ::testing::AssertionFailure() << "refused: " << Engine().LastError().toStdString();
        if (!QTest::qWaitFor([&] { return !loaded.isEmpty() || !failed.isEmpty(); }, 20000))
            return ::testing::AssertionFailure() << "neither loaded nor failed";
        if (!failed.isEmpty())
            return ::testing::AssertionFailure() << "failed: " << failed.first().first().toString().toStdString();
        return ::testing::AssertionSuccess();
    }
    // Counts every frame since SetUp, not new ones: with count 3 it returns true once three frames
    // in total have arrived, or false after 20 s.
    bool WaitForFrame(int count = 1)
    {
        return QTest::qWaitFor([&] { return int(Frames.size()) >= count; }, 20000);
    }

    // Filled by the callback installed in SetUp; tests clear it when they need fresh counts.
    std::vector<QImage> Frames;
};

// The test pattern of the fixtures is colourful: a frame that shows it has many colours.
int DistinctColours(const QImage& frame)
{
    // Samples every second pixel in each direction, so a 64 x 48 frame gives 32 x 24 = 768
    // samples; the set keeps one entry per distinct colour.
    std::set<QRgb> colours;
    for (int y = 0; y < frame.height(); y += 2)
        for (int x = 0; x < frame.width(); x += 2)
            colours.insert(frame.pixel(x, y));
    return int(colours.size());
}

class PlaybackMovies : public PlaybackEngine, public ::testing::WithParamInterface<const char*> {};

TEST_P(PlaybackMovies, FirstFrameOfAPausedMovieArrivesAtItsSize)
{
    const QString path = Fixture(QStringLiteral("media/") + QLatin1String(GetParam()));
    ASSERT_TRUE(LoadAndWait([&] { return Engine().Load(path); }));
    // Every movie fixture is 64 x 48 and about 2 s long; loaded without a start argument it stays
    // paused.
    EXPECT_EQ(Engine().VideoSize(), QSize(64, 48));
    EXPECT_NEAR(Engine().Duration_s(), 2.0, 0.15);
    EXPECT_FALSE(Engine().IsPlaying());
    ASSERT_TRUE(WaitForFrame());
    // Equals the video size because SetUp reset the requested frame size to empty.
    EXPECT_EQ(Frames.back().size(), QSize(64, 48));
    EXPECT_GT(DistinctColours(Frames.back()), 8);
    // LastFrame must hold the most recently delivered frame.
    EXPECT_EQ(Engine().LastFrame(), Frames.back());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PlaybackMovies,
                         ::testing::Values("movie.mpg", "movie.wmv", "movie.asf", "movie.avi", "movie.mov", "movie.rm"),
                         [](const auto& info) {
                             // Names each instance by its extension: "movie.mpg" gives section
                             // "mpg", so names stay unique and free of dots.
                             return QString::fromLatin1(info.param).section('.', 1).toStdString();
                         });

TEST_F(PlaybackEngine, FramesFollowTheRequestedSize)
{
    // Set before Load so the very first frames already use it.
    Engine().SetFrameSize(QSize(160, 90));
    ASSERT_TRUE(LoadAndWait(
        [] { return Engine().Load(Fixture(QStringLiteral("media/movie.avi")), TPlaybackEngine::TStart::Playing); }));
    ASSERT_TRUE(WaitForFrame(3));
    EXPECT_EQ(Frames.back().size(), QSize(160, 90));
    // 64 x 48 fitted into 160 x 90 leaves black bars left and right.
    EXPECT_EQ(Frames.back().pixel(2, 45), qRgb(0, 0, 0));
    // Scaling 64 x 48 to height 90 gives a width of 120, leaving bars 20 px wide on each side; x 2
    // and x 157 both lie inside those bars.
    EXPECT_EQ(Frames.back().pixel(157, 45), qRgb(0, 0, 0));
    EXPECT_GT(DistinctColours(Frames.back()), 8);
}

class PlaybackSounds : public PlaybackEngine, public ::testing::WithParamInterface<const char*> {};

TEST_P(PlaybackSounds, PositionAdvancesWhilePlaying)
{
    const QString path = Fixture(QStringLiteral("media/") + QLatin1String(GetParam()));
    ASSERT_TRUE(LoadAndWait([&] { return Engine().Load(path, TPlaybackEngine::TStart::Playing); }));
    EXPECT_TRUE(Engine().IsPlaying());
    EXPECT_GT(Engine().Duration_s(), 1.9);
    EXPECT_TRUE(QTest::qWaitFor([] { return Engine().Position_s() > 0.5; }, 20000)) << Engine().Position_s();
    // A sound has no picture, so its video size is empty.
    EXPECT_TRUE(Engine().VideoSize().isEmpty());
    // Sound gives no frames.
    EXPECT_TRUE(Frames.empty());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PlaybackSounds, ::testing::Values("song.mp3", "song.wav", "song.wma", "song.mid"),
                         [](const auto& info) {
                             return QString::fromLatin1(info.param).section('.', 1).toStdString();
                         });

TEST_F(PlaybackEngine, PausedItemDoesNotAdvanceUntilPlayed)
{
    ASSERT_TRUE(LoadAndWait([] { return Engine().Load(Fixture(QStringLiteral("media/song.wma"))); }));
    // The first sound of a file may start a little after 0.
    QTest::qWait(300);
    // Read after a pause so any small initial offset has settled.
    const double start = Engine().Position_s();
    EXPECT_LT(start, 0.2);
    QTest::qWait(300);
    // Exact equality: while paused the position must not move at all.
    EXPECT_EQ(Engine().Position_s(), start);
    Engine().Play();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Engine().Position_s() > start + 0.3; }, 20000));
    // Stop, unlike a pause, must bring the position back to the start.
    Engine().Stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Engine().Position_s() <= start; }, 5000)) << Engine().Position_s();
    EXPECT_FALSE(Engine().IsPlaying());
}

TEST_F(PlaybackEngine, EndIsSignalledAndRestartPlaysAgain)
{
    QSignalSpy ended(&Engine(), &TPlaybackEngine::Ended);
    ASSERT_TRUE(LoadAndWait(
        [] { return Engine().Load(Fixture(QStringLiteral("media/movie.rm")), TPlaybackEngine::TStart::Playing); }));
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_FALSE(Engine().IsPlaying());
    // The movie lasts about 2 s, so the position should be near its end.
    EXPECT_GT(Engine().Position_s(), 1.5);
    ASSERT_FALSE(Frames.empty());
    const size_t framesAtEnd = Frames.size();

    Engine().Restart();
    EXPECT_TRUE(QTest::qWaitFor([] { return Engine().Position_s() < 1.0; }, 5000)) << Engine().Position_s();
    EXPECT_TRUE(Engine().IsPlaying());
    ASSERT_TRUE(ended.wait(20000));
    // The spy has counted both ends, the first run and the restarted one.
    EXPECT_EQ(ended.size(), 2);
    // More than 10 new frames prove the second run really delivered pictures.
    EXPECT_GT(Frames.size(), framesAtEnd + 10);

    // Play at the end starts from the beginning too.
    Engine().Play();
    // Play after the end must rewind as Restart does and also be playing.
    EXPECT_TRUE(QTest::qWaitFor([] { return Engine().Position_s() < 1.0 && Engine().IsPlaying(); }, 5000));
}

TEST_F(PlaybackEngine, ItemPackedInsideABiggerFilePlaysFromItsByteRange)
{
    TScratch scratch;
    const QByteArray before = ReadAll(Fixture(QStringLiteral("media/movie.avi")));
    const QByteArray movie = ReadAll(Fixture(QStringLiteral("media/movie.rm")));
    const QByteArray song = ReadAll(Fixture(QStringLiteral("media/song.mp3")));
    const QByteArray midi = ReadAll(Fixture(QStringLiteral("media/song.mid")));
    // The pack holds before, movie, song, midi, before, so the movie begins at before.size() and
    // the song at before.size() + movie.size(); the trailing copy means no item ends at the end of
    // the file.
    const QString pack = scratch.Make(QStringLiteral("pack.bin"), before + movie + song + midi + before);

    ASSERT_TRUE(LoadAndWait([&] {
        // The name supplies the extension, since the pack itself is a .bin file.
        return Engine().LoadRange(pack, before.size(), movie.size(), QStringLiteral("clip.rm"),
                                  TPlaybackEngine::TStart::Playing);
    }));
    EXPECT_NEAR(Engine().Duration_s(), 2.0, 0.15);
    ASSERT_TRUE(WaitForFrame());
    EXPECT_EQ(Frames.back().size(), QSize(64, 48));

    for (const auto& [offset, size, name] :
         {std::tuple{before.size() + movie.size(), song.size(), "tune.mp3"},
          std::tuple{before.size() + movie.size() + song.size(), midi.size(), "tune.mid"}}) {
        ASSERT_TRUE(LoadAndWait([&] {
            return Engine().LoadRange(pack, offset, size, QLatin1String(name), TPlaybackEngine::TStart::Playing);
        })) << name;
        EXPECT_GT(Engine().Duration_s(), 1.9) << name;
        // The upper bound checks that the duration is that of the one item in its range.
        EXPECT_LT(Engine().Duration_s(), 4.0) << name;
        EXPECT_TRUE(QTest::qWaitFor([] { return Engine().Position_s() > 0.3; }, 20000)) << name;
    }
}

TEST_F(PlaybackEngine, BrokenItemsFailWithoutHanging)
{
    TScratch scratch;
    QByteArray cut = ReadAll(Fixture(QStringLiteral("media/movie.wmv")));
    // Keeps only the first 600 bytes, so the file begins like a real movie and then stops.
    cut.truncate(600);
    const QString cases[] = {
        scratch.Make(QStringLiteral("text.avi"), QByteArray("This is not a movie.\n").repeated(100)),
        scratch.Make(QStringLiteral("zeros.mpg"), QByteArray(32 * 1024, '\0')),
        scratch.Make(QStringLiteral("cut.wmv"), cut),
        scratch.Make(QStringLiteral("header.mid"), QByteArray("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14)),
    };
    for (const QString& path : cases) {
        QSignalSpy failed(&Engine(), &TPlaybackEngine::Failed);
        QSignalSpy loaded(&Engine(), &TPlaybackEngine::Loaded);
        // Load accepts each of these readable files; the failure must arrive later through Failed.
        ASSERT_TRUE(Engine().Load(path, TPlaybackEngine::TStart::Playing)) << Engine().LastError().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty(); }, 20000)) << path.toStdString();
        // A broken item must never report Loaded before failing.
        EXPECT_TRUE(loaded.isEmpty()) << path.toStdString();
        EXPECT_FALSE(Engine().IsLoaded());
        EXPECT_FALSE(Engine().LastError().isEmpty());
    }
    // The engine still plays afterwards.
    ASSERT_TRUE(LoadAndWait([] { return Engine().Load(Fixture(QStringLiteral("media/movie.mpg"))); }));
}

TEST_F(PlaybackEngine, PathsThatAreNotReadableFilesAreRefusedAtOnce)
{
    TScratch scratch;
    // A folder with a movie extension, to check that only readable files are taken.
    QDir().mkpath(scratch.Path(QStringLiteral("folder.avi")));
    const QString movie = Fixture(QStringLiteral("media/movie.avi"));
    const qint64 size = QFileInfo(movie).size();
    EXPECT_FALSE(Engine().Load(scratch.Path(QStringLiteral("missing.avi"))));
    EXPECT_FALSE(Engine().Load(scratch.Path(QStringLiteral("folder.avi"))));
    // The range starts 10 bytes before the end and is 20 bytes long, so it runs 10 bytes past the
    // file and is refused.
    EXPECT_FALSE(Engine().LoadRange(movie, size - 10, 20, QStringLiteral("x.avi")));
    EXPECT_FALSE(Engine().LastError().isEmpty());
    // A name that looks like an address is a file name like any other.
    EXPECT_FALSE(Engine().Load(QStringLiteral("http://localhost/movie.avi")));
    EXPECT_FALSE(Engine().IsLoaded());
}

TEST_F(PlaybackEngine, ChannelAddressesPlayOverHttpAndOnesThatDoNotAnswerFail)
{
    TTinyWebServer movies(ReadAll(Fixture(QStringLiteral("media/movie.mpg"))));
    // The server serves the movie bytes under a channel address.
    ASSERT_TRUE(LoadAndWait([&] { return Engine().LoadAddress(movies.Address("channel.mpg")); }));
    EXPECT_EQ(Engine().VideoSize(), QSize(64, 48));
    Engine().Play();
    EXPECT_TRUE(WaitForFrame());

    // A server given an empty body, which yields no playable stream.
    TTinyWebServer silent{QByteArray()};
    QSignalSpy failed(&Engine(), &TPlaybackEngine::Failed);
    ASSERT_TRUE(Engine().LoadAddress(silent.Address("channel.mpg"), TPlaybackEngine::TStart::Playing));
    // Waits the engine's own network timeout plus 20 s of margin, converted to milliseconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty(); }, (TPlaybackEngine::kNetworkTimeout_s + 20) * 1000));
    EXPECT_FALSE(Engine().IsLoaded());

    // Only web addresses are taken.
    for (const char* address : {"file:///etc/passwd", "ftp://127.0.0.1/x.mpg", "http://", "movie.mpg", ""}) {
        EXPECT_FALSE(Engine().LoadAddress(QLatin1String(address))) << address;
        // Each refused address, even the empty one, leaves the same message.
        EXPECT_EQ(Engine().LastError(), QStringLiteral("only http and https addresses are played")) << address;
    }
}

TEST_F(PlaybackEngine, CloseStopsFramesAndForgetsTheItem)
{
    ASSERT_TRUE(LoadAndWait(
        [] { return Engine().Load(Fixture(QStringLiteral("media/movie.mov")), TPlaybackEngine::TStart::Playing); }));
    ASSERT_TRUE(WaitForFrame(2));
    Engine().Close();
    // Cleared after Close, so anything that arrives during the wait counts as a late frame.
    Frames.clear();
    QTest::qWait(400);
    EXPECT_TRUE(Frames.empty());
    EXPECT_FALSE(Engine().IsLoaded());
    EXPECT_FALSE(Engine().IsPlaying());
    // Close also resets the position and drops the last frame.
    EXPECT_EQ(Engine().Position_s(), 0);
    EXPECT_TRUE(Engine().LastFrame().isNull());
}

TEST_F(PlaybackEngine, MuteIsKept)
{
    ASSERT_TRUE(LoadAndWait(
        [] { return Engine().Load(Fixture(QStringLiteral("media/song.mp3")), TPlaybackEngine::TStart::Playing); }));
    EXPECT_FALSE(Engine().Muted());
    Engine().SetMuted(true);
    EXPECT_TRUE(Engine().Muted());
    // The next item starts muted too.
    ASSERT_TRUE(LoadAndWait([] { return Engine().Load(Fixture(QStringLiteral("media/song.wav"))); }));
    // The mute setting belongs to the engine, not the item, so it survives a new Load.
    EXPECT_TRUE(Engine().Muted());
    Engine().SetMuted(false);
    EXPECT_FALSE(Engine().Muted());
}

}  // namespace
