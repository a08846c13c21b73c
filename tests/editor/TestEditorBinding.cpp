// The copy between the form and a project: every control, the memo lines, the derived
// fields and the effect tree.

#include "EditorFixture.h"

#include "controls/TCheckTreeView.h"
#include "controls/TColorPickerButton.h"
#include "controls/TRadioGroup.h"
#include "editor/TFormBinding.h"
#include "editor/TPageOption.h"
#include "editor/TPagePublisher.h"
#include "editor/TPageSettings.h"
#include "media/TBackground.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>

namespace {

// A project with every bound field away from its default.
void FillEveryField(TScreenSaverFile& p, const QString& banner)
{
    p.Title = QStringLiteral("Title");
    p.AuthorName = QStringLiteral("Author");
    p.Copyright = QStringLiteral("(c) 2026");
    p.WebSite = QStringLiteral("example.com");
    p.EMail = QStringLiteral("me@example.com");
    p.CaptionFont.Name = QStringLiteral("DejaVu Sans");
    p.CaptionFont.Size = 14;
    p.CaptionFont.Style = 3;
    p.CaptionFont.Color = 0x0000FF;
    p.DisableMouse = true;
    p.MediaPlayOrder = 1;
    p.CaptionLocation = 5;
    p.DisableKeyPress = true;
    p.ImageInterval = 12;
    p.ImageEnlargeFit = true;
    p.ImageTile = true;
    p.ImageRandomPosition = true;
    p.MovieDisplaySize = 6;
    p.MovieRandomPosition = true;
    p.MovieMute = true;
    p.FlashDisplaySize = 3;
    p.FlashRandomPosition = true;
    p.FlashAllowMouse = true;
    p.AutoFlip = true;
    p.MusicRandomOne = true;
    p.MusicPlayOrder = 1;
    p.MusicMute = true;
    p.MusicInterval = 33;
    p.BackgroundKind = 1;
    p.BackgroundSolidColor = 0x123456;
    p.BackgroundBeginColor = 0x00FF00;
    p.BackgroundEndColor = 0x0000FF;
    p.BackgroundRandomColor = true;
    p.BackgroundDirection = 2;
    p.BackgroundImageFile = QStringLiteral("/pictures/back.jpg");
    p.BackgroundFillType = 2;
    p.EffectDelay = 777;
    p.EffectPlayOrder = 1;
    // The numbers are stored out of numeric order (18 before 5), and reading them back must give
    // the same numbers in the same order.
    const qint32 effects[] = {1, 2, 18, 5, 6, 127};
    p.SetEffects(effects, 6);
    // Stored lines end with CR LF; the memo shows them as "a\nb", and writing back restores the CR
    // LF form.
    p.Note = QStringLiteral("a\r\nb\r\n");
    // An existing file, so the banner counts as used after FormToProject.
    p.BannerFileName = banner;
    // A path to no file; FormToProject leaves UseStatic false for it.
    p.StaticName = QStringLiteral("/missing/preview.jpg");
    p.SaleInformation = QStringLiteral("buy\r\nnow\r\n");
    p.PurchaseURL = QStringLiteral("https://example.com/buy");
    p.UseSettingsBox = true;
}

// The fields the form carries (the derived ones are compared separately).
void ExpectSameBoundFields(const TScreenSaverFile& a, const TScreenSaverFile& b)
{
    EXPECT_EQ(a.Title, b.Title);
    EXPECT_EQ(a.AuthorName, b.AuthorName);
    EXPECT_EQ(a.Copyright, b.Copyright);
    EXPECT_EQ(a.WebSite, b.WebSite);
    EXPECT_EQ(a.EMail, b.EMail);
    EXPECT_EQ(a.CaptionFont, b.CaptionFont);
    EXPECT_EQ(a.DisableMouse, b.DisableMouse);
    EXPECT_EQ(a.MediaPlayOrder, b.MediaPlayOrder);
    EXPECT_EQ(a.CaptionLocation, b.CaptionLocation);
    EXPECT_EQ(a.DisableKeyPress, b.DisableKeyPress);
    EXPECT_EQ(a.ImageInterval, b.ImageInterval);
    EXPECT_EQ(a.ImageEnlargeFit, b.ImageEnlargeFit);
    EXPECT_EQ(a.ImageTile, b.ImageTile);
    EXPECT_EQ(a.ImageRandomPosition, b.ImageRandomPosition);
    EXPECT_EQ(a.MovieDisplaySize, b.MovieDisplaySize);
    EXPECT_EQ(a.MovieRandomPosition, b.MovieRandomPosition);
    EXPECT_EQ(a.MovieMute, b.MovieMute);
    EXPECT_EQ(a.FlashDisplaySize, b.FlashDisplaySize);
    EXPECT_EQ(a.FlashRandomPosition, b.FlashRandomPosition);
    EXPECT_EQ(a.FlashAllowMouse, b.FlashAllowMouse);
    EXPECT_EQ(a.AutoFlip, b.AutoFlip);
    EXPECT_EQ(a.MusicRandomOne, b.MusicRandomOne);
    EXPECT_EQ(a.MusicPlayOrder, b.MusicPlayOrder);
    EXPECT_EQ(a.MusicMute, b.MusicMute);
    EXPECT_EQ(a.MusicInterval, b.MusicInterval);
    EXPECT_EQ(a.BackgroundKind, b.BackgroundKind);
    EXPECT_EQ(a.BackgroundSolidColor, b.BackgroundSolidColor);
    EXPECT_EQ(a.BackgroundBeginColor, b.BackgroundBeginColor);
    EXPECT_EQ(a.BackgroundEndColor, b.BackgroundEndColor);
    EXPECT_EQ(a.BackgroundRandomColor, b.BackgroundRandomColor);
    EXPECT_EQ(a.BackgroundDirection, b.BackgroundDirection);
    EXPECT_EQ(a.BackgroundImageFile, b.BackgroundImageFile);
    EXPECT_EQ(a.BackgroundFillType, b.BackgroundFillType);
    EXPECT_EQ(a.EffectDelay, b.EffectDelay);
    EXPECT_EQ(a.EffectPlayOrder, b.EffectPlayOrder);
    EXPECT_EQ(a.EffectCount, b.EffectCount);
    // Only the first EffectCount entries are compared.
    EXPECT_TRUE(std::equal(a.Effects.begin(), a.Effects.begin() + a.EffectCount, b.Effects.begin()));
    EXPECT_EQ(a.Note, b.Note);
    EXPECT_EQ(a.BannerFileName, b.BannerFileName);
    EXPECT_EQ(a.StaticName, b.StaticName);
    EXPECT_EQ(a.SaleInformation, b.SaleInformation);
    EXPECT_EQ(a.PurchaseURL, b.PurchaseURL);
    EXPECT_EQ(a.UseSettingsBox, b.UseSettingsBox);
}

// Indexes of the checked rows, in row order.
std::vector<int> CheckedRows(const TCheckTreeView* tree)
{
    std::vector<int> rows;
    for (int r = 0; r < tree->NodeCount(); ++r)
        if (tree->Checked(r))
            rows.push_back(r);
    return rows;
}

}  // namespace

TEST_F(EditorTest, ProjectToFormShowsEveryFieldAndFormToProjectReadsItBack)
{
    TFormMain& window = Start();
    const QString banner = AppFile(QStringLiteral("banner.jpg"));
    // The banner file has to exist, so a 440 by 64 picture is written there.
    QImage(440, 64, QImage::Format_RGB32).save(banner);
    TScreenSaverFile original;
    FillEveryField(original, banner);

    window.ProjectToForm(original);
    TPageOption& option = *window.PageOption;
    TPageSettings& settings = *window.PageSettings;
    // A few controls checked directly, one per kind of conversion.
    EXPECT_EQ(window.PagePublisher->EditTitle->text(), QStringLiteral("Title"));
    EXPECT_TRUE(option.chDisableMouse->isChecked());
    EXPECT_EQ(option.cbCaptionLocation->currentIndex(), 5);
    EXPECT_EQ(option.cbMediaPlayOrder->ItemIndex(), 1);
    EXPECT_EQ(option.spinMusicInterval->value(), 33);
    // Disabled because the project plays one random music item.
    EXPECT_FALSE(option.cbMusicPlayOrder->isEnabled());
    EXPECT_EQ(option.Background->Mode(), 1);
    EXPECT_TRUE(option.rbtnGradient->isChecked());
    EXPECT_EQ(option.pkBackgroundBeginColor->SelectionColor(), 0x00FF00);
    EXPECT_EQ(option.cbBackgroundGradientDirection->currentIndex(), 2);
    // The memo shows the lines with LF only and no final line break.
    EXPECT_EQ(settings.MemoNote->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_TRUE(settings.cbUseSettingsBox->isChecked());

    TScreenSaverFile copy;
    // A stale offset that FormToProject must reset to -1.
    copy.BannerOffset = 99;
    window.FormToProject(copy);
    ExpectSameBoundFields(original, copy);
    EXPECT_TRUE(copy.UseBanner);
    EXPECT_FALSE(copy.UseStatic);
    // The offsets become -1 and the background image size becomes 0, whatever the copy held
    // before.
    EXPECT_EQ(copy.BannerOffset, -1);
    EXPECT_EQ(copy.StaticOffset, -1);
    EXPECT_EQ(copy.BackgroundImageOffset, -1);
    EXPECT_EQ(copy.BackgroundImageSize, 0);

    // And once more through a project with other values in between.
    window.ProjectToForm(TScreenSaverFile());
    window.ProjectToForm(copy);
    TScreenSaverFile again;
    window.FormToProject(again);
    ExpectSameBoundFields(original, again);
}

TEST_F(EditorTest, MusicPlayOrderIsEnabledOnlyWithoutRandomOne)
{
    TFormMain& window = Start();
    for (const bool randomOne : {true, false}) {
        TScreenSaverFile p;
        p.MusicRandomOne = randomOne;
        window.ProjectToForm(p);
        EXPECT_EQ(window.PageOption->cbMusicPlayOrder->isEnabled(), !randomOne);
    }
}

TEST_F(EditorTest, EmptyBannerNameIsNotUsed)
{
    TFormMain& window = Start();
    // An empty banner name turns the banner off even when a stale offset is present.
    window.PageSettings->EditBannerFileName->setText(QString());
    TScreenSaverFile p;
    p.BannerOffset = 1234;
    window.FormToProject(p);
    EXPECT_FALSE(p.UseBanner);
    EXPECT_EQ(p.BannerOffset, -1);
}

TEST(FormBindingConversions, MemoLinesEndWithCarriageReturnLineFeed)
{
    // MemoToLines ends every line with CR LF, an empty memo stays empty, and LinesToMemo undoes
    // it; the blank middle line of "x\n\ny" survives the round trip.
    EXPECT_EQ(MemoToLines(QStringLiteral("a\nb")), QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(MemoToLines(QString()), QString());
    EXPECT_EQ(LinesToMemo(QStringLiteral("a\r\nb\r\n")), QStringLiteral("a\nb"));
    EXPECT_EQ(LinesToMemo(MemoToLines(QStringLiteral("x\n\ny"))), QStringLiteral("x\n\ny"));
    // ItemToByte stores the -1 of no selection as 255 in one byte and keeps other indexes as they
    // are.
    EXPECT_EQ(ItemToByte(-1), 255);
    EXPECT_EQ(ItemToByte(3), 3);
}

struct MatchCase {
    const char* Name;
    std::vector<qint32> Stored;
    std::vector<int> CheckedRows;
};

TEST_F(EditorTest, StoredEffectsAreMatchedBackInOneForwardPass)
{
    TFormMain& window = Start();
    // Tree rows are not in numeric order, and the stored numbers are matched against them in one
    // forward walk. The same numbers in another order therefore check other rows: {5, 6} gives
    // rows 9, 10 and 11, while {6, 5} gives only 9 and 11.
    const std::vector<MatchCase> cases = {
        {"1, 2, 18", {1, 2, 18}, {0, 1, 2, 3}},
        {"5 then 1", {5, 1}, {9, 10}},
        {"5, 6", {5, 6}, {9, 10, 11}},
        {"6, 5", {6, 5}, {9, 11}},
        {"none", {}, {}},
    };
    for (const MatchCase& c : cases) {
        TScreenSaverFile p;
        p.SetEffects(c.Stored.data(), static_cast<qint32>(c.Stored.size()));
        window.ProjectToForm(p);
        EXPECT_EQ(CheckedRows(window.PageOption->EffectTree), c.CheckedRows) << c.Name;
    }
}

TEST_F(EditorTest, SelectAllEffectsThenSaveStoresAllNumbersInRowOrder)
{
    TFormMain& window = Start();
    // Select All marks the project as modified, so Save is needed to write the numbers.
    window.PageOption->sbtnSelectAll->click();
    EXPECT_TRUE(window.IsModified());
    const QString path = AppFile(QStringLiteral("all.ssp"));
    saveAnswers.push_back(path);
    window.ActionProjectSave->trigger();
    auto saved = ReadProject(path);
    // All 123 numbers are stored; the first twelve show that they follow the tree's rows, not
    // ascending numbers.
    ASSERT_EQ(saved->EffectCount, 123);
    const std::vector<qint32> head(saved->Effects.begin(), saved->Effects.begin() + 12);
    EXPECT_EQ(head, (std::vector<qint32>{1, 2, 18, 19, 3, 4, 20, 21, 5, 6, 23, 22}));
}
