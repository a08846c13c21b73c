// The frame composer on plain frames: scaling, the three backgrounds, where pictures,
// movies and captions go, and the still frame of an item.

#include "player/Composer.h"

#include <gtest/gtest.h>

#include <set>

using namespace player;

namespace {

// Opaque pixel in the 0xAARRGGBB layout the composer's images use, with alpha 0xFF.
std::uint32_t Rgb(int r, int g, int b)
{
    return 0xFF000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

// The pixel as (r, g, b) for readable failures.
std::tuple<int, int, int> Channels(std::uint32_t p)
{
    // Splits a pixel so that gtest prints the channels as numbers rather than one hex word.
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

// True only for a non-empty rectangle lying wholly within a w x h frame; a rectangle that ends
// exactly on the edge counts as inside.
bool Inside(const TPictureRect& r, int w, int h)
{
    return r.X >= 0 && r.Y >= 0 && r.X + r.Width <= w && r.Y + r.Height <= h && r.Width > 0 && r.Height > 0;
}

TEST(Frame, ScalingKeepsFlatColoursAndAveragesDetail)
{
    // A flat colour must come out unchanged at any scale, and only the target rectangle may be
    // written. The four rectangles enlarge, shrink, keep the size and shrink to one pixel, over a
    // frame filled with another colour.
    TImage flat(37, 23, Rgb(10, 200, 90));
    for (const TPictureRect r : {TPictureRect{0, 0, 100, 80}, TPictureRect{3, 4, 11, 7}, TPictureRect{0, 0, 37, 23},
                                 TPictureRect{5, 5, 1, 1}}) {
        TImage out(120, 90, Rgb(1, 2, 3));
        ScaleInto(flat.View(), out.Edit(), r);
        for (int y = 0; y < out.Height; ++y) {
            for (int x = 0; x < out.Width; ++x) {
                const bool in = x >= r.X && x < r.X + r.Width && y >= r.Y && y < r.Y + r.Height;
                ASSERT_EQ(out.At(x, y), in ? Rgb(10, 200, 90) : Rgb(1, 2, 3)) << x << "," << y;
            }
        }
    }
    // A fine checkerboard halved is grey; quartered too.
    TImage checker(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            checker.Pixels[static_cast<std::size_t>(y * 64 + x)] = ((x + y) & 1) ? Rgb(255, 255, 255) : Rgb(0, 0, 0);
    // 32 and 16 halve and quarter the 64-pixel board evenly, so every output pixel averages equal
    // counts of black and white and lands on 128 give or take 1. 21 is not a divisor, so the mix
    // varies and a band of 40 is allowed, while equal channels are still required.
    for (const int size : {32, 16, 21}) {
        TImage out(size, size);
        ScaleInto(checker.View(), out.Edit(), {0, 0, size, size});
        for (const std::uint32_t p : out.Pixels) {
            const auto [r, g, b] = Channels(p);
            EXPECT_NEAR(r, 128, size == 21 ? 40 : 1);
            EXPECT_EQ(r, g);
            EXPECT_EQ(g, b);
        }
    }
    // Enlarging two pixels gives a ramp between them.
    TImage two(2, 1);
    two.Pixels = {Rgb(0, 0, 0), Rgb(200, 200, 200)};
    // The endpoints must be exact copies of the two source pixels, and the red channel must never
    // fall between them.
    TImage ramp(20, 1);
    ScaleInto(two.View(), ramp.Edit(), {0, 0, 20, 1});
    EXPECT_EQ(ramp.At(0, 0), Rgb(0, 0, 0));
    EXPECT_EQ(ramp.At(19, 0), Rgb(200, 200, 200));
    for (int x = 1; x < 20; ++x)
        EXPECT_GE(std::get<0>(Channels(ramp.At(x, 0))), std::get<0>(Channels(ramp.At(x - 1, 0))));
}

TEST(Frame, ScalingIntoARectangleHalfOutsideDrawsOnlyTheVisiblePart)
{
    TImage quad(20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            quad.Pixels[static_cast<std::size_t>(y * 20 + x)] = x < 10 ? Rgb(255, 0, 0) : Rgb(0, 0, 255);
    TImage whole(40, 40), cut(40, 40);
    ScaleInto(quad.View(), whole.Edit(), {0, 0, 40, 40});
    // With the rectangle shifted 20 left and 10 down, cut pixel (x, y) must equal whole pixel (x +
    // 20, y - 10); rows above y = 10 keep the opaque black a new TImage starts with.
    ScaleInto(quad.View(), cut.Edit(), {-20, 10, 40, 40});  // left half off the frame
    for (int y = 10; y < 40; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(cut.At(x, y), whole.At(x + 20, y - 10)) << x << "," << y;
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(cut.At(x, 5), Rgb(0, 0, 0));
    // One rectangle lies wholly beyond the right and bottom edges and the other ends exactly at x
    // = 0, so neither may write any pixel.
    TImage untouched(10, 10, Rgb(1, 1, 1));
    ScaleInto(quad.View(), untouched.Edit(), {50, 50, 10, 10});
    ScaleInto(quad.View(), untouched.Edit(), {-30, 0, 30, 10});
    for (const std::uint32_t p : untouched.Pixels)
        EXPECT_EQ(p, Rgb(1, 1, 1));
}

// Project colours are 0x00BBGGRR and come out as opaque 0xAARRGGBB pixels; values with the top bit
// set are looked up as system colours.
TEST(Colors, ProjectColoursAndSystemColours)
{
    EXPECT_EQ(PixelOfColor(0x0000FF), Rgb(255, 0, 0));  // red in the lowest byte
    EXPECT_EQ(PixelOfColor(0x123456), Rgb(0x56, 0x34, 0x12));
    EXPECT_EQ(PixelOfColor(static_cast<std::int32_t>(0x80000008)), Rgb(0, 0, 0));        // window text
    EXPECT_EQ(PixelOfColor(static_cast<std::int32_t>(0x80000005)), Rgb(255, 255, 255));  // window
    EXPECT_EQ(PixelOfColor(static_cast<std::int32_t>(0x80000018)), Rgb(0xFF, 0xFF, 0xE1));
    EXPECT_EQ(PixelOfColor(static_cast<std::int32_t>(0x80000099)), Rgb(0, 0, 0));  // unknown: black
}

TEST(Background, GradientBandsAsTheEditorDrawsThem)
{
    const auto column = [](const TImage& img, int x) { return Channels(img.At(x, 0)); };
    // Direction 0 runs left to right. The first column is already one step past the begin colour:
    // (2, 1, 0) for a rise to (200, 100, 50) over 100 columns. Column 49 is exactly half, and
    // column 99 is the end colour.
    TImage a(100, 3);
    PaintGradient(a.Edit(), Rgb(0, 0, 0), Rgb(200, 100, 50), 0);
    EXPECT_EQ(column(a, 0), std::make_tuple(2, 1, 0));
    EXPECT_EQ(column(a, 49), std::make_tuple(100, 50, 25));
    EXPECT_EQ(column(a, 99), std::make_tuple(200, 100, 50));
    // Falling from (200, 100, 50) to black, column 0 is (198, 99, 50); the blue step is too small
    // to show in the first column.
    TImage down(100, 3);
    PaintGradient(down.Edit(), Rgb(200, 100, 50), Rgb(0, 0, 0), 0);
    EXPECT_EQ(column(down, 0), std::make_tuple(198, 99, 50));
    EXPECT_EQ(column(down, 99), std::make_tuple(0, 0, 0));
    // Right to left mirrors left to right; the vertical ones run along the rows.
    TImage mirrored(100, 3);
    PaintGradient(mirrored.Edit(), Rgb(0, 0, 0), Rgb(200, 100, 50), 1);
    for (int x = 0; x < 100; ++x)
        EXPECT_EQ(mirrored.At(x, 1), a.At(99 - x, 1));
    TImage rows(3, 100), up(3, 100);
    PaintGradient(rows.Edit(), Rgb(0, 0, 0), Rgb(200, 100, 50), 2);
    PaintGradient(up.Edit(), Rgb(0, 0, 0), Rgb(200, 100, 50), 3);
    for (int y = 0; y < 100; ++y) {
        EXPECT_EQ(rows.At(2, y), a.At(y, 0));
        EXPECT_EQ(up.At(0, y), a.At(99 - y, 0));
    }
    // Wide areas: 255 bands of 3 or 4 pixels, the last one reaching the right edge.
    TImage wide(1000, 1);
    PaintGradient(wide.Edit(), Rgb(255, 255, 255), Rgb(0, 0, 0), 0);
    // Holds the run lengths of equal neighbouring pixels along the row, starting with the run that
    // contains pixel 0.
    std::vector<int> widths{1};
    for (int x = 1; x < 1000; ++x) {
        if (wide.At(x, 0) == wide.At(x - 1, 0))
            ++widths.back();
        else
            widths.push_back(1);
    }
    EXPECT_EQ(widths.size(), 255u);
    for (const int w : widths)
        EXPECT_TRUE(w == 3 || w == 4) << w;
    EXPECT_EQ(wide.At(999, 0), Rgb(0, 0, 0));
}

TEST(Background, TheThreeKinds)
{
    // The same frame is painted several times; each set comparison proves that a paint covers
    // every pixel and leaves nothing of the one before.
    TBackgroundSpec solid;
    solid.Kind = 0;
    solid.Solid = Rgb(9, 8, 7);
    TImage frame(153, 113, Rgb(1, 1, 1));
    PaintBackground(frame.Edit(), solid, nullptr);
    EXPECT_EQ(std::set<std::uint32_t>(frame.Pixels.begin(), frame.Pixels.end()), std::set<std::uint32_t>{Rgb(9, 8, 7)});

    TBackgroundSpec gradient;
    gradient.Kind = 1;
    gradient.Begin = Rgb(255, 0, 0);
    gradient.End = Rgb(0, 0, 255);
    // Direction 2 keeps each row one colour, near the begin red at the top and reaching the end
    // blue at the bottom.
    gradient.Direction = 2;
    PaintBackground(frame.Edit(), gradient, nullptr);
    EXPECT_EQ(frame.At(70, 0), frame.At(0, 0));
    EXPECT_GT(std::get<0>(Channels(frame.At(0, 0))), 250);
    EXPECT_GT(std::get<2>(Channels(frame.At(0, 112))), 250);

    // A 40 x 30 picture centred on 153 x 113 is drawn 150 x 113 at (1, 0), black beside it.
    TBackgroundSpec picture;
    picture.Kind = 2;
    picture.FillType = 1;
    const TImage green(40, 30, Rgb(0, 255, 0));
    PaintBackground(frame.Edit(), picture, &green);
    for (int x = 0; x < 153; ++x) {
        const bool in = x >= 1 && x < 151;
        EXPECT_EQ(frame.At(x, 50), in ? Rgb(0, 255, 0) : Rgb(0, 0, 0)) << x;
    }
    // FillType 0 fills the whole frame with the picture, so a flat picture leaves one colour
    // everywhere.
    picture.FillType = 0;
    PaintBackground(frame.Edit(), picture, &green);
    EXPECT_EQ(std::set<std::uint32_t>(frame.Pixels.begin(), frame.Pixels.end()),
              std::set<std::uint32_t>{Rgb(0, 255, 0)});
    // FillType 2 repeats the picture at its own size from the left edge, so a red-blue pair of
    // pixels gives alternating columns.
    picture.FillType = 2;
    TImage two(2, 1);
    two.Pixels = {Rgb(255, 0, 0), Rgb(0, 0, 255)};
    PaintBackground(frame.Edit(), picture, &two);
    for (int x = 0; x < 153; ++x)
        EXPECT_EQ(frame.At(x, 77), x % 2 ? Rgb(0, 0, 255) : Rgb(255, 0, 0));
    // A picture that could not be read leaves black.
    PaintBackground(frame.Edit(), picture, nullptr);
    EXPECT_EQ(std::set<std::uint32_t>(frame.Pixels.begin(), frame.Pixels.end()), std::set<std::uint32_t>{Rgb(0, 0, 0)});
}

TEST(Background, RandomSolidColourIsOnePerShow)
{
    // Without the random flag the stored 0x0000FF is used whatever the seed. With the flag, the
    // colour depends only on the seed: the same seed gives the same colour, and 20 seeds must give
    // more than 15 distinct colours.
    TPlayerProject project;
    project.BackgroundKind = 0;
    project.BackgroundSolidColor = 0x0000FF;
    EXPECT_EQ(BackgroundOf(project, 1).Solid, Rgb(255, 0, 0));
    project.BackgroundRandomColor = true;
    std::set<std::uint32_t> colours;
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        EXPECT_EQ(BackgroundOf(project, seed).Solid, BackgroundOf(project, seed).Solid);
        colours.insert(BackgroundOf(project, seed).Solid);
    }
    EXPECT_GT(colours.size(), 15u);
}

TEST(Placement, PicturesStayInsideTheScreen)
{
    const struct {
        const char* Name;
        int W, H;
        TImagePlacement Placement;
        TPictureRect Expected;
    } cases[] = {
        {"small, centred", 400, 300, {}, {760, 390, 400, 300}},
        {"small, enlarged", 400, 300, {true, false, false}, {240, 0, 1440, 1080}},
        {"wide, shrunk", 4000, 1000, {}, {0, 300, 1920, 480}},
        {"tall, shrunk", 1000, 3000, {}, {780, 0, 360, 1080}},
        {"exact", 1920, 1080, {}, {0, 0, 1920, 1080}},
    };
    // With the default placement a small picture keeps its size, centred at (1920 - 400) / 2 = 760
    // and (1080 - 300) / 2 = 390. The first flag enlarges it 3.6 times to 1440 x 1080 at x 240.
    // Larger pictures shrink with their aspect kept: 4000 x 1000 becomes 1920 x 480, with (1080 -
    // 480) / 2 = 300 above it.
    for (const auto& c : cases) {
        const TPicturePlan plan = PlanPicture(c.W, c.H, 1920, 1080, c.Placement, 1);
        ASSERT_EQ(plan.Rects.size(), 1u) << c.Name;
        EXPECT_EQ(plan.Rects[0], c.Expected) << c.Name;
    }
    // Tiles cover the screen from its corner without gaps.
    const TPicturePlan tiles = PlanPicture(500, 400, 1920, 1080, {false, true, false}, 1);
    EXPECT_EQ(tiles.Rects.size(), 4u * 3u);
    std::vector<bool> covered(1920 * 1080, false);
    for (const TPictureRect& r : tiles.Rects)
        for (int y = r.Y; y < std::min(r.Y + r.Height, 1080); ++y)
            for (int x = r.X; x < std::min(r.X + r.Width, 1920); ++x)
                covered[static_cast<std::size_t>(y * 1920 + x)] = true;
    EXPECT_EQ(std::count(covered.begin(), covered.end(), false), 0);
    // Random positions: always whole on the screen, the same for a seed, spread out.
    std::set<std::pair<int, int>> places;
    // The third flag places the picture at random. Even 1920-wide and 5000 x 5000 pictures must
    // land wholly on screen, and 200 seeds must give more than 190 distinct positions for 400 x
    // 300.
    for (std::uint32_t seed = 0; seed < 200; ++seed) {
        for (const auto& [w, h] : {std::pair{400, 300}, std::pair{1920, 200}, std::pair{5000, 5000}}) {
            const TPicturePlan plan = PlanPicture(w, h, 1920, 1080, {false, false, true}, seed);
            ASSERT_EQ(plan.Rects.size(), 1u);
            EXPECT_TRUE(Inside(plan.Rects[0], 1920, 1080)) << w << "x" << h << " seed " << seed;
            EXPECT_EQ(plan.Rects[0], PlanPicture(w, h, 1920, 1080, {false, false, true}, seed).Rects[0]);
            if (w == 400)
                places.insert({plan.Rects[0].X, plan.Rects[0].Y});
        }
    }
    EXPECT_GT(places.size(), 190u);
}

TEST(Placement, MoviesInTheSevenDisplaySizes)
{
    const struct {
        std::uint8_t Size;
        TPictureRect Expected;
    } cases[] = {
        {0, {800, 420, 320, 240}}, {1, {640, 300, 640, 480}},  {2, {880, 480, 160, 120}}, {3, {780, 405, 360, 270}},
        {4, {600, 270, 720, 540}}, {5, {420, 135, 1080, 810}}, {6, {240, 0, 1440, 1080}}, {9, {800, 420, 320, 240}},
    };
    // PlanMedia takes the movie size, the screen size, a display-size code, a random-position flag
    // and a seed. Code 0 keeps 320 x 240 centred, 1 doubles, 2 halves and 6 fits the screen height
    // at 1440 x 1080. Code 9, outside the seven, gives code 0's result.
    for (const auto& c : cases)
        EXPECT_EQ(PlanMedia(320, 240, 1920, 1080, c.Size, false, 0), c.Expected) << int(c.Size);
    // Double a large movie: never beyond the screen.
    EXPECT_EQ(PlanMedia(1280, 720, 1920, 1080, 1, false, 0), (TPictureRect{0, 0, 1920, 1080}));
    // Code 4 (720 x 540) with the random flag must stay whole on screen for every seed.
    for (std::uint32_t seed = 0; seed < 50; ++seed)
        EXPECT_TRUE(Inside(PlanMedia(320, 240, 1920, 1080, 4, true, seed), 1920, 1080));
}

TEST(Captions, EveryLocationHasItsPlace)
{
    const TTextSize text{200, 30};
    // Locations 1 to 3 sit m from the top and 4 to 6 sit m from the bottom, left, centred and
    // right in turn; the centred x is (1920 - 200) / 2 = 860. Locations 0 and 7 give an empty
    // rectangle.
    const int m = CaptionMargin(1920, 1080);
    EXPECT_GT(m, 0);
    const struct {
        std::uint8_t Location;
        TPictureRect Expected;
    } cases[] = {
        {0, {0, 0, 0, 0}},
        {1, {m, m, 200, 30}},
        {2, {860, m, 200, 30}},
        {3, {1920 - m - 200, m, 200, 30}},
        {4, {m, 1080 - m - 30, 200, 30}},
        {5, {860, 1080 - m - 30, 200, 30}},
        {6, {1920 - m - 200, 1080 - m - 30, 200, 30}},
        {7, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaptionRect(c.Location, text, 1920, 1080), c.Expected) << int(c.Location);
    // A text wider than the screen is kept on it.
    for (std::uint8_t location = 1; location <= 6; ++location)
        EXPECT_TRUE(Inside(CaptionRect(location, {3000, 40}, 1920, 1080), 1920, 1080)) << int(location);
}

// Caption painter for the test. Every character measures 10 pixels wide and every text 20 high,
// and Draw fills its box with one colour and records the text, so the test can find the caption by
// colour and count the calls.
class TBoxPainter : public TCaptionPainter {
public:
    TTextSize Measure(const std::string& text, int) override { return {static_cast<int>(text.size()) * 10, 20}; }
    void Draw(TFrameView frame, TPictureRect box, const std::string& text, int) override
    {
        Drawn.push_back(text);
        FillRect(frame, box, 0xFFFFFF00u);
    }
    std::vector<std::string> Drawn;
};

TEST(Composer, AStillFrameIsBackgroundPictureAndCaption)
{
    // A 50 x 40 picture on 200 x 100 with the default placement is drawn at its own size at (75,
    // 30). "Sea" measures 30 x 20 with TBoxPainter and goes to location 6.
    TImage background(200, 100, Rgb(0, 0, 64));
    const TImage picture(50, 40, Rgb(200, 0, 0));
    const TPicturePlan plan = PlanPicture(50, 40, 200, 100, {}, 0);
    TBoxPainter painter;
    const TImage still = ComposeStill(background, &picture, plan, 6, "Sea", &painter);
    const TPictureRect caption = CaptionRect(6, {30, 20}, 200, 100);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            const bool inPicture = x >= 75 && x < 125 && y >= 30 && y < 70;
            const bool inCaption =
                x >= caption.X && x < caption.X + caption.Width && y >= caption.Y && y < caption.Y + caption.Height;
            // The caption is checked first because it is painted over the picture wherever the two
            // overlap.
            const std::uint32_t expected = inCaption ? 0xFFFFFF00u : inPicture ? Rgb(200, 0, 0) : Rgb(0, 0, 64);
            ASSERT_EQ(still.At(x, y), expected) << x << "," << y;
        }
    }
    EXPECT_EQ(painter.Drawn, std::vector<std::string>{"Sea"});
    // No caption location, no caption; no picture (live content), the background alone.
    const TImage plain = ComposeStill(background, nullptr, plan, 0, "Sea", &painter);
    EXPECT_EQ(plain.Pixels, background.Pixels);
    EXPECT_EQ(painter.Drawn.size(), 1u);
}

// Wherever the picture goes (inside, across an edge, over the whole frame, off it, in
// tiles), the still is the background with the picture scaled into its place: every pixel
// agrees with drawing the picture over a full copy of the background.
TEST(Composer, AStillFrameKeepsEveryBackgroundPixelThePictureLeavesUncovered)
{
    // The background differs at nearly every pixel, so a picture pixel written in the wrong place,
    // or a background pixel lost, shows up.
    constexpr int W = 64, H = 48;
    TImage background(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            background.Pixels[std::size_t(y) * W + std::size_t(x)] = Rgb(x * 4, y * 5, (x + y) % 256);
    TImage picture(10, 8);
    for (std::size_t i = 0; i < picture.Pixels.size(); ++i)
        picture.Pixels[i] = Rgb(255, int(i % 200), 7);
    struct TCase {
        const char* Name;
        TPicturePlan Plan;
    };
    // Each plan gives the drawn width and height, then the rectangles; the cases put the picture
    // inside, across each edge, over and off the frame, in one column and in tiles.
    const TCase cases[] = {
        {"inside", {20, 16, {{5, 7, 20, 16}}}},
        {"same size", {10, 8, {{30, 2, 10, 8}}}},
        {"across the left and top edges", {30, 20, {{-9, -4, 30, 20}}}},
        {"across the right and bottom edges", {30, 20, {{50, 40, 30, 20}}}},
        {"larger than the frame", {90, 70, {{-13, -11, 90, 70}}}},
        {"whole frame", {W, H, {{0, 0, W, H}}}},
        {"off the frame", {10, 8, {{W + 3, 5, 10, 8}}}},
        {"one column", {1, H, {{W - 1, 0, 1, H}}}},
        {"tiles", {12, 9, {{0, 0, 12, 9}, {12, 0, 12, 9}, {60, 45, 12, 9}}}},
    };
    for (const TCase& c : cases) {
        TImage expected = background;
        // A single rectangle is scaled straight onto the copy. For tiles the picture is scaled
        // once to the plan's size and that tile is copied to each place, and ComposeStill must
        // match this.
        if (c.Plan.Rects.size() == 1) {
            ScaleInto(picture.View(), expected.Edit(), c.Plan.Rects.front());
        } else {
            TImage tile(c.Plan.Width, c.Plan.Height);
            ScaleInto(picture.View(), tile.Edit(), {0, 0, c.Plan.Width, c.Plan.Height});
            for (const TPictureRect& r : c.Plan.Rects)
                CopyInto(tile.View(), expected.Edit(), r.X, r.Y);
        }
        // Location 0 with an empty text and no painter leaves captions out, so only background and
        // picture are compared.
        const TImage still = ComposeStill(background, &picture, c.Plan, 0, std::string(), nullptr);
        ASSERT_EQ(still.Width, W) << c.Name;
        ASSERT_EQ(still.Height, H) << c.Name;
        EXPECT_EQ(still.Pixels, expected.Pixels) << c.Name;
    }
}

}  // namespace
