// The screen saver's settings dialog: its pictures, texts, order button and the viewer's
// options, which the show then uses.

#include "PlayerTestSupport.h"

#include "TSettingsDialog.h"
#include "ViewerSettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

using namespace player;

namespace {

// The centre pixel of the label's pixmap, which shows whether the label holds the right picture.
QRgb CentreOf(const QLabel* label)
{
    const QImage image = label->pixmap().toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
}

// A tolerance of 8 per channel, enough for the JPEG banner.
bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
        std::abs(qBlue(a) - qBlue(b)) <= 8;
}

TEST(PlayerSettings, PicturesTextsAndOptionsOfTheProject)
{
    EnsureGuiApplication();
    TTestShowProject p;
    // Banner and preview have sizes unlike each other, and the labels must keep them exactly, so
    // any scaling would show.
    QImage banner(440, 64, QImage::Format_RGB32);
    banner.fill(qRgb(20, 60, 200));
    ASSERT_TRUE(banner.save(p.Path(QStringLiteral("banner.jpg"))));
    QImage preview(153, 113, QImage::Format_RGB32);
    preview.fill(qRgb(200, 120, 20));
    ASSERT_TRUE(preview.save(p.Path(QStringLiteral("preview.bmp"))));
    p.Project.UseBanner = true;
    p.Project.BannerFileName = p.Path(QStringLiteral("banner.jpg"));
    p.Project.UseStatic = true;
    p.Project.StaticName = p.Path(QStringLiteral("preview.bmp"));
    p.Project.UseSettingsBox = true;
    p.Project.Note = QStringLiteral("Waves and harbours.");
    p.Project.AuthorName = QStringLiteral("Sea Works");
    p.Project.PurchaseURL = QStringLiteral("https://sea.example/order");
    // Inputs writes the project files and reads them back, so the dialog sees the project as the
    // player would.
    TSettingsDialog dialog(p.Inputs());
    const auto* bannerLabel = dialog.findChild<QLabel*>(QStringLiteral("Banner"));
    const auto* previewLabel = dialog.findChild<QLabel*>(QStringLiteral("Preview"));
    ASSERT_TRUE(bannerLabel && previewLabel);
    EXPECT_EQ(bannerLabel->size(), QSize(440, 64));
    EXPECT_TRUE(Near(CentreOf(bannerLabel), qRgb(20, 60, 200)));
    EXPECT_EQ(previewLabel->size(), QSize(153, 113));
    EXPECT_TRUE(Near(CentreOf(previewLabel), qRgb(200, 120, 20)));
    EXPECT_EQ(dialog.Tabs()->count(), 2);
    EXPECT_TRUE(dialog.OrderButton()->isEnabled());
    bool noteShown = false;
    // The note is found through the plainText property of any child widget, whatever kind of
    // widget shows it.
    for (const QWidget* w : dialog.findChildren<QWidget*>())
        noteShown = noteShown || w->property("plainText").toString() == QStringLiteral("Waves and harbours.");
    EXPECT_TRUE(noteShown);

    // The viewer's options are kept under the title and used by the next show.
    dialog.findChild<QSpinBox*>(QStringLiteral("ImageInterval"))->setValue(42);
    dialog.findChild<QCheckBox*>(QStringLiteral("Effects"))->setChecked(false);
    dialog.findChild<QCheckBox*>(QStringLiteral("RandomOrder"))->setChecked(true);
    // Accept stores the three options; LoadViewerSettings then reads them back under the project's
    // title.
    dialog.accept();
    const TViewerSettings saved = LoadViewerSettings(p.Inputs().Project);
    EXPECT_TRUE(saved.Use);
    EXPECT_EQ(saved.ImageInterval_s, 42);
    EXPECT_FALSE(saved.Effects);
    EXPECT_TRUE(saved.RandomOrder);
    // One effect is added after saving, so the empty effect list below proves that the viewer's
    // Effects switch overrides the project.
    const qint32 effect = TransitionEffects()[0];
    p.Project.SetEffects(&effect, 1);
    const TShowOptions options = OptionsOf(p.Inputs().Project, saved);
    // 42 s from the spin box become 42000 ms.
    EXPECT_EQ(options.Timing.ImageInterval_ms, 42000);
    EXPECT_TRUE(options.Effects.empty());
    EXPECT_EQ(options.Order, TPlayOrder::Random);
    // A project without the options tab ignores them.
    p.Project.UseSettingsBox = false;
    // Without the settings box the saved 42 s are ignored and the project's own interval of 1 s,
    // set by TTestShowProject, gives 1000 ms.
    EXPECT_EQ(OptionsOf(p.Inputs().Project, LoadViewerSettings(p.Inputs().Project)).Timing.ImageInterval_ms, 1000);
}

TEST(PlayerSettings, WithoutBannerPreviewAndOptions)
{
    EnsureGuiApplication();
    TTestShowProject p;
    p.Project.UseBanner = false;
    p.Project.UseStatic = true;
    p.Project.StaticName = p.Path(QStringLiteral("gone.bmp"));  // a picture that has gone is left out
    // An address that is not a web address leaves the order button disabled.
    p.Project.PurchaseURL = QStringLiteral("javascript:alert(1)");
    TSettingsDialog dialog(p.Inputs());
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("Banner")), nullptr);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("Preview")), nullptr);
    EXPECT_EQ(dialog.Tabs()->count(), 1);
    EXPECT_FALSE(dialog.OrderButton()->isEnabled());
}

TEST(PlayerSettings, OnlyWebAddressesCanBeOrderedFrom)
{
    // OrderAddress trims surrounding spaces and keeps the case; only http and https with something
    // after the scheme give an address, and any other input gives an empty string.
    const struct {
        const char* Stored;
        const char* Opened;
    } cases[] = {
        {"https://sea.example/order", "https://sea.example/order"},
        {" http://sea.example ", "http://sea.example"},
        {"HTTPS://SEA.EXAMPLE", "HTTPS://SEA.EXAMPLE"},
        {"ftp://sea.example", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"sea.example", ""},
        {"http://", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSettingsDialog::OrderAddress(c.Stored), QString::fromLatin1(c.Opened)) << c.Stored;
}

TEST(PlayerSettings, ViewerSettingsKeysStayOneGroupPerTitle)
{
    // Slashes and backslashes become underscores and a title of only blanks becomes a single
    // underscore, so each title stays one group below Screen Savers.
    EXPECT_EQ(ViewerSettingsKey("Sea"), QStringLiteral("Screen Savers/Sea"));
    EXPECT_EQ(ViewerSettingsKey("a/b\\c"), QStringLiteral("Screen Savers/a_b_c"));
    EXPECT_EQ(ViewerSettingsKey("  "), QStringLiteral("Screen Savers/_"));
}

}  // namespace
