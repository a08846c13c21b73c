// The Option page: effect tree rules, preview clicks, interval labels, music order,
// background choice and colours, caption font, tab visibility.

#include "controls/TCheckTreeView.h"
#include "controls/TColorPickerButton.h"
#include "controls/TPaintBox.h"
#include "controls/TPicShowView.h"
#include "controls/TRadioGroup.h"
#include "editor/TPageOption.h"
#include "effects/EffectNodes.h"
#include "effects/TPicShow.h"
#include "media/TBackground.h"
#include "model/TScreenSaverFile.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace {

// Reads the project's effect list back as a vector. GetEffects fills a zero-initialised array of
// MaxEffects entries and sets a count, and only the first count entries are returned, so an empty
// list gives an empty vector.
std::vector<int> StoredEffects(const TScreenSaverFile& project)
{
    std::array<qint32, MaxEffects> buffer{};
    qint32 count = 0;
    project.GetEffects(buffer, count);
    return {buffer.begin(), buffer.begin() + count};
}

// Copies the ints into qint32 storage because SetEffects takes a pointer and a count. An empty
// vector passes a count of zero.
void Store(TScreenSaverFile& project, const std::vector<int>& effects)
{
    std::vector<qint32> values(effects.begin(), effects.end());
    project.SetEffects(values.data(), static_cast<qint32>(values.size()));
}

// Each test gets a fresh project and page. The page is bound to the project, sized and shown
// before the Changed spy exists, so every count in the tests starts from zero after setup.
struct PagesOption : ::testing::Test {
    TScreenSaverFile project;
    TPageOption page;
    std::unique_ptr<QSignalSpy> changed;

    void SetUp() override
    {
        page.SetProject(&project);
        page.resize(540, 360);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        // The spy is created last, so any Changed emitted by SetProject, resize or show never
        // enters the counts the tests check.
        changed = std::make_unique<QSignalSpy>(&page, &TPageOption::Changed);
    }
    void TearDown() override
    {
        // Stops the preview transition and empties LastBackgroundFolder. That folder is shared by
        // every test and is set by the background image dialog test, so clearing it keeps one
        // test's folder out of the next.
        page.PicShow->Stop();
        LastBackgroundFolder.clear();
    }
    // Walks every position from zero to NodeCount and returns the checked ones in ascending order.
    // Group rows are included, which is the form the parameter tables use.
    std::vector<int> CheckedPositions() const
    {
        std::vector<int> positions;
        for (int i = 0; i < page.EffectTree->NodeCount(); ++i)
            if (page.EffectTree->Checked(i))
                positions.push_back(i);
        return positions;
    }
    // Shows the node on the effects tab and returns its check box rectangle.
    QRect ShowNode(int position)
    {
        // The effects tab is made current first so that the tree is laid out. The parent is
        // expanded and the node scrolled into view, and processEvents lets the layout settle
        // before CheckBoxRect is read for the click.
        page.OptionPageControl->setCurrentIndex(TPageOption::TabEffects);
        QTreeWidgetItem* node = page.EffectTree->NodeAt(position);
        if (node->parent() != nullptr)
            node->parent()->setExpanded(true);
        page.EffectTree->scrollToItem(node);
        QCoreApplication::processEvents();
        return page.EffectTree->CheckBoxRect(node);
    }
    void ClickBox(int position)
    {
        const QRect box = ShowNode(position);
        // An empty rectangle means the row has no drawn check box. Asserting here keeps the click
        // from landing on some other row.
        ASSERT_FALSE(box.isEmpty());
        QTest::mouseClick(page.EffectTree->viewport(), Qt::LeftButton, {}, box.center());
    }
    void ClickCaption(int position)
    {
        const QRect box = ShowNode(position);
        ASSERT_FALSE(box.isEmpty());
        // Clicks 14 pixels right of the check box's right edge, at its vertical centre. That lands
        // on the caption, which selects the row without toggling its box.
        QTest::mouseClick(page.EffectTree->viewport(), Qt::LeftButton, {}, QPoint(box.right() + 14, box.center().y()));
    }
};

}  // namespace

// The tree has 135 nodes under 12 top-level groups. Each node stores its EffectNodes effect as
// image index and its own position as selected index. A node is top-level exactly when its effect
// is -1. Before any click, the preview shows picture A with style 1 and has B queued next.
TEST_F(PagesOption, TreeHoldsEveryRowAtItsPositionWithEffectAndRow)
{
    ASSERT_EQ(page.EffectTree->NodeCount(), 135);
    EXPECT_EQ(page.EffectTree->topLevelItemCount(), 12);
    for (int row = 0; row < 135; ++row) {
        const QTreeWidgetItem* node = page.EffectTree->NodeAt(row);
        EXPECT_EQ(TCheckTreeView::ImageIndex(node), EffectNodes[row].Effect) << row;
        EXPECT_EQ(TCheckTreeView::SelectedIndex(node), row);
        EXPECT_EQ(node->text(0), QString::fromLatin1(EffectNodes[row].Caption));
        EXPECT_EQ(node->parent() == nullptr, EffectNodes[row].Effect == -1) << row;
    }
    EXPECT_EQ(page.EffectTree->indentation(), 19);
    EXPECT_EQ(page.PicShow->Style(), 1);
    EXPECT_EQ(page.NextPicture(), QLatin1Char('B'));
    EXPECT_EQ(page.PicShow->Picture(), TPageOption::SamplePicture(QLatin1Char('A')));
}

TEST_F(PagesOption, SamplePicturesAreTwoDifferentPicturesOf160By120)
{
    const QImage a = TPageOption::SamplePicture(QLatin1Char('A'));
    const QImage b = TPageOption::SamplePicture(QLatin1Char('B'));
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(a.size(), QSize(160, 120));
    EXPECT_EQ(b.size(), QSize(160, 120));
    // Both images are converted to one format before comparing, so a difference in pixel format
    // alone cannot make them unequal.
    EXPECT_NE(a.convertToFormat(QImage::Format_RGB32), b.convertToFormat(QImage::Format_RGB32));
}

// Select all must emit Changed once, not once per node. Collecting then stores 123 effects: the
// 135 nodes minus the 12 groups, each leaf in row order.
TEST_F(PagesOption, SelectAllThenCollectGivesEveryLeafInRowOrder)
{
    page.sbtnSelectAll->click();
    EXPECT_EQ(changed->count(), 1);
    page.CollectEffects(project);
    const std::vector<int> stored = StoredEffects(project);
    ASSERT_EQ(stored.size(), 123u);
    const std::vector<int> start(stored.begin(), stored.begin() + 12);
    // The first twelve effects are pinned literally. Effect 18 comes before 3, so a list sorted by
    // effect number instead of by row would fail here.
    EXPECT_EQ(start, (std::vector<int>{1, 2, 18, 19, 3, 4, 20, 21, 5, 6, 23, 22}));
    std::vector<int> leaves;
    for (const TEffectNode& node : EffectNodes)
        if (node.Effect != -1)
            leaves.push_back(node.Effect);
    EXPECT_EQ(stored, leaves);

    // Clear all emits a second Changed, and collecting afterwards stores an empty list.
    page.sbtnClearAll->click();
    EXPECT_EQ(changed->count(), 2);
    page.CollectEffects(project);
    EXPECT_TRUE(StoredEffects(project).empty());
}

// Group rows carry effect -1. Checking only the groups and collecting must store nothing, so
// checked groups never stand in for their leaves.
TEST_F(PagesOption, CheckedGroupsAloneStoreNothing)
{
    for (int row = 0; row < 135; ++row)
        if (EffectNodes[row].Effect == -1)
            page.EffectTree->SetChecked(row, true);
    page.CollectEffects(project);
    EXPECT_TRUE(StoredEffects(project).empty());
}

// One matching case: the effect list to store, and the positions expected to be checked
// afterwards, group rows included.
struct MatchCase {
    std::vector<int> stored;
    std::vector<int> checkedRows;
};

class PagesOptionMatch : public PagesOption, public ::testing::WithParamInterface<MatchCase> {};

// Every node is checked first, so matching must clear the old checks itself. The spy is cleared
// after that, and matching is expected to emit no Changed.
TEST_P(PagesOptionMatch, SingleForwardPassChecksLeavesAndTheirGroups)
{
    page.sbtnSelectAll->click();  // matching starts from a cleared tree
    changed->clear();
    Store(project, GetParam().stored);
    page.MatchEffects(project);
    EXPECT_EQ(CheckedPositions(), GetParam().checkedRows);
    EXPECT_EQ(changed->count(), 0);
}

// Each stored effect is searched for only after the previous match, and a group is checked when
// any of its leaves is. In {6, 5}, effect 6 matches row 11; effect 5 sits at row 10, behind that
// match, so it stays unchecked. Group 9 is checked in both orders.
INSTANTIATE_TEST_SUITE_P(Pages, PagesOptionMatch,
                         ::testing::Values(MatchCase{{5, 6}, {9, 10, 11}},       // "Left", "Right" and their group
                                           MatchCase{{6, 5}, {9, 11}},           // 5 stands before 6 in row order
                                           MatchCase{{1, 2, 18}, {0, 1, 2, 3}},  // rows 1 to 3 and group 0
                                           MatchCase{{5, 1}, {9, 10}},           // 1 never matches after 5
                                           MatchCase{{127, 123, 126}, {126, 129, 130, 131, 134}}, MatchCase{{}, {}}));

// A list already in row order must come back through Match then Collect unchanged. The collect
// goes into a fresh file, so nothing from the first project leaks into the result.
TEST_F(PagesOption, StoredListInRowOrderComesBackUnchanged)
{
    const std::vector<int> list = {2, 19, 4, 14, 31, 16, 84, 85, 99, 117, 118, 127, 126};
    Store(project, list);
    page.MatchEffects(project);
    TScreenSaverFile copy;
    page.CollectEffects(copy);
    EXPECT_EQ(StoredEffects(copy), list);
}

// Clicking the box of group row 40 checks the group and its four leaves, with one Changed. A
// second click unchecks all five and emits a second Changed.
TEST_F(PagesOption, GroupCheckBoxClickChecksItsLeavesAndMarksModified)
{
    ClickBox(40);  // "Splash Show": rows 41 to 44
    EXPECT_EQ(CheckedPositions(), (std::vector<int>{40, 41, 42, 43, 44}));
    EXPECT_EQ(changed->count(), 1);
    ClickBox(40);
    EXPECT_TRUE(CheckedPositions().empty());
    EXPECT_EQ(changed->count(), 2);
}

struct LeafClickCase {
    std::vector<int> stored;
    // Position in the tree, not an effect number.
    int row;        // leaf row clicked
    bool modified;  // whether the click marks the project modified
};

class PagesOptionLeafClick : public PagesOption, public ::testing::WithParamInterface<LeafClickCase> {};

// The state is read before the click so the test can confirm the click really toggled the box.
// Changed is expected only when the new state no longer agrees with the stored list.
TEST_P(PagesOptionLeafClick, LeafClickMarksModifiedOnlyWhenItLeavesTheStoredState)
{
    Store(project, GetParam().stored);
    page.MatchEffects(project);
    const bool before = page.EffectTree->Checked(GetParam().row);
    ClickBox(GetParam().row);
    EXPECT_NE(page.EffectTree->Checked(GetParam().row), before);
    EXPECT_EQ(changed->count(), GetParam().modified ? 1 : 0);
}

// With {6, 5} stored, the forward pass checks only row 11, leaving row 10 unchecked although 5 is
// stored. Checking row 10 therefore agrees with the stored list and emits nothing. In the other
// cases the click moves away from the stored state.
INSTANTIATE_TEST_SUITE_P(Pages, PagesOptionLeafClick,
                         ::testing::Values(LeafClickCase{{5}, 10, true},      // stored and shown: unchecking differs
                                           LeafClickCase{{6, 5}, 10, false},  // stored but not shown: back to stored
                                           LeafClickCase{{}, 10, true}, LeafClickCase{{6}, 11, true}));

// The first click unchecks row 10 and emits Changed. The second rechecks it, which matches the
// stored list again and emits nothing more, so the count stays at one.
TEST_F(PagesOption, LeafClickedBackToStoredStateDoesNotMarkModified)
{
    Store(project, {5});
    page.MatchEffects(project);
    ClickBox(10);  // away from the stored state
    ClickBox(10);  // back to it
    EXPECT_TRUE(page.EffectTree->Checked(10));
    EXPECT_EQ(changed->count(), 1);
}

// A caption click on leaf 11 sets style 6 and plays it, so B is shown and A is next. A box click
// on row 12 toggles only the check: the current item and the preview stay as they were. A second
// caption click alternates back to A. Only the box click counts as a change.
TEST_F(PagesOption, CaptionClickPreviewsTheSelectedLeafWhileCheckBoxClickDoesNot)
{
    ClickCaption(11);  // "Regular Wiping" / "Right" (6)
    EXPECT_EQ(page.PicShow->Style(), 6);
    EXPECT_EQ(page.NextPicture(), QLatin1Char('A'));
    EXPECT_EQ(page.PicShow->Picture(), TPageOption::SamplePicture(QLatin1Char('B')));

    ClickBox(12);  // "Up" (23): the box only
    EXPECT_EQ(page.PicShow->Style(), 6);
    EXPECT_EQ(page.NextPicture(), QLatin1Char('A'));
    EXPECT_EQ(page.EffectTree->currentItem(), page.EffectTree->NodeAt(11));

    ClickCaption(11);  // again: back to "A"
    EXPECT_EQ(page.NextPicture(), QLatin1Char('B'));
    EXPECT_EQ(page.PicShow->Picture(), TPageOption::SamplePicture(QLatin1Char('A')));
    EXPECT_EQ(changed->count(), 1);  // only the check box click
}

// Selecting group row 22 makes it the current item, but the style and the queued picture keep the
// values left by the last leaf.
TEST_F(PagesOption, GroupSelectionLeavesTheStyleAndDoesNotPreview)
{
    ClickCaption(3);  // "Stretch Up" (18)
    ASSERT_EQ(page.PicShow->Style(), 18);
    const QChar next = page.NextPicture();
    ClickCaption(22);  // "Expand Show"
    EXPECT_EQ(page.EffectTree->currentItem(), page.EffectTree->NodeAt(22));
    EXPECT_EQ(page.PicShow->Style(), 18);
    EXPECT_EQ(page.NextPicture(), next);
}

// Clicking the preview replays the current leaf's style. The transition swaps which picture is
// next, so the queued letter changes while the style stays at 2.
TEST_F(PagesOption, PreviewClickReplaysTheSelectedLeaf)
{
    ClickCaption(2);  // "Stretch Right" (2)
    const QChar next = page.NextPicture();
    QTest::mouseClick(page.PicShowPreview, Qt::LeftButton, {}, QPoint(70, 50));
    EXPECT_NE(page.NextPicture(), next);
    EXPECT_EQ(page.PicShow->Style(), 2);
}

// The delay reaches the preview at once. The spin box is expected to accept values from 1 to 1000.
TEST_F(PagesOption, EffectDelayGoesToThePreviewAndMarksModified)
{
    page.spinEffectDelay->setValue(1000);
    EXPECT_EQ(page.PicShow->Delay(), 1000);
    EXPECT_EQ(changed->count(), 1);
    EXPECT_EQ(page.spinEffectDelay->minimum(), 1);
    EXPECT_EQ(page.spinEffectDelay->maximum(), 1000);
}

struct IntervalCase {
    int position;
    const char* image;
    const char* music;
};

class PagesOptionInterval : public PagesOption, public ::testing::WithParamInterface<IntervalCase> {};

// Both spin boxes start at 5 and every case uses another value. Each setValue is therefore a real
// change, rewriting its label and emitting one Changed, two in all.
TEST_P(PagesOptionInterval, LabelsAreRewrittenFromTheTrackBars)
{
    page.spinImageInterval->setValue(GetParam().position);
    page.spinMusicInterval->setValue(GetParam().position);
    EXPECT_EQ(page.Label8->text(), QString::fromLatin1(GetParam().image));
    EXPECT_EQ(page.Label12->text(), QString::fromLatin1(GetParam().music));
    EXPECT_EQ(changed->count(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PagesOptionInterval,
    ::testing::Values(IntervalCase{12, "Display interval time (12 sec.):", "Play interval time (12 sec.):"},
                      IntervalCase{1, "Display interval time (1 sec.):", "Play interval time (1 sec.):"},
                      IntervalCase{60, "Display interval time (60 sec.):", "Play interval time (60 sec.):"}));

// The defaults a new page shows, checked before any input: 5-second intervals, the first play
// orders, a solid white background and an effect delay of 40.
TEST_F(PagesOption, InitialValuesOfTheOptionControls)
{
    EXPECT_EQ(page.Label8->text(), QStringLiteral("Display interval time (5 sec.):"));
    EXPECT_EQ(page.spinImageInterval->value(), 5);
    EXPECT_EQ(page.spinMusicInterval->value(), 5);
    EXPECT_EQ(page.cbMediaPlayOrder->ItemIndex(), 0);
    EXPECT_EQ(page.cbMusicPlayOrder->ItemIndex(), 0);
    EXPECT_EQ(page.cbEffectPlayOrder->ItemIndex(), 0);
    EXPECT_EQ(page.cbCaptionLocation->count(), 7);
    EXPECT_EQ(page.cbCaptionLocation->itemText(6), QStringLiteral("Bottom Right"));
    EXPECT_EQ(page.cbMovieDisplaySize->itemText(3), QStringLiteral("1/4 Screen"));
    EXPECT_EQ(page.cbFlashDisplaySize->count(), 7);
    EXPECT_EQ(page.chAutoFlip->text(), QStringLiteral("Auto filp to next flash animation"));
    EXPECT_TRUE(page.rbtnSolidColor->isChecked());
    EXPECT_FALSE(page.chBackgroundRandomColor->isVisible());
    EXPECT_EQ(page.pkBackgroundBeginColor->SelectionColor(), 0xFFFFFF);
    EXPECT_EQ(page.cbBackgroundImageFillType->itemText(2), QStringLiteral("Tile full screen"));
    EXPECT_EQ(page.spinEffectDelay->value(), 40);
}

// Clicking one-random-music disables the play order list and marks the project modified.
// Unchecking through setChecked, without a click, is enough to enable the list again.
TEST_F(PagesOption, MusicPlayOrderIsEnabledOnlyWithoutOneRandomMusic)
{
    page.OptionPageControl->setCurrentIndex(TPageOption::TabMusic);
    EXPECT_TRUE(page.cbMusicPlayOrder->isEnabled());
    page.chMusicRandomOne->click();
    EXPECT_FALSE(page.cbMusicPlayOrder->isEnabled());
    EXPECT_EQ(changed->count(), 1);
    page.chMusicRandomOne->setChecked(false);
    EXPECT_TRUE(page.cbMusicPlayOrder->isEnabled());
}

struct ChoiceCase {
    int kind;
    // These flags are in the same order as the vector the test builds.
    std::vector<bool> enabled;  // solid picker, begin, end, direction, load image, fill type
};

class PagesOptionBackgroundChoice : public PagesOption, public ::testing::WithParamInterface<ChoiceCase> {};

// The page starts on solid colour, so clicking that button would change nothing. Gradient is
// clicked first so the tested click is a real switch, and the spy is cleared so exactly one
// Changed remains. The background mode equals the index of the clicked button, and random colour
// is enabled only for solid.
TEST_P(PagesOptionBackgroundChoice, RadioButtonEnablesItsControlsAndSetsTheMode)
{
    QRadioButton* buttons[] = {page.rbtnSolidColor, page.rbtnGradient, page.rbtnImage};
    page.OptionPageControl->setCurrentIndex(TPageOption::TabBackground);
    if (GetParam().kind == 0)
        page.rbtnGradient->click();
    changed->clear();
    buttons[GetParam().kind]->click();
    const std::vector<bool> enabled = {
        page.pkBackgroundSolidColor->isEnabled(),  page.pkBackgroundBeginColor->isEnabled(),
        page.pkBackgroundEndColor->isEnabled(),    page.cbBackgroundGradientDirection->isEnabled(),
        page.sbtnBackgroundLoadImage->isEnabled(), page.cbBackgroundImageFillType->isEnabled()};
    EXPECT_EQ(enabled, GetParam().enabled);
    EXPECT_EQ(page.chBackgroundRandomColor->isEnabled(), GetParam().kind == 0);
    EXPECT_EQ(page.Background->Mode(), GetParam().kind);
    EXPECT_EQ(changed->count(), 1);
}

// Each choice enables only its own controls: solid enables one picker, gradient enables two
// pickers and the direction list, and image enables load and fill type.
INSTANTIATE_TEST_SUITE_P(Pages, PagesOptionBackgroundChoice,
                         ::testing::Values(ChoiceCase{0, {true, false, false, false, false, false}},
                                           ChoiceCase{1, {false, true, true, true, false, false}},
                                           ChoiceCase{2, {false, false, false, false, true, true}}));

// Kind 7 matches no button. The image button stays checked and the mode stays at 2.
TEST_F(PagesOption, SelectBackgroundChoiceChecksTheButtonAndIgnoresUnknownKinds)
{
    page.SelectBackgroundChoice(2);
    EXPECT_TRUE(page.rbtnImage->isChecked());
    EXPECT_EQ(page.Background->Mode(), 2);
    EXPECT_TRUE(page.sbtnBackgroundLoadImage->isEnabled());
    page.SelectBackgroundChoice(7);
    EXPECT_TRUE(page.rbtnImage->isChecked());
    EXPECT_EQ(page.Background->Mode(), 2);
}

// Colours are written as 0x00BBGGRR, so 0x0000FF shows on the canvas as qRgb(255, 0, 0). With
// direction 2 the top row is green, row 112 is blue, and each row has a single colour.
TEST_F(PagesOption, ColourPickerChangeRedrawsTheBackgroundPreview)
{
    page.SelectBackgroundChoice(0);
    page.OptionPageControl->setCurrentIndex(TPageOption::TabBackground);
    changed->clear();
    page.pkBackgroundSolidColor->ChooseColor(0x0000FF);  // red
    EXPECT_EQ(page.Background->SolidColor(), 0x0000FFu);
    EXPECT_EQ(changed->count(), 1);
    EXPECT_EQ(page.pboxPreview->Canvas().pixel(76, 56), qRgb(255, 0, 0));

    page.SelectBackgroundChoice(1);
    page.pkBackgroundBeginColor->ChooseColor(0x00FF00);      // green
    page.pkBackgroundEndColor->ChooseColor(0xFF0000);        // blue
    page.cbBackgroundGradientDirection->setCurrentIndex(2);  // top to bottom
    EXPECT_EQ(page.Background->BeginColor(), 0x00FF00u);
    EXPECT_EQ(page.Background->EndColor(), 0xFF0000u);
    EXPECT_EQ(page.Background->Direction(), 2);
    const QImage& canvas = page.pboxPreview->Canvas();
    EXPECT_GT(qGreen(canvas.pixel(5, 0)), 200);
    EXPECT_GT(qBlue(canvas.pixel(5, 112)), 200);
    EXPECT_EQ(canvas.pixel(0, 0), canvas.pixel(150, 0));  // one colour per row
}

// An index of -1 means no item is selected. Both handlers ignore it: the fill type stays 1 and no
// Changed is emitted.
TEST_F(PagesOption, FillTypeAndDirectionListsIgnoreNoItem)
{
    page.cbBackgroundImageFillType->setCurrentIndex(1);
    EXPECT_EQ(page.Background->FillType(), 1);
    changed->clear();
    page.cbBackgroundImageFillType->setCurrentIndex(-1);
    page.cbBackgroundGradientDirection->setCurrentIndex(-1);
    EXPECT_EQ(page.Background->FillType(), 1);
    EXPECT_EQ(changed->count(), 0);
}

// The dialog stub records what it is asked and returns answer. The dialog opens in
// LastBackgroundFolder with the current image file as its name. A chosen file becomes the image,
// its folder becomes LastBackgroundFolder, and one Changed is emitted.
TEST_F(PagesOption, BackgroundImageDialogStartsAtTheCurrentFileAndRemembersTheFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString first = folder.filePath(QStringLiteral("first.png"));
    QImage(20, 10, QImage::Format_RGB32).save(first);
    page.Background->SetImageFile(first);
    LastBackgroundFolder = QStringLiteral("/nowhere/else");

    QString askedFolder, askedName;
    QString answer = folder.filePath(QStringLiteral("second.png"));
    page.PictureDialog = [&](const QString& f, const QString& name, QWidget*) {
        askedFolder = f;
        askedName = name;
        return answer;
    };
    page.sbtnBackgroundLoadImage->setEnabled(true);
    page.sbtnBackgroundLoadImageClick();
    EXPECT_EQ(askedName, first);
    EXPECT_EQ(askedFolder, QStringLiteral("/nowhere/else"));
    EXPECT_EQ(page.Background->ImageFile(), answer);
    EXPECT_EQ(LastBackgroundFolder, folder.path());
    EXPECT_EQ(changed->count(), 1);

    // The stub returns an empty string, which the page treats as Cancel.
    answer.clear();  // Cancel changes nothing
    page.sbtnBackgroundLoadImageClick();
    EXPECT_EQ(page.Background->ImageFile(), folder.filePath(QStringLiteral("second.png")));
    EXPECT_EQ(changed->count(), 1);
}

// Two paints of an undecodable file must emit Message only once. The preview is left black at the
// sampled point.
TEST_F(PagesOption, UndecodableBackgroundPictureIsReportedOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString broken = folder.filePath(QStringLiteral("broken.jpg"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    QSignalSpy messages(&page, &TPageOption::Message);
    page.SelectBackgroundChoice(2);
    page.Background->SetImageFile(broken);
    page.pboxPreviewPaint();
    page.pboxPreviewPaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(page.pboxPreview->Canvas().pixel(10, 10), qRgb(0, 0, 0));
}

// Style 2 is read as italic and Size as the point size. A Cancel in the font dialog keeps the
// font. A chosen size of 300 is clamped to 255, and bold plus underline give style 1 | 4 = 5.
// Colour and charset are not offered by the dialog and keep their stored values.
TEST_F(PagesOption, CaptionFontDialogKeepsSizeInRangeAndTheUnchosenParts)
{
    TCaptionFont stored;
    stored.Name = QStringLiteral("DejaVu Sans");
    stored.Size = 12;
    stored.Color = 0x0000FF;
    stored.Charset = 0;
    stored.Style = 2;
    page.SetCaptionFont(stored);
    EXPECT_EQ(page.CaptionFont(), stored);
    EXPECT_EQ(page.CaptionQFont().pointSize(), 12);
    EXPECT_TRUE(page.CaptionQFont().italic());

    QFont offered;
    std::optional<QFont> answer;
    page.FontDialog = [&](const QFont& initial, QWidget*) {
        offered = initial;
        return answer;
    };
    page.sbtnCaptionFont->click();  // Cancel
    EXPECT_EQ(offered.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(page.CaptionFont(), stored);
    EXPECT_EQ(changed->count(), 0);

    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSize(300);
    chosen.setBold(true);
    chosen.setUnderline(true);
    answer = chosen;
    page.sbtnCaptionFont->click();
    const TCaptionFont font = page.CaptionFont();
    EXPECT_EQ(font.Name, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(font.Size, 255);
    EXPECT_EQ(font.Style, 1 | 4);
    EXPECT_EQ(font.Color, 0x0000FF);
    EXPECT_EQ(font.Charset, 0);
    EXPECT_EQ(changed->count(), 1);
}

// Seven different controls give seven Changed signals, so each control emits exactly one, whether
// changed by a click, by setChecked or by an index.
TEST_F(PagesOption, PlainControlsMarkModified)
{
    page.chDisableMouse->click();
    page.chImageTile->setChecked(true);
    page.cbMediaPlayOrder->SetItemIndex(1);
    page.cbCaptionLocation->setCurrentIndex(3);
    page.cbFlashDisplaySize->setCurrentIndex(6);
    page.cbEffectPlayOrder->SetItemIndex(1);
    page.chMusicMute->setChecked(true);
    EXPECT_EQ(changed->count(), 7);
}

struct TabCase {
    bool image, movie, flash;
    int music;
    // One flag for each tab, in tab order.
    std::vector<bool> visible;  // general, image, video, flash, music, background, effects
};

class PagesOptionTabs : public PagesOption, public ::testing::WithParamInterface<TabCase> {};

// The three flags and the music count are passed as the project's lists would give them, and the
// visibility of every tab is read back in tab order.
TEST_P(PagesOptionTabs, TabsFollowTheProjectLists)
{
    const TabCase& c = GetParam();
    page.UpdateOptionTabs(c.image, c.movie, c.flash, c.music);
    std::vector<bool> visible;
    for (int i = 0; i < page.OptionPageControl->count(); ++i)
        visible.push_back(page.OptionPageControl->isTabVisible(i));
    EXPECT_EQ(visible, c.visible);
}

// General and background are always visible. The image flag shows both the image tab and the
// effects tab. The music tab appears for any count above zero, as the cases with 1 and 2 show.
INSTANTIATE_TEST_SUITE_P(
    Pages, PagesOptionTabs,
    ::testing::Values(TabCase{false, false, true, 0, {true, false, false, true, false, true, false}},  // Flash only
                      TabCase{false, true, false, 0, {true, false, true, false, false, true, false}},  // web movie
                      TabCase{true, false, false, 2, {true, true, false, false, true, true, true}},
                      TabCase{false, false, false, 0, {true, false, false, false, false, true, false}},
                      TabCase{true, true, true, 1, {true, true, true, true, true, true, true}}));

TEST_F(PagesOption, TabCaptionsInOrder)
{
    const QStringList expected = {QStringLiteral("General control"),  QStringLiteral("Image option"),
                                  QStringLiteral("Video clip"),       QStringLiteral("Flash animation"),
                                  QStringLiteral("Background music"), QStringLiteral("Screen background"),
                                  QStringLiteral("Image effects")};
    QStringList captions;
    for (int i = 0; i < page.OptionPageControl->count(); ++i)
        captions << page.OptionPageControl->tabText(i);
    EXPECT_EQ(captions, expected);
}

TEST_F(PagesOption, PreviewViewShowsTheFramesOfTheTransition)
{
    // The preview runs its first transition after setup, so the test waits up to 30 seconds for it
    // to finish before comparing frames.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.PicShow->Busy(); }, 30000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(page.PicShowPreview->Frame().isNull());
    EXPECT_EQ(page.PicShowPreview->Frame(), page.PicShow->CurrentFrame());
    EXPECT_EQ(page.PicShowPreview->size(), QSize(153, 113));
    EXPECT_EQ(page.PicShowPreview->cursor().shape(), Qt::PointingHandCursor);
}
