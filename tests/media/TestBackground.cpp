/*
 * Tests TBackground, which paints a gradient, a solid colour or a picture into a QImage the caller
 * owns. Every canvas starts filled with the odd colour (1,2,3), so any pixel the renderer leaves
 * alone stands out when read back. TRecordingBackground overrides two virtual operations to count
 * redraws and log each gradient band, letting cases see how the width is split. The setters redraw
 * at once when their value changes, so several cases read pixels without calling Draw.
 */
#include "media/TBackground.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// 0x00BBGGRR from three channels.
constexpr quint32 Bgr(int r, int g, int b)
{
    // Red sits in the lowest byte, e.g. Bgr(200, 100, 50) is 0x003264C8.
    return static_cast<quint32>(r | (g << 8) | (b << 16));
}

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "tavolin_media_tests";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);  // lives for the whole test program
}

// The default fill (1,2,3) is a colour no case expects the renderer to produce, so an unpainted
// pixel is caught.
QImage Canvas(int w, int h, QRgb fill = qRgb(1, 2, 3))
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

::testing::AssertionResult HasColor(const QImage& image, int x, int y, int r, int g, int b)
{
    // Compares only the three channels, so alpha and the RGB32 padding byte never affect the
    // result.
    const QRgb p = image.pixel(x, y);
    if (qRed(p) == r && qGreen(p) == g && qBlue(p) == b)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << x << "," << y << ") is (" << qRed(p) << "," << qGreen(p) << ","
                                         << qBlue(p) << "), expected (" << r << "," << g << "," << b << ")";
}

// Records what the renderer does through its virtual operations.
class TRecordingBackground : public TBackground {
public:
    using TBackground::TBackground;
    // Counts every Redraw, including those the setters trigger.
    int Redraws = 0;
    // Each band as its half-open column range from..to, in the order the renderer fills them.
    std::vector<std::pair<int, int>> Bands;
    void Redraw() override
    {
        ++Redraws;
        TBackground::Redraw();
    }
    void FillBandLeftToRight(int from, int to) override
    {
        Bands.emplace_back(from, to);
        TBackground::FillBandLeftToRight(from, to);
    }
};

class Background : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        ASSERT_TRUE(m_dir.isValid());
    }
    QString Path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    QTemporaryDir m_dir;
};

TEST_F(Background, FreshInstanceHasTheDefaultsAndDrawsWhiteToBlack)
{
    QImage canvas = Canvas(255, 4);
    // Construction only stores the canvas and size; the pixel check below shows nothing is painted
    // until Draw.
    TBackground background(&canvas, 255, 4);
    EXPECT_EQ(background.Mode(), 1);
    EXPECT_EQ(background.BeginColor(), 0xFFFFFFu);
    EXPECT_EQ(background.EndColor(), 0u);
    EXPECT_EQ(background.Direction(), 0);
    EXPECT_EQ(background.SolidColor(), 0u);
    EXPECT_TRUE(background.ImageFile().isEmpty());
    EXPECT_EQ(background.FillType(), 0);
    EXPECT_TRUE(HasColor(canvas, 0, 0, 1, 2, 3)) << "creating draws nothing";
    ASSERT_TRUE(background.Draw());
    // On a 255-wide canvas band i covers column i-1 alone, so column 0 already shows step 1 (254),
    // not the begin colour.
    EXPECT_TRUE(HasColor(canvas, 0, 0, 254, 254, 254));
    EXPECT_TRUE(HasColor(canvas, 127, 3, 127, 127, 127));  // band 128: 255 - 128
    EXPECT_TRUE(HasColor(canvas, 254, 0, 0, 0, 0));
}

// Column 0 of a 100-wide canvas falls in band 3, the first whose end int(100/255*3) = 1 exceeds 0.
// There 200/255*3 ≈ 2.35 gives red 2. For a falling channel the value is 200 - 2 = 198 rather than
// 197.65 truncated to 197, so the product is truncated toward zero before it is added to the begin
// value.
TEST_F(Background, GradientValuesTruncateQuotientThenProduct)
{
    struct Case {
        quint32 Begin, End;
        int Column;
        int R, G, B;
    };
    const Case cases[] = {
        {Bgr(0, 0, 0), Bgr(200, 100, 50), 0, 2, 1, 0},       {Bgr(0, 0, 0), Bgr(200, 100, 50), 49, 100, 50, 25},
        {Bgr(0, 0, 0), Bgr(200, 100, 50), 99, 200, 100, 50}, {Bgr(200, 100, 50), Bgr(0, 0, 0), 0, 198, 99, 50},
        {Bgr(200, 100, 50), Bgr(0, 0, 0), 99, 0, 0, 0},
    };
    for (const Case& c : cases) {
        QImage canvas = Canvas(100, 3);
        TBackground background(&canvas, 100, 3);
        background.SetBeginColor(c.Begin);
        background.SetEndColor(c.End);
        ASSERT_TRUE(background.Draw());
        for (int y = 0; y < 3; ++y)
            EXPECT_TRUE(HasColor(canvas, c.Column, y, c.R, c.G, c.B));
    }
}

TEST_F(Background, WideGradientHas255BandsOfThreeOrFourPixels)
{
    QImage canvas = Canvas(1000, 2);
    TRecordingBackground background(&canvas, 1000, 2);
    ASSERT_TRUE(background.Draw());
    // Band 0 plus 255 steps; each band ends at int(1000/255*i), i.e. about 3.92 columns per step.
    ASSERT_EQ(background.Bands.size(), 256u);
    // Band 0 is empty, so the begin colour itself is never painted.
    EXPECT_EQ(background.Bands.front(), std::make_pair(0, 0));
    for (std::size_t i = 1; i < background.Bands.size(); ++i) {
        const auto [from, to] = background.Bands[i];
        EXPECT_EQ(from, background.Bands[i - 1].second);
        // Each band starts where the previous one ended, so there are no gaps or overlaps. For
        // example band 1 is 0..3 and band 2 is 3..7.
        EXPECT_EQ(to, static_cast<int>(1000.0 / 255 * static_cast<double>(i)));
        EXPECT_TRUE(to - from == 3 || to - from == 4) << i << ": " << from << ".." << to;
    }
    // The last band ends exactly at the width, so the rightmost column gets the end colour.
    EXPECT_EQ(background.Bands.back().second, 1000);
    // Every column is painted: the first band is the colour of step 1, the last the end colour.
    EXPECT_TRUE(HasColor(canvas, 0, 0, 254, 254, 254));
    EXPECT_TRUE(HasColor(canvas, 999, 1, 0, 0, 0));
}

TEST_F(Background, OppositeDirectionsAreMirrorImages)
{
    struct Pair {
        quint8 Forward, Backward;
        bool Horizontal;
    };
    for (const Pair& pair : {Pair{TBackground::LeftToRight, TBackground::RightToLeft, true},
                             Pair{TBackground::TopToBottom, TBackground::BottomToTop, false}}) {
        QImage forward = Canvas(120, 90), backward = Canvas(120, 90);
        TBackground a(&forward, 120, 90), b(&backward, 120, 90);
        for (TBackground* bg : {&a, &b}) {
            bg->SetBeginColor(Bgr(10, 200, 30));
            bg->SetEndColor(Bgr(250, 0, 90));
        }
        a.SetDirection(pair.Forward);
        b.SetDirection(pair.Backward);
        ASSERT_TRUE(a.Draw());
        ASSERT_TRUE(b.Draw());
        // A horizontal pair must flip left to right only and a vertical pair top to bottom only.
        // EXPECT_NE rules out a gradient that is symmetric or was never drawn.
        EXPECT_EQ(backward, forward.mirrored(pair.Horizontal, !pair.Horizontal));
        EXPECT_NE(backward, forward);
    }
    // Right to left puts the end colour at the left edge.
    QImage canvas = Canvas(100, 1);
    TBackground rl(&canvas, 100, 1);
    rl.SetBeginColor(Bgr(0, 0, 0));
    rl.SetEndColor(Bgr(200, 100, 50));
    rl.SetDirection(TBackground::RightToLeft);
    // SetDirection redraws without a Draw call, and the right-to-left layout mirrors the
    // left-to-right case. The end colour is at column 0, and column 99 gets band 3's (2,1,0).
    EXPECT_TRUE(HasColor(canvas, 0, 0, 200, 100, 50));
    EXPECT_TRUE(HasColor(canvas, 99, 0, 2, 1, 0));
}

TEST_F(Background, SolidColourIsRedInTheLowestByte)
{
    QImage canvas = Canvas(7, 5);
    TBackground background(&canvas, 7, 5);
    background.SetMode(TBackground::ModeSolid);
    // 0x00336699 read as 0x00BBGGRR: red 0x99, green 0x66, blue 0x33.
    background.SetSolidColor(0x00336699u);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_TRUE(HasColor(canvas, x, y, 0x99, 0x66, 0x33));
}

TEST_F(Background, UnknownCodesDrawNothing)
{
    for (int which = 0; which < 2; ++which) {
        QImage canvas = Canvas(20, 10);
        TBackground background(&canvas, 20, 10);
        if (which == 0)
            background.SetDirection(4);
        else
            background.SetMode(3);
        ASSERT_TRUE(background.Draw());
        EXPECT_EQ(canvas, Canvas(20, 10));
    }
}

TEST_F(Background, SettersDrawOnlyOnChange)
{
    QImage canvas = Canvas(30, 20);
    TRecordingBackground background(&canvas, 30, 20);
    int redrawn = 0;
    background.OnRedrawn = [&] { ++redrawn; };
    // Each of these calls passes the value the fresh instance already holds, so none may redraw.
    background.SetMode(1);
    background.SetBeginColor(0xFFFFFF);
    background.SetEndColor(0);
    background.SetDirection(0);
    background.SetSolidColor(0);
    background.SetImageFile(QString());
    background.SetFillType(0);
    EXPECT_EQ(background.Redraws, 0);
    EXPECT_EQ(canvas, Canvas(30, 20));
    background.SetMode(0);
    background.SetSolidColor(Bgr(255, 0, 0));
    background.SetImageFile(QStringLiteral("a.bmp"));
    background.SetImageFile(QStringLiteral("A.bmp"));  // case counts
    background.SetImageFile(QStringLiteral("A.bmp"));
    background.SetFillType(2);
    background.SetDirection(3);
    background.SetBeginColor(1);
    background.SetEndColor(2);
    // Eight changes: mode, solid colour, a.bmp, A.bmp, fill type, direction, begin and end colour.
    // The repeated A.bmp does not count.
    EXPECT_EQ(background.Redraws, 8);
    EXPECT_EQ(redrawn, 8);
    // Mode 0 paints the solid colour, so the later gradient and picture changes redraw but leave
    // the canvas red.
    EXPECT_TRUE(HasColor(canvas, 0, 0, 255, 0, 0));
}

TEST_F(Background, MissingPictureIsBlack)
{
    // An empty name and a file that does not exist both give black with success and no error.
    for (const QString& file : {QString(), Path("missing.bmp")}) {
        QImage canvas = Canvas(40, 30);
        TBackground background(&canvas, 40, 30);
        background.SetMode(TBackground::ModePicture);
        background.SetImageFile(file);
        QString error;
        EXPECT_TRUE(background.Draw(&error));
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(canvas, Canvas(40, 30, qRgb(0, 0, 0)));
    }
}

TEST_F(Background, UndecodablePictureIsBlackAndReported)
{
    QFile broken(Path("broken.bmp"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("BM this is not a bitmap at all");
    broken.close();
    QImage canvas = Canvas(40, 30);
    TBackground background(&canvas, 40, 30);
    background.SetMode(TBackground::ModePicture);
    // SetImageFile redraws here, so the decode failure happens once before Draw and again inside
    // it.
    background.SetImageFile(Path("broken.bmp"));  // the redraw here must not throw
    QString error;
    EXPECT_FALSE(background.Draw(&error));
    EXPECT_FALSE(error.isEmpty());
    // The reason names the file, so a user can tell which picture failed.
    EXPECT_TRUE(error.contains(QLatin1String("broken.bmp"))) << error.toStdString();
    EXPECT_EQ(canvas, Canvas(40, 30, qRgb(0, 0, 0)));
}

// The 40x30 picture keeps its 4:3 shape and fills the full 113 rows. Its width is int(40*113/30) =
// 150 columns, with (153-150)/2 = 1 black column on the left and 2 on the right.
TEST_F(Background, CentredPictureIsFittedOverBlack)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(qRgb(200, 30, 60));
    ASSERT_TRUE(picture.save(Path("small.bmp"), "BMP"));
    QImage canvas = Canvas(153, 113);
    TBackground background(&canvas, 153, 113);
    background.SetMode(TBackground::ModePicture);
    background.SetFillType(TBackground::FillCentre);
    background.SetImageFile(Path("small.bmp"));
    ASSERT_TRUE(background.Draw());
    for (int y = 0; y < 113; ++y) {
        for (int x = 0; x < 153; ++x) {
            const bool inside = x >= 1 && x <= 150;
            ASSERT_TRUE(inside ? HasColor(canvas, x, y, 200, 30, 60) : HasColor(canvas, x, y, 0, 0, 0));
        }
    }
}

TEST_F(Background, StretchedAndTiledPictures)
{
    // Four quadrants of different colours show where each part of the picture lands.
    QImage picture(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            picture.setPixel(x, y, qRgb(x < 20 ? 255 : 0, y < 15 ? 255 : 0, 77));
    ASSERT_TRUE(picture.save(Path("quads.bmp"), "BMP"));

    QImage tiled = Canvas(100, 70);
    TBackground tile(&tiled, 100, 70);
    tile.SetMode(TBackground::ModePicture);
    tile.SetFillType(TBackground::FillTile);
    tile.SetImageFile(Path("quads.bmp"));
    // Tiling starts at the top-left corner, so each canvas pixel repeats picture pixel (x mod 40,
    // y mod 30), with partial tiles at the right and bottom.
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(tiled.pixel(x, y), picture.pixel(x % 40, y % 30)) << x << "," << y;

    QImage stretched = Canvas(80, 60);
    TBackground stretch(&stretched, 80, 60);
    stretch.SetMode(TBackground::ModePicture);
    stretch.SetImageFile(Path("quads.bmp"));
    // Fill type 0 is left at its default and stretches 40x30 to 80x60. Each sampled point lies
    // well inside one quadrant, so no scaling filter blends the colours there.
    EXPECT_TRUE(HasColor(stretched, 5, 5, 255, 255, 77));
    EXPECT_TRUE(HasColor(stretched, 75, 5, 0, 255, 77));
    EXPECT_TRUE(HasColor(stretched, 5, 55, 255, 0, 77));
    EXPECT_TRUE(HasColor(stretched, 75, 55, 0, 0, 77));
}

TEST_F(Background, SetAreaMovesTheDrawing)
{
    QImage first = Canvas(10, 10), second = Canvas(20, 5);
    TBackground background(&first, 10, 10);
    // From here on the drawing targets the second canvas and its size.
    background.SetArea(&second, 20, 5);
    background.SetMode(TBackground::ModeSolid);
    EXPECT_EQ(background.AreaWidth(), 20);
    EXPECT_EQ(background.AreaHeight(), 5);
    background.SetSolidColor(Bgr(0, 0, 255));
    // The first canvas keeps its fill, so SetArea leaves no later drawing on the old image.
    EXPECT_EQ(first, Canvas(10, 10));
    EXPECT_TRUE(HasColor(second, 19, 4, 0, 0, 255));
}

}  // namespace
