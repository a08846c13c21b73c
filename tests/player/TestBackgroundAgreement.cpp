// The player's background against the editor's background renderer: the same gradient,
// pixel for pixel, at every direction and size; pictures centred in the same place.

#include "media/TBackground.h"
#include "player/Composer.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates the Qt application once for the whole test program; each test calls it before using
// TBackground or images, and later calls find the existing instance and do nothing.
void EnsureApplication()
{
    // argc and argv are static because Qt requires them to stay valid for as long as the
    // application object lives.
    static int argc = 1;
    static char name[] = "tavolin_player_agreement_tests";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);  // lives for the whole test program
}

// What TBackground paints on a w x h canvas.
QImage EditorBackground(int w, int h, const std::function<void(TBackground&)>& set)
{
    QImage canvas(w, h, QImage::Format_RGB32);
    // The player frame starts from the same colour (0xFF010203 on its side), so pixels neither
    // renderer paints still compare equal.
    canvas.fill(qRgb(1, 2, 3));
    TBackground background(&canvas, w, h);
    set(background);
    // Draw's result is checked inside the helper, so a failed draw is reported on every call,
    // including the direction-4 cases whose pixels are never compared.
    EXPECT_TRUE(background.Draw());
    return canvas;
}

player::TImage PlayerBackground(int w, int h, const player::TBackgroundSpec& spec, const player::TImage* picture)
{
    player::TImage frame(w, h, 0xFF010203u);
    player::PaintBackground(frame.Edit(), spec, picture);
    return frame;
}

// The first pixel where the two differ, or "" when none does.
std::string FirstDifference(const QImage& editor, const player::TImage& own)
{
    // Walks the editor image's size and reads the player image at the same points, so both must
    // have the same dimensions; returning text makes a failing EXPECT_EQ print the first mismatch
    // and both colours.
    for (int y = 0; y < editor.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(editor.constScanLine(y));
        for (int x = 0; x < editor.width(); ++x) {
            // The editor pixel's top byte is forced to 0xFF to match the opaque player pixels, so
            // only the colour is compared.
            const QRgb a = row[x] | 0xFF000000u;
            const std::uint32_t b = own.At(x, y);
            if (a != b) {
                char text[96];
                std::snprintf(text, sizeof text, "(%d,%d): editor %08X, player %08X", x, y, a, b);
                return text;
            }
        }
    }
    return std::string();
}

TEST(BackgroundAgreement, GradientsArePixelForPixelTheEditors)
{
    EnsureApplication();
    const struct {
        quint32 Begin, End;  // 0x00BBGGRR
    } colours[] = {
        {0xFFFFFF, 0x000000}, {0x000000, 0x3264C8}, {0x3264C8, 0x000000}, {0x0000FF, 0xFF0000}, {0x123456, 0x654321}};
    // Sizes run from a single pixel to full HD, with odd sizes and widths and heights around 255,
    // so rounding of band widths and positions is exercised on both axes.
    const int sizes[][2] = {{1, 1}, {7, 3}, {100, 60}, {153, 113}, {254, 255}, {256, 200}, {1000, 37}, {1920, 1080}};
    for (const auto& c : colours) {
        for (const auto& size : sizes) {
            // Direction 4 lies outside the four gradient directions; the editor still runs for it
            // so that its Draw result is checked.
            for (quint8 direction = 0; direction < 5; ++direction) {
                SCOPED_TRACE(testing::Message() << std::hex << c.Begin << "->" << c.End << std::dec << " " << size[0]
                                                << "x" << size[1] << " direction " << int(direction));
                const QImage editor = EditorBackground(size[0], size[1], [&](TBackground& b) {
                    b.SetMode(TBackground::ModeGradient);
                    b.SetBeginColor(c.Begin);
                    b.SetEndColor(c.End);
                    b.SetDirection(direction);
                });
                player::TBackgroundSpec spec;
                spec.Kind = 1;
                // Both colours go through the player's conversion from the 0x00BBGGRR form, the
                // same values the editor receives.
                spec.Begin = player::PixelOfColor(static_cast<std::int32_t>(c.Begin));
                spec.End = player::PixelOfColor(static_cast<std::int32_t>(c.End));
                spec.Direction = direction;
                if (direction > 3)
                    continue;  // the editor leaves the canvas as it was; the player paints black
                EXPECT_EQ(FirstDifference(editor, PlayerBackground(size[0], size[1], spec, nullptr)), "");
            }
        }
    }
}

TEST(BackgroundAgreement, SolidAndCentredPicturesMatchTheEditor)
{
    EnsureApplication();
    const QImage solid = EditorBackground(153, 113, [](TBackground& b) {
        b.SetMode(TBackground::ModeSolid);
        b.SetSolidColor(0x3264C8);
    });
    player::TBackgroundSpec spec;
    spec.Kind = 0;
    spec.Solid = player::PixelOfColor(0x3264C8);
    EXPECT_EQ(FirstDifference(solid, PlayerBackground(153, 113, spec, nullptr)), "");

    // A flat picture centred: the same rectangle, black around it.
    QTemporaryDir dir;
    // The editor loads its picture from a file, so a flat 40 x 30 bitmap is saved in a temporary
    // folder; the player gets the same colour as an in-memory image with full alpha.
    const QString path = dir.filePath(QStringLiteral("green.bmp"));
    QImage green(40, 30, QImage::Format_RGB32);
    green.fill(qRgb(0, 200, 0));
    ASSERT_TRUE(green.save(path));
    // One canvas close to the picture's shape, one much wider and one much taller, so centring is
    // checked both when the fit is bound by height and when it is bound by width.
    for (const auto& size : {std::pair{153, 113}, std::pair{400, 100}, std::pair{50, 300}}) {
        const QImage editor = EditorBackground(size.first, size.second, [&](TBackground& b) {
            b.SetMode(TBackground::ModePicture);
            b.SetFillType(TBackground::FillCentre);
            b.SetImageFile(path);
        });
        // Kind 2 with FillType 1 is the player's counterpart of ModePicture with FillCentre.
        spec.Kind = 2;
        spec.FillType = 1;
        const player::TImage picture(40, 30, 0xFF00C800u);
        EXPECT_EQ(FirstDifference(editor, PlayerBackground(size.first, size.second, spec, &picture)), "")
            << size.first << "x" << size.second;
    }
}

}  // namespace
