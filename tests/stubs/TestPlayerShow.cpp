// The show of the player program on a driven clock: what each screen shows at each
// moment, captions, movies and music through engines the tests fake, and items that
// cannot be shown.

#include "PlayerTestSupport.h"

#include "TShowController.h"
#include "TShowWindow.h"

#include "player/Composer.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <functional>

using namespace player;

namespace {

// Opaque: the alpha byte is forced to 0xFF and only the colour's low 24 bits are kept.
TImage Solid(int w, int h, QRgb color)
{
    return TImage(w, h, 0xFF000000u | (color & 0xFFFFFFu));
}

// A still frame made by hand: background colour with a rectangle of the picture's colour.
TImage Still(int w, int h, QRgb background, TPictureRect r, QRgb color)
{
    TImage frame = Solid(w, h, background);
    FillRect(frame.Edit(), r, 0xFF000000u | (color & 0xFFFFFFu));
    return frame;
}

// Copies row by row, so the vector holds width × height values with no line padding and can be
// compared with TImage::Pixels.
std::vector<std::uint32_t> Pixels(const QImage& frame)
{
    std::vector<std::uint32_t> out;
    for (int y = 0; y < frame.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(frame.constScanLine(y));
        out.insert(out.end(), row, row + frame.width());
    }
    return out;
}

// Moves the clock to t the way the headless renderer does: every change at its own time.
void RunTo(TShowController& show, TDrivenClock& clock, std::int64_t t)
{
    // Stops at every wake time up to t in turn, setting the clock and updating there, so each step
    // change happens at its own moment; it also stops when a wake is not after the current time,
    // and the guard bounds a loop that makes no progress. Finally the clock lands on t and one
    // more update makes LastView describe time t.
    for (int guard = 0; guard < 100000; ++guard) {
        const std::int64_t wake = show.NextWake();
        if (wake > t || wake <= clock.Now_ms())
            break;
        clock.Set(wake);
        show.Update();
    }
    clock.Set(t);
    show.Update();
}

TEST(PlayerShow, TwoPicturesAndOneEffectGiveTheRenderersFrames)
{
    EnsureGuiApplication();
    const int effect = TransitionEffects()[4];
    const QRgb background = qRgb(64, 32, 16);
    TTestShowProject p;
    p.Project.BackgroundKind = 0;
    p.Project.BackgroundSolidColor = StoredColor(background);
    p.AddPicture(QStringLiteral("red.bmp"), 64, 48, qRgb(220, 0, 0));
    p.AddPicture(QStringLiteral("blue.bmp"), 64, 48, qRgb(0, 0, 220));
    p.Project.SetEffects(&effect, 1);
    p.Project.EffectDelay = 40;
    TDrivenClock clock;
    // One screen of 160×120; the 64×48 picture is not scaled, as the hand-made stills assume.
    TShowController show(p.Inputs(), TViewerSettings(), 5, clock, TPrepareMode::Inline);
    show.Start({{160, 120}});

    // The pace comes from the project's EffectDelay of 40; more than two steps are needed so that
    // a middle step can be tested.
    const TTransitionTiming pace = TransitionTiming(40);
    ASSERT_GT(pace.Steps, 2);
    const TImage bg = Solid(160, 120, background);
    // The 64×48 picture sits centred: (160 − 64) / 2 = 48 and (120 − 48) / 2 = 36.
    const TImage red = Still(160, 120, background, {48, 36, 64, 48}, qRgb(220, 0, 0));
    const TImage blue = Still(160, 120, background, {48, 36, 64, 48}, qRgb(0, 0, 220));
    // Step k begins at (k − 1) × StepDelay_ms, so the last step, Steps − 1, begins one step delay
    // before transition, and the still is shown from transition on.
    const std::int64_t transition = std::int64_t(pace.Steps - 1) * pace.StepDelay_ms;
    // The table follows from that: step 1 from 0, step 2 from StepDelay_ms, step 4 at 3 ×
    // StepDelay_ms + 5, blue's transition at second, and red again at 2 × second because the list
    // wraps.
    const std::int64_t second = transition + 1000;  // the blue picture's transition begins

    const struct {
        std::int64_t At;
        const TImage* From;  // null: no transition, To alone
        const TImage* To;
        int Step;
    } moments[] = {
        {0, &bg, &red, 1},
        {pace.StepDelay_ms - 1, &bg, &red, 1},
        {pace.StepDelay_ms, &bg, &red, 2},
        {3 * pace.StepDelay_ms + 5, &bg, &red, 4},
        {transition - 1, &bg, &red, pace.Steps - 1},
        {transition, nullptr, &red, 0},
        {second - 1, nullptr, &red, 0},
        {second, &red, &blue, 1},
        {second + 2 * pace.StepDelay_ms, &red, &blue, 3},
        {second + transition, nullptr, &blue, 0},
        {2 * second, &blue, &red, 1},
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.At);
        RunTo(show, clock, m.At);
        const TShowView& view = show.LastView();
        // While Showing, the expected frame is the still itself; during a transition it is
        // rendered again from the same effect, step, step count and the seed the view reports.
        std::vector<std::uint32_t> expected(m.To->Pixels.begin(), m.To->Pixels.end());
        if (m.From) {
            ASSERT_EQ(view.Phase, TShowPhase::Transition);
            ASSERT_EQ(view.Step, m.Step);
            EXPECT_EQ(view.Slot.Effect, effect);
            TImage frame(160, 120);
            ASSERT_TRUE(RenderTransitionFrame(effect, m.From->View(), m.To->View(), m.Step, pace.Steps, view.Slot.Seed,
                                              frame.Edit()));
            expected.assign(frame.Pixels.begin(), frame.Pixels.end());
        } else {
            EXPECT_EQ(view.Phase, TShowPhase::Showing);
        }
        // Exact equality: the controller's frame must match pixel for pixel.
        EXPECT_TRUE(Pixels(show.Frame(0)) == expected);
    }
}

TEST(PlayerShow, CaptionsStandAtTheirLocations)
{
    EnsureGuiApplication();
    // Locations 0 to 6; location 0 must draw no caption at all.
    for (quint8 location = 0; location <= 6; ++location) {
        SCOPED_TRACE(int(location));
        TTestShowProject p;
        p.Project.BackgroundKind = 0;
        p.Project.BackgroundSolidColor = StoredColor(qRgb(0, 0, 0));
        p.Project.CaptionLocation = location;
        p.Project.CaptionFont.Size = 20;
        p.Project.CaptionFont.Color = StoredColor(qRgb(255, 255, 0));
        // The grey picture is exactly the screen's size, so every pixel outside the caption box
        // must stay grey.
        p.AddPicture(QStringLiteral("grey.bmp"), 400, 300, qRgb(128, 128, 128), QStringLiteral("Harbour at dawn"));
        TDrivenClock clock;
        TShowController show(p.Inputs(), TViewerSettings(), 1, clock, TPrepareMode::Inline);
        show.Start({{400, 300}});
        RunTo(show, clock, 100);
        const QImage frame = show.Frame(0);
        TQtCaptionPainter painter(p.Inputs().Project.CaptionFont);
        // The box is worked out independently, from the same font, text and location on the
        // 400×300 screen.
        const TPictureRect box = CaptionRect(location, painter.Measure("Harbour at dawn", 300), 400, 300);
        int inside = 0;
        for (int y = 0; y < 300; ++y) {
            for (int x = 0; x < 400; ++x) {
                const bool in = x >= box.X && x < box.X + box.Width && y >= box.Y && y < box.Y + box.Height;
                const bool grey = frame.pixel(x, y) == qRgb(128, 128, 128);
                if (!in)
                    ASSERT_TRUE(grey) << x << "," << y;
                else if (!grey)
                    ++inside;
            }
        }
        // Inside the box, more than a twentieth of the pixels must differ from grey, which is the
        // caption's drawn text.
        if (location == 0)
            EXPECT_EQ(inside, 0);
        else
            EXPECT_GT(inside, box.Width * box.Height / 20) << "the caption is drawn inside its box";
    }
}

// A movie engine that the test drives by hand.
class TFakeLivePlayer final : public TLivePlayer {
public:
    // Records each call; the test itself emits Frame and Ended to play the engine's part.
    void Play(const TPlayerItem& item, const TItemPlace& place, bool mute, QRect rect) override
    {
        Rect = rect;
        Played.push_back(item.Caption);
        Places.push_back(place);
        Muted = mute;
    }
    void Stop() override { ++Stops; }
    std::vector<std::string> Played;
    std::vector<TItemPlace> Places;
    bool Muted = false;
    QRect Rect;
    int Stops = 0;
};

class TFakeMusicPlayer final : public TMusicPlayer {
public:
    void Play(const TPlayerItem& item, const TItemPlace&) override { Played.push_back(item.Caption); }
    void Stop() override {}
    std::vector<std::string> Played;
};

TEST(PlayerShow, MoviesPlayInTheirPlaceUntilTheyEnd)
{
    EnsureGuiApplication();
    TTestShowProject p;
    p.Project.BackgroundKind = 0;
    p.Project.MovieDisplaySize = 4;  // half the screen
    p.Project.MovieMute = true;
    QFile movie(p.Path(QStringLiteral("clip.mpg")));
    ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
    movie.write("movie bytes");
    movie.close();
    p.AddFile(QStringLiteral("clip.mpg"), ::KindMovie, 320, 240);
    p.AddPicture(QStringLiteral("green.bmp"), 40, 30, qRgb(0, 200, 0));
    TDrivenClock clock;
    TFakeLivePlayer movies;
    TShowController show(p.Inputs(), TViewerSettings(), 1, clock, TPrepareMode::Inline);
    show.SetPlayers(&movies, nullptr, nullptr);
    show.Start({{400, 300}});
    RunTo(show, clock, 10);
    ASSERT_EQ(movies.Played, std::vector<std::string>{"clip"});
    EXPECT_TRUE(movies.Muted);
    // Half of 400×300 is 200×150, centred at (100, 75).
    EXPECT_EQ(movies.Rect, QRect(100, 75, 200, 150));
    EXPECT_EQ(movies.Places[0].Kind, TPlaceKind::File);

    // A frame of the movie lands in the middle half of the screen.
    QImage frame(32, 24, QImage::Format_RGB32);
    frame.fill(qRgb(250, 0, 250));
    emit movies.Frame(frame);
    // PlanMedia with the movie's size, the screen and display size 4 gives the rectangle the movie
    // frame must fill; the pixel just left of it keeps the black background.
    const TPictureRect r = PlanMedia(320, 240, 400, 300, 4, false, 0);
    const QImage shown = show.Frame(0);
    EXPECT_EQ(shown.pixel(r.X + 1, r.Y + 1), qRgb(250, 0, 250));
    EXPECT_EQ(shown.pixel(r.X + r.Width - 2, r.Y + r.Height - 2), qRgb(250, 0, 250));
    EXPECT_EQ(shown.pixel(r.X - 1, r.Y), qRgb(0, 0, 0));

    // It stays until the engine says it ended, however long that takes.
    RunTo(show, clock, 60000);
    EXPECT_EQ(show.LastView().Slot.Item, 0);
    clock.Set(61000);
    // Ended moves at once to item 1 and stops the engine once.
    emit movies.Ended();
    EXPECT_EQ(show.LastView().Slot.Item, 1);
    EXPECT_EQ(movies.Stops, 1);
}

TEST(PlayerShow, FlashAnimationsFlipOnByThemselvesOnlyWithAutoFlip)
{
    EnsureGuiApplication();
    for (const bool autoFlip : {true, false}) {
        SCOPED_TRACE(autoFlip);
        TTestShowProject p;
        p.Project.AutoFlip = autoFlip;
        p.Project.FlashDisplaySize = 6;  // full screen
        QFile swf(p.Path(QStringLiteral("anim.swf")));
        ASSERT_TRUE(swf.open(QIODevice::WriteOnly));
        swf.write("FWS");
        swf.close();
        p.AddFile(QStringLiteral("anim.swf"), ::KindFlash, 400, 300);
        p.AddPicture(QStringLiteral("grey.bmp"), 40, 30, qRgb(128, 128, 128));
        TDrivenClock clock;
        TFakeLivePlayer movies, flash;
        TShowController show(p.Inputs(), TViewerSettings(), 1, clock, TPrepareMode::Inline);
        show.SetPlayers(&movies, &flash, nullptr);
        show.Start({{800, 600}});
        RunTo(show, clock, 10);
        ASSERT_EQ(flash.Played, std::vector<std::string>{"anim"});
        EXPECT_TRUE(movies.Played.empty());
        // Display size 6 gives the whole 800×600 screen, and the flash engine, not the movie one,
        // gets the item.
        EXPECT_EQ(flash.Rect, QRect(0, 0, 800, 600));
        EXPECT_FALSE(flash.Muted);
        // Played through once: with AutoFlip the show goes on, without it the animation stays.
        clock.Set(5000);
        emit flash.Ended();
        RunTo(show, clock, 5500);  // within the next picture's second
        // With AutoFlip the show is on item 1 and has stopped the flash engine; without it, item 0
        // stays and nothing is stopped.
        EXPECT_EQ(show.LastView().Slot.Item, autoFlip ? 1 : 0);
        EXPECT_EQ(flash.Stops, autoFlip ? 1 : 0);
    }
}

TEST(PlayerShow, MusicFollowsItsIntervalWithTheEngineFaked)
{
    EnsureGuiApplication();
    TTestShowProject p;
    p.AddPicture(QStringLiteral("grey.bmp"), 40, 30, qRgb(128, 128, 128));
    for (const char* name : {"one.mp3", "two.wav"}) {
        QFile file(p.Path(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("sound");
        file.close();
        TItemRecord& item = p.Project.MusicList().Add();
        item.Caption = QString::fromLatin1(name).section(QLatin1Char('.'), 0, 0);
        item.FileName = p.Path(QString::fromLatin1(name));
        item.Kind = ::KindAudio;
        item.Offset = ::OffsetLocalFile;
    }
    // Three seconds of silence between pieces.
    p.Project.MusicInterval = 3;
    TDrivenClock clock;
    TFakeMusicPlayer music;
    TShowController show(p.Inputs(), TViewerSettings(), 1, clock, TPrepareMode::Inline);
    show.SetPlayers(nullptr, nullptr, &music);
    show.Start({{100, 80}});
    // Start plays the first piece at once, before any clock step.
    EXPECT_EQ(music.Played, std::vector<std::string>{"one"});
    // The first piece ends at 10 s; the next begins 3 s later, not before.
    clock.Set(10000);
    emit music.Ended();
    RunTo(show, clock, 12999);
    EXPECT_EQ(music.Played.size(), 1u);
    // The end at 10000 ms plus the 3000 ms gap: nothing at 12999, the second piece at exactly
    // 13000.
    RunTo(show, clock, 13000);
    EXPECT_EQ(music.Played, (std::vector<std::string>{"one", "two"}));
    // A piece that cannot be played is left out: the next one at once, round and round.
    clock.Set(20000);
    // The failing piece is two; one follows at once, without the gap.
    emit music.Failed(QStringLiteral("no codec"));
    EXPECT_EQ(music.Played, (std::vector<std::string>{"one", "two", "one"}));
    clock.Set(25000);
    emit music.Ended();
    RunTo(show, clock, 28000);
    // After two failed, only one is left in the rotation, so its end at 25 s brings one again at
    // 28 s.
    EXPECT_EQ(music.Played, (std::vector<std::string>{"one", "two", "one", "one"}));

    // Muted music plays nothing.
    p.Project.MusicMute = true;
    TFakeMusicPlayer silent;
    TShowController quiet(p.Inputs(), TViewerSettings(), 1, clock, TPrepareMode::Inline);
    quiet.SetPlayers(nullptr, nullptr, &silent);
    quiet.Start({{100, 80}});
    EXPECT_TRUE(silent.Played.empty());
}

TEST(PlayerShow, ItemsThatCannotBeShownAreLeftOutAndLogged)
{
    EnsureGuiApplication();
    QTemporaryDir cache;
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    // The log goes into a private cache folder for this test; the old value is put back at the
    // end.
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    TTestShowProject p;
    p.Project.BackgroundKind = 0;
    p.Project.BackgroundSolidColor = StoredColor(qRgb(10, 20, 30));
    QFile damaged(p.Path(QStringLiteral("damaged.jpg")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("\xFF\xD8\xFF\xE0 this is no picture");
    damaged.close();
    // The file has a few leading bytes and then text, so it cannot be decoded as a picture.
    p.AddFile(QStringLiteral("damaged.jpg"), ::KindImage, 10, 10);
    p.AddPicture(QStringLiteral("fine.bmp"), 20, 20, qRgb(0, 250, 0));
    TDrivenClock clock;
    TShowController show(p.Inputs(), TViewerSettings(), 1, clock, TPrepareMode::Inline);
    show.Start({{100, 80}});
    // Every half second for ten seconds the show stays on item 1, the good picture; the damaged
    // item 0 is never shown.
    for (std::int64_t t = 0; t < 10000; t += 500) {
        RunTo(show, clock, t);
        EXPECT_EQ(show.LastView().Slot.Item, 1) << t;
    }
    QFile log(cache.filePath(QStringLiteral("Tavolin/player.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("media 1 (damaged) is left out: damaged JPEG picture"));

    // Nothing showable: the background and a message, and no wake-ups any more.
    TTestShowProject none;
    none.Project.BackgroundKind = 0;
    none.Project.BackgroundSolidColor = StoredColor(qRgb(10, 20, 30));
    QFile again(none.Path(QStringLiteral("damaged.jpg")));
    ASSERT_TRUE(again.open(QIODevice::WriteOnly));
    again.write("not a picture");
    again.close();
    none.AddFile(QStringLiteral("damaged.jpg"), ::KindImage, 10, 10);
    // With its only item damaged, the controller reports NothingToShow and never asks to wake
    // again.
    TShowController empty(none.Inputs(), TViewerSettings(), 1, clock, TPrepareMode::Inline);
    empty.Start({{200, 100}});
    EXPECT_TRUE(empty.NothingToShow());
    EXPECT_EQ(empty.NextWake(), kNever);
    const QImage frame = empty.Frame(0);
    EXPECT_EQ(frame.pixel(0, 0), qRgb(10, 20, 30));
    int message = 0;
    // Pixels brighter than grey 160 are counted as message text, since the background is dark.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            message += qGray(frame.pixel(x, y)) > 160;
    EXPECT_GT(message, 20) << "the message is written over the background";
    qputenv("XDG_CACHE_HOME", oldCache);
}

TEST(PlayerShow, KeysEndTheShowUnlessTheProjectSaysOtherwiseAndEscapeHeldAlwaysDoes)
{
    EnsureGuiApplication();
    QWindow window;
    auto key = [&window](QEvent::Type type, int code) {
        QKeyEvent event(type, code, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
    };
    {
        // Inside its own block, so the first filter is removed and destroyed before the second is
        // installed.
        TKeyEnd keys(true);
        qApp->installEventFilter(&keys);
        QSignalSpy end(&keys, &TKeyEnd::EndRequested);
        // sendEvent passes the window's events through the application's event filters, so the
        // filter sees each key.
        key(QEvent::KeyPress, Qt::Key_A);
        EXPECT_EQ(end.count(), 1);
        qApp->removeEventFilter(&keys);
    }
    TKeyEnd keys(false);
    qApp->installEventFilter(&keys);
    QSignalSpy end(&keys, &TKeyEnd::EndRequested);
    // A plain key does nothing here; Escape must be held for kEscapeHold_ms.
    key(QEvent::KeyPress, Qt::Key_A);
    key(QEvent::KeyPress, Qt::Key_Escape);
    QTest::qWait(TKeyEnd::kEscapeHold_ms / 2);
    key(QEvent::KeyRelease, Qt::Key_Escape);  // let go too early
    QTest::qWait(TKeyEnd::kEscapeHold_ms);
    EXPECT_EQ(end.count(), 0);
    key(QEvent::KeyPress, Qt::Key_Escape);
    // Held without release, Escape ends the show within twice the hold time.
    EXPECT_TRUE(end.wait(TKeyEnd::kEscapeHold_ms * 2));
    qApp->removeEventFilter(&keys);
}

TEST(PlayerShow, TheMouseEndsTheShowBeyondAFewPixelsUnlessTheProjectSaysOtherwise)
{
    EnsureGuiApplication();
    for (const bool mouseEnds : {true, false}) {
        SCOPED_TRACE(mouseEnds);
        // The frame source returns an empty image, since only input is tested.
        TShowWindow window([] { return QImage(); }, TEndRules{mouseEnds});
        window.resize(200, 100);
        QSignalSpy end(&window, &TShowWindow::EndRequested);
        auto move = [&window](QPoint at) {
            QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &event);
        };
        // The first move sets the rest point; a move of half the tolerance from it does nothing,
        // while tolerance plus 5 pixels ends the show if the rules allow.
        move({50, 50});  // where the mouse rests when the show begins
        move({50 + TShowWindow::kMoveTolerance / 2, 50});
        EXPECT_EQ(end.count(), 0);
        move({50 + TShowWindow::kMoveTolerance + 5, 50});
        EXPECT_EQ(end.count(), mouseEnds ? 1 : 0);
        QMouseEvent click(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &click);
        // A click ends it too, making two signals, and neither does anything when mouse ending is
        // off.
        EXPECT_EQ(end.count(), mouseEnds ? 2 : 0);
    }
}

}  // namespace
