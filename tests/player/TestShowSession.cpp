// One show driven the way the front ends drive it: slots prepared at once, the clock set
// to each wake-up, and what every update asks of the front end recorded.

#include "player/TShowSession.h"

#include <gtest/gtest.h>

using namespace player;

namespace {

constexpr std::uint32_t kBackground = 0xFF102030u;

TPlayerItem Item(std::uint8_t kind, const char* caption, std::int32_t length = 0)
{
    TPlayerItem item;
    item.Kind = kind;
    item.Caption = caption;
    item.Width = 2;
    item.Height = 2;
    item.Length = length;
    return item;
}

struct TShowTrace {
    std::vector<int> LiveStarts;  // the items whose live content started
    int LiveStops = 0;
    std::vector<int> Music;
    std::vector<int> LeftOut;
    std::vector<int> ShownItems;  // the items on show alone, in order
};

// Runs the show until until_ms; items in refuse are left out when prepared, the movie's
// content ends movieLength_ms after it starts.
TShowTrace RunShow(const TPlayerProject& project, std::int64_t until_ms, std::int64_t movieLength_ms,
                   const std::vector<int>& refuse = {})
{
    TShowTrace trace;
    TShowSession session(project, OptionsOf(project, TViewerSettings{}), 1);
    session.Start({TImage(4, 4, kBackground)}, 0);
    std::int64_t now = 0;
    const auto prepare = [&](const TSlot& slot) {
        TPreparedSlot prepared;
        prepared.Slot = slot;
        prepared.Ok = std::find(refuse.begin(), refuse.end(), slot.Item) == refuse.end();
        if (prepared.Ok) {
            // Each item's still frame is a colour of its own.
            prepared.Stills.push_back(TImage(4, 4, 0xFF000000u | static_cast<std::uint32_t>(slot.Item + 1)));
            if (project.MediaList[static_cast<std::size_t>(slot.Item)].Kind == KindMovie)
                prepared.LiveRects.push_back({1, 1, 2, 2});
        }
        if (!session.TakePrepared(std::move(prepared), now))
            trace.LeftOut.push_back(slot.Item);
    };
    std::int64_t liveEnds = kNever;
    while (now <= until_ms) {
        if (now >= liveEnds && session.LiveSlot() >= 0) {
            session.Runner().Ended(session.LiveSlot(), now);
            liveEnds = kNever;
        }
        const TShowSession::TUpdate update = session.Update(now, prepare);
        if (update.StopLive)
            ++trace.LiveStops;
        if (update.StartLive) {
            trace.LiveStarts.push_back(update.View.Slot.Item);
            EXPECT_EQ(session.LiveSlot(), update.View.Slot.Id);
            EXPECT_NE(session.LiveRects(update.View.Slot.Id), nullptr);
            liveEnds = now + movieLength_ms;
        }
        if (update.MusicPiece >= 0)
            trace.Music.push_back(update.MusicPiece);
        if (update.View.Phase == TShowPhase::Showing) {
            // The frame on show is the item's own still.
            EXPECT_EQ(session.Screen(0).Output().At(0, 0), 0xFF000000u | std::uint32_t(update.View.Slot.Item + 1));
            if (trace.ShownItems.empty() || trace.ShownItems.back() != update.View.Slot.Item)
                trace.ShownItems.push_back(update.View.Slot.Item);
        }
        now = std::min({session.NextWake(), liveEnds, until_ms + 1});
    }
    return trace;
}

TPlayerProject PictureAndMovie()
{
    TPlayerProject project;
    project.ImageInterval = 1;
    project.EffectCount = 0;  // plain cuts
    project.MediaList = {Item(KindImage, "picture"), Item(KindMovie, "movie", 2)};
    project.MusicList = {Item(KindAudio, "song")};
    return project;
}

}  // namespace

TEST(ShowSession, LiveContentStartsWhenItsSlotStandsAloneAndStopsWhenItEnds)
{
    const TShowTrace trace = RunShow(PictureAndMovie(), 9000, 1500);
    // picture, movie, picture, movie, ...: the movie's content started each time it stood
    // alone and stopped when it ended and the picture came back.
    ASSERT_GE(trace.ShownItems.size(), 4u);
    EXPECT_EQ(std::vector<int>(trace.ShownItems.begin(), trace.ShownItems.begin() + 4), (std::vector<int>{0, 1, 0, 1}));
    EXPECT_GE(trace.LiveStarts.size(), 2u);
    for (const int item : trace.LiveStarts)
        EXPECT_EQ(item, 1);
    // Every start but perhaps the last (still on when the run stops) was stopped again.
    const int starts = static_cast<int>(trace.LiveStarts.size());
    EXPECT_TRUE(trace.LiveStops == starts || trace.LiveStops == starts - 1) << trace.LiveStops << " of " << starts;
    // The music's one piece starts with the show.
    ASSERT_FALSE(trace.Music.empty());
    EXPECT_EQ(trace.Music.front(), 0);
    EXPECT_TRUE(trace.LeftOut.empty());
}

TEST(ShowSession, AnItemThatCannotBePreparedIsLeftOutAndTheShowGoesOn)
{
    const TShowTrace trace = RunShow(PictureAndMovie(), 6000, 1500, {1});
    EXPECT_EQ(trace.LeftOut, std::vector<int>{1});
    EXPECT_EQ(trace.ShownItems, std::vector<int>{0});
    EXPECT_TRUE(trace.LiveStarts.empty());
}
