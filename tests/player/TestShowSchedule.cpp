// The show's orders and its schedule on a clock the test drives.

#include "player/TShowRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

using namespace player;

namespace {

// Calls Next n times and keeps every result, including the -1 that an empty order gives.
std::vector<int> Take(TItemOrder& order, int n)
{
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        out.push_back(order.Next());
    return out;
}

TEST(ItemOrder, RepeatWalksTheListRoundAndRound)
{
    TItemOrder order(3, TPlayOrder::Repeat, 7);
    // Repeat hands out list order and wraps after the last item.
    EXPECT_EQ(Take(order, 7), (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
    // The seventh draw gave 0, so the next would be 1; with 1 dropped the walk goes on to 2, and
    // every later round skips 1.
    order.Drop(1);
    EXPECT_EQ(Take(order, 4), (std::vector<int>{2, 0, 2, 0}));
}

TEST(ItemOrder, RandomCoversEveryItemEachRoundAndNeverRepeatsOne)
{
    // Thirty rounds for each count and seed. Each block of count draws must hold count distinct
    // items, and no item may follow itself, not even across the boundary between two rounds.
    for (const int count : {2, 3, 5, 12}) {
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            TItemOrder order(count, TPlayOrder::Random, seed);
            const std::vector<int> shown = Take(order, count * 30);
            for (std::size_t round = 0; round < 30; ++round) {
                const std::set<int> items(shown.begin() + static_cast<std::ptrdiff_t>(round * count),
                                          shown.begin() + static_cast<std::ptrdiff_t>((round + 1) * count));
                EXPECT_EQ(items.size(), static_cast<std::size_t>(count)) << "round " << round;
            }
            for (std::size_t i = 1; i < shown.size(); ++i)
                ASSERT_NE(shown[i], shown[i - 1]) << "count " << count << " seed " << seed << " at " << i;
        }
    }
    // The same seed gives the same show; another seed another one.
    TItemOrder a(12, TPlayOrder::Random, 5), b(12, TPlayOrder::Random, 5), c(12, TPlayOrder::Random, 6);
    const std::vector<int> first = Take(a, 36);
    EXPECT_EQ(first, Take(b, 36));
    EXPECT_NE(first, Take(c, 36));
    TItemOrder listOrder(12, TPlayOrder::Repeat, 5);
    // For this seed the first random round must differ from list order, so Random is not list
    // order by accident.
    EXPECT_NE(std::vector<int>(first.begin(), first.begin() + 12), Take(listOrder, 12));
}

TEST(ItemOrder, DroppedItemsAreLeftOutUntilNoneIsLeft)
{
    TItemOrder order(4, TPlayOrder::Random, 3);
    order.Drop(2);
    order.Drop(2);  // twice counts once
    // Live counts the items not dropped: 4 - 1 = 3, since the second Drop(2) changes nothing.
    EXPECT_EQ(order.Live(), 3);
    for (const int item : Take(order, 30))
        EXPECT_NE(item, 2);
    order.Drop(0);
    order.Drop(1);
    EXPECT_EQ(Take(order, 3), (std::vector<int>{3, 3, 3}));  // the last one left may repeat
    order.Drop(3);
    EXPECT_TRUE(order.Empty());
    // Once every item is dropped, Next gives -1; an order built with no items gives -1 from its
    // first call.
    EXPECT_EQ(order.Next(), -1);
    TItemOrder none(0, TPlayOrder::Repeat, 1);
    EXPECT_EQ(none.Next(), -1);
}

TEST(EffectOrder, RepeatRandomAndNone)
{
    // Effects are walked in the order given, 5, 1, 18, not in sorted order.
    TEffectOrder repeat({5, 1, 18}, TPlayOrder::Repeat, 1);
    std::vector<int> walked;
    for (int i = 0; i < 5; ++i)
        walked.push_back(repeat.Next());
    EXPECT_EQ(walked, (std::vector<int>{5, 1, 18, 5, 1}));

    TEffectOrder random({5, 1, 18}, TPlayOrder::Random, 9);
    std::set<int> seen;
    // last starts at 0, which is not in the list, so the first draw always passes the no-repeat
    // check.
    int last = 0;
    for (int i = 0; i < 200; ++i) {
        const int effect = random.Next();
        EXPECT_NE(effect, last);
        seen.insert(effect);
        last = effect;
    }
    EXPECT_EQ(seen, (std::set<int>{1, 5, 18}));

    // An empty effect list gives 0, and a single effect comes back every time even under Random,
    // which otherwise never repeats one.
    TEffectOrder none({}, TPlayOrder::Random, 9);
    EXPECT_EQ(none.Next(), 0);
    TEffectOrder one({7}, TPlayOrder::Random, 9);
    EXPECT_EQ(one.Next(), 7);
    EXPECT_EQ(one.Next(), 7);
}

// Drives a runner the way a player does: prepares every requested slot at once.
struct TDriver {
    // The effect order is fixed to Repeat and the seed to 42, so transitions follow the effect
    // list in order.
    TShowRunner Runner;
    std::vector<TSlot> Prepared;
    // Decides whether each requested slot can be shown; by default every slot can.
    std::function<bool(const TSlot&)> CanShow = [](const TSlot&) { return true; };

    TDriver(std::vector<TSlotShape> shapes, TShowTiming timing, std::vector<int> effects,
            TPlayOrder order = TPlayOrder::Repeat)
        : Runner(std::move(shapes), timing, order, std::move(effects), TPlayOrder::Repeat, 42)
    {}

    TShowView At(std::int64_t now)
    {
        // Answers every prepare request before advancing. It loops because Prepared can raise new
        // requests, such as the next item after a refused one, and the 100-round guard ends a
        // runner that kept asking.
        for (int guard = 0; guard < 100; ++guard) {
            const std::vector<TSlot> requests = Runner.TakePrepareRequests();
            if (requests.empty())
                break;
            for (const TSlot& slot : requests) {
                Prepared.push_back(slot);
                // Each slot is reported ready at the same now that Advance is then called with.
                Runner.Prepared(slot.Id, CanShow(slot), now);
            }
        }
        return Runner.Advance(now);
    }
};

TEST(ShowRunner, PicturesFollowEachOtherWithTheirTransitions)
{
    // A 15000 ms hold and 32 steps of 40 ms each, with 31 steps drawn as transition frames.
    const TShowTiming timing{15000, 32, 40};
    TDriver d({TSlotShape::Still, TSlotShape::Still}, timing, {5});
    d.Runner.Start(1000);
    const std::int64_t transition = 31 * 40;  // the last of 32 frames is the picture itself

    // Step 1 lasts from 1000 to 1039 and step 2 begins at 1040. At 1000 + 1240 = 2240 the picture
    // shows and is held until 17239; at 17240 the transition to item 1 begins.
    const struct {
        std::int64_t At;
        TShowPhase Phase;
        int Item;
        int Step;
    } timeline[] = {
        {1000, TShowPhase::Transition, 0, 1},
        {1039, TShowPhase::Transition, 0, 1},
        {1040, TShowPhase::Transition, 0, 2},
        {1000 + transition - 1, TShowPhase::Transition, 0, 31},
        {1000 + transition, TShowPhase::Showing, 0, 0},
        {1000 + transition + 15000 - 1, TShowPhase::Showing, 0, 0},
        {1000 + transition + 15000, TShowPhase::Transition, 1, 1},
        {1000 + 2 * transition + 15000, TShowPhase::Showing, 1, 0},
        {1000 + 2 * transition + 30000, TShowPhase::Transition, 0, 1},
    };
    for (const auto& t : timeline) {
        const TShowView view = d.At(t.At);
        EXPECT_EQ(view.Phase, t.Phase) << t.At;
        EXPECT_EQ(view.Slot.Item, t.Item) << t.At;
        EXPECT_EQ(view.Step, t.Step) << t.At;
        // Effect and step count are checked only during transitions, since a shown view has step
        // 0.
        if (view.Phase == TShowPhase::Transition) {
            EXPECT_EQ(view.Slot.Effect, 5);
            EXPECT_EQ(view.Steps, 32);
        }
    }
    // The next slot was asked for as soon as the one before it began, never later.
    ASSERT_GE(d.Prepared.size(), 3u);
    EXPECT_EQ(d.Prepared[1].Item, 1);
    // Each slot gets a seed of its own, so two transitions with the same effect need not look
    // alike.
    EXPECT_NE(d.Prepared[0].Seed, d.Prepared[1].Seed);
}

TEST(ShowRunner, WakesOnlyWhenSomethingChanges)
{
    // Four steps of 100 ms put the still on show at 300. The 10000 ms hold ends at 10300, and the
    // next transition wakes at 10400, 10500 and 10600 before the next hold.
    TDriver d({TSlotShape::Still, TSlotShape::Still}, {10000, 4, 100}, {5});
    d.Runner.Start(0);
    std::vector<std::int64_t> wakes;
    std::int64_t now = 0;
    d.At(now);
    for (int i = 0; i < 12; ++i) {
        // The show only ever waits on the clock here, so NextWake must never be kNever.
        now = d.Runner.NextWake();
        ASSERT_NE(now, kNever);
        wakes.push_back(now);
        d.At(now);
    }
    // Three steps of the first transition, its end, the hold, the next transition...
    EXPECT_EQ(
        wakes,
        (std::vector<std::int64_t>{100, 200, 300, 10300, 10400, 10500, 10600, 20600, 20700, 20800, 20900, 30900}));
}

TEST(ShowRunner, ACutShowsTheNextItemAtOnce)
{
    // With an empty effect list there is no transition, and each change is a cut straight to
    // Showing.
    TDriver d({TSlotShape::Still, TSlotShape::Still}, {2000, 32, 40}, {});
    d.Runner.Start(0);
    EXPECT_EQ(d.At(0).Phase, TShowPhase::Showing);
    EXPECT_EQ(d.At(1999).Slot.Item, 0);
    const TShowView next = d.At(2000);
    EXPECT_EQ(next.Phase, TShowPhase::Showing);
    EXPECT_EQ(next.Slot.Item, 1);
    // The new item's phase starts exactly when the 2000 ms hold ends.
    EXPECT_EQ(next.PhaseStart_ms, 2000);
}

TEST(ShowRunner, ALateItemIsWaitedForAndAFailingOneSkipped)
{
    // Driven by hand rather than through TDriver, so each request can be answered late or refused.
    TShowRunner runner({TSlotShape::Still, TSlotShape::Still, TSlotShape::Still}, {1000, 1, 40}, TPlayOrder::Repeat, {},
                       TPlayOrder::Repeat, 1);
    runner.Start(0);
    // After Start only the first item is asked for.
    std::vector<TSlot> requests = runner.TakePrepareRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(runner.Advance(500).Phase, TShowPhase::Starting);  // nothing ready yet
    EXPECT_EQ(runner.NextWake(), kNever);                        // and no busy waiting
    runner.Prepared(requests[0].Id, true, 700);
    // Readiness at 700 makes 700 the next wake, so the front end is called back at once.
    EXPECT_EQ(runner.NextWake(), 700);
    EXPECT_EQ(runner.Advance(700).Slot.Item, 0);

    // Item 1 cannot be shown: item 2 is asked for instead.
    requests = runner.TakePrepareRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Item, 1);
    // Refusing item 1 makes the runner ask for the item after it straight away.
    runner.Prepared(requests[0].Id, false, 800);
    requests = runner.TakePrepareRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Item, 2);
    // Ready only after the hold: the change waits for it.
    EXPECT_EQ(runner.Advance(1700).Slot.Item, 0);
    runner.Prepared(requests[0].Id, true, 2500);
    const TShowView view = runner.Advance(2500);
    EXPECT_EQ(view.Slot.Item, 2);
    // The phase starts when item 2 became ready, at 2500, not when the hold ended.
    EXPECT_EQ(view.PhaseStart_ms, 2500);
    // Item 1 never comes back.
    requests = runner.TakePrepareRequests();
    ASSERT_EQ(requests.size(), 1u);
    // After item 2 comes item 0, since refused item 1 is left out of the order.
    EXPECT_EQ(requests[0].Item, 0);
}

TEST(ShowRunner, NothingShowableLeavesTheBackground)
{
    TDriver d({TSlotShape::Still, TSlotShape::UntilEnd}, {1000, 8, 40}, {5});
    d.CanShow = [](const TSlot&) { return false; };
    d.Runner.Start(0);
    const TShowView view = d.At(0);
    EXPECT_EQ(view.Phase, TShowPhase::Empty);
    EXPECT_EQ(d.Prepared.size(), 2u);  // each item was tried once
    EXPECT_EQ(d.Runner.NextWake(), kNever);
    // With no slots at all the show goes straight to Empty.
    TShowRunner none({}, {}, TPlayOrder::Repeat, {}, TPlayOrder::Repeat, 1);
    none.Start(0);
    EXPECT_EQ(none.Advance(0).Phase, TShowPhase::Empty);
}

TEST(ShowRunner, LiveItemsStayUntilTheirEndOrTheirPlayTime)
{
    // One slot of each live shape: UntilEnd waits for Ended, Timed lasts its play time, and Held
    // stays for the rest of the show.
    TShowRunner runner({TSlotShape::UntilEnd, TSlotShape::Timed, TSlotShape::Held}, {1000, 1, 40}, TPlayOrder::Repeat,
                       {}, TPlayOrder::Repeat, 1);
    // Answers every pending request as ready, with the given play time; -1 gives none.
    auto prepareAll = [&](std::int64_t now, std::int64_t playTime) {
        for (const TSlot& slot : runner.TakePrepareRequests())
            runner.Prepared(slot.Id, true, now, playTime);
    };
    runner.Start(0);
    prepareAll(0, -1);
    const TShowView movie = runner.Advance(0);
    EXPECT_EQ(movie.Slot.Item, 0);
    prepareAll(0, 2500);                            // the Flash animation plays 2.5 s
    EXPECT_EQ(runner.Advance(60000).Slot.Item, 0);  // a movie stays until it ends
    // While the movie plays, no clock wake is due; only Ended moves it on.
    EXPECT_EQ(runner.NextWake(), kNever);
    runner.Ended(movie.Slot.Id, 61000);
    EXPECT_EQ(runner.NextWake(), 61000);
    EXPECT_EQ(runner.Advance(61000).Slot.Item, 1);
    prepareAll(61000, -1);
    // The timed item went on show at 61000 with a play time of 2500, so it changes at 61000 + 2500
    // = 63500.
    EXPECT_EQ(runner.Advance(63499).Slot.Item, 1);
    EXPECT_EQ(runner.Advance(63500).Slot.Item, 2);
    prepareAll(63500, -1);
    EXPECT_EQ(runner.Advance(600000).Slot.Item, 2);  // held for the rest of the show
    EXPECT_EQ(runner.NextWake(), kNever);
    runner.Ended(runner.Current().Id, 600000);  // even when its content says it ended
    EXPECT_EQ(runner.Advance(700000).Slot.Item, 2);
    EXPECT_EQ(runner.NextWake(), kNever);
    runner.Failed(runner.Current().Id, 700000);  // but not when it cannot be played
    EXPECT_EQ(runner.Advance(700000).Slot.Item, 0);
}

TEST(ShowRunner, AMovieThatFailsToPlayIsLeftOut)
{
    // After the movie fails, only the still remains.
    TShowRunner runner({TSlotShape::UntilEnd, TSlotShape::Still}, {1000, 1, 40}, TPlayOrder::Repeat, {},
                       TPlayOrder::Repeat, 1);
    auto prepareAll = [&](std::int64_t now) {
        for (const TSlot& slot : runner.TakePrepareRequests())
            runner.Prepared(slot.Id, true, now);
    };
    runner.Start(0);
    prepareAll(0);
    const TShowView movie = runner.Advance(0);
    prepareAll(0);
    runner.Failed(movie.Slot.Id, 300);
    EXPECT_EQ(runner.Advance(300).Slot.Item, 1);
    std::int64_t now = 300;
    // Every later wake brings item 1 back, and the failed movie is never asked for again.
    for (int i = 0; i < 5; ++i) {
        prepareAll(now);
        now = runner.NextWake();
        ASSERT_NE(now, kNever);
        EXPECT_EQ(runner.Advance(now).Slot.Item, 1);
    }
}

TEST(MusicRunner, PiecesFollowEachOtherAfterTheInterval)
{
    // Three pieces in list order with 5000 ms between one piece's end and the next start.
    TMusicRunner music(3, TPlayOrder::Repeat, false, 5000, 1);
    music.Start(0);
    EXPECT_EQ(music.TakePlayRequest(), 0);
    // A play request is handed out once; a second take gives -1.
    EXPECT_EQ(music.TakePlayRequest(), -1);
    EXPECT_EQ(music.NextWake(), kNever);  // a piece plays until it ends
    music.Ended(30000);
    EXPECT_EQ(music.Playing(), -1);
    // The piece ended at 30000, so the next is due at 30000 + 5000 = 35000.
    EXPECT_EQ(music.NextWake(), 35000);
    music.Advance(34999);
    EXPECT_EQ(music.TakePlayRequest(), -1);
    music.Advance(35000);
    EXPECT_EQ(music.TakePlayRequest(), 1);
    music.Failed(35100);  // cannot be played: the next one at once, and never again
    EXPECT_EQ(music.TakePlayRequest(), 2);
    std::vector<int> played;
    std::int64_t now = 40000;
    // With piece 1 gone, each end waits out the interval and then alternates between 0 and 2.
    for (int i = 0; i < 4; ++i) {
        music.Ended(now);
        now = music.NextWake();
        music.Advance(now);
        played.push_back(music.TakePlayRequest());
    }
    EXPECT_EQ(played, (std::vector<int>{0, 2, 0, 2}));
}

TEST(MusicRunner, RandomOneRepeatsOnePieceAndRandomOrderCoversAll)
{
    for (std::uint64_t seed = 1; seed < 10; ++seed) {
        // With the third argument true, one piece is chosen and replayed after every end, whatever
        // the seed.
        TMusicRunner one(4, TPlayOrder::Repeat, true, 1000, seed);
        one.Start(0);
        const int chosen = one.TakePlayRequest();
        ASSERT_GE(chosen, 0);
        std::int64_t now = 0;
        for (int i = 0; i < 5; ++i) {
            one.Ended(now += 100);
            one.Advance(now += 1000);
            EXPECT_EQ(one.TakePlayRequest(), chosen);
        }
    }
    // Across 39 seeds every one of the four pieces is chosen at least once.
    std::set<int> chosen;
    for (std::uint64_t seed = 1; seed < 40; ++seed) {
        TMusicRunner one(4, TPlayOrder::Repeat, true, 1000, seed);
        one.Start(0);
        chosen.insert(one.TakePlayRequest());
    }
    EXPECT_EQ(chosen.size(), 4u);

    // With an interval of 0, the next piece is requested at the same moment the last one ends.
    TMusicRunner random(4, TPlayOrder::Random, false, 0, 3);
    random.Start(0);
    std::vector<int> played{random.TakePlayRequest()};
    for (int i = 1; i < 8; ++i) {
        random.Ended(i);
        random.Advance(i);
        played.push_back(random.TakePlayRequest());
    }
    // The first four pieces cover all four, and no piece follows itself.
    EXPECT_EQ(std::set<int>(played.begin(), played.begin() + 4).size(), 4u);
    for (std::size_t i = 1; i < played.size(); ++i)
        EXPECT_NE(played[i], played[i - 1]);
    // With no pieces there is nothing to request and no wake is ever due.
    TMusicRunner none(0, TPlayOrder::Repeat, false, 0, 1);
    none.Start(0);
    EXPECT_EQ(none.TakePlayRequest(), -1);
    EXPECT_EQ(none.NextWake(), kNever);
}

}  // namespace
