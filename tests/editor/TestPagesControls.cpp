// The small controls of the pages: check tree, colour picker, radio group, web addresses.

#include "controls/TCheckTreeView.h"
#include "controls/TColorPickerButton.h"
#include "controls/TRadioGroup.h"
#include "editor/TWebAddress.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Two groups of three leaves: positions 0 (group), 1-3, 4 (group), 5-7.
struct PagesCheckTree : ::testing::Test {
    // Shown on screen by SetUp, so that check box rectangles have real geometry to click.
    TCheckTreeView tree;
    void SetUp() override
    {
        // Leaf 2 of group 1 is added at position 6, with image index 1*10+2 = 12 and selected
        // index 1*4+2 = 6. Groups get image index -1.
        for (int g = 0; g < 2; ++g) {
            QTreeWidgetItem* group = tree.AddNode(nullptr, QStringLiteral("Group %1").arg(g), -1, g * 4);
            for (int leaf = 1; leaf <= 3; ++leaf)
                tree.AddNode(group, QStringLiteral("Leaf %1").arg(leaf), g * 10 + leaf, g * 4 + leaf);
        }
        // expandAll and waiting for exposure give every leaf an on-screen row before any click.
        tree.resize(300, 300);
        tree.expandAll();
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    }
    // Checked state of every position, in order from 0 to 7.
    std::vector<bool> States() const
    {
        std::vector<bool> states;
        for (int i = 0; i < tree.NodeCount(); ++i)
            states.push_back(tree.Checked(i));
        return states;
    }
    // Clicks the centre of a node's check box in viewport coordinates. An empty rectangle ends the
    // helper with a fatal failure before any click.
    void ClickBox(int position)
    {
        const QRect box = tree.CheckBoxRect(tree.NodeAt(position));
        ASSERT_FALSE(box.isEmpty());
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, box.center());
    }
};

}  // namespace

TEST_F(PagesCheckTree, PositionsCountEveryNodeInAddingOrder)
{
    ASSERT_EQ(tree.NodeCount(), 8);
    // Positions count groups and leaves alike, so position 6 is group 1's second leaf.
    EXPECT_EQ(TCheckTreeView::ImageIndex(tree.NodeAt(0)), -1);
    EXPECT_EQ(TCheckTreeView::ImageIndex(tree.NodeAt(6)), 12);
    EXPECT_EQ(TCheckTreeView::SelectedIndex(tree.NodeAt(6)), 6);
    EXPECT_EQ(tree.NodeAt(6)->parent(), tree.NodeAt(4));
    EXPECT_EQ(tree.PositionOf(tree.NodeAt(5)), 5);
    // One past the last position gives null.
    EXPECT_EQ(tree.NodeAt(8), nullptr);
}

TEST_F(PagesCheckTree, ClickOnGroupBoxGivesItsChildrenTheNewStateThenReports)
{
    QSignalSpy asked(&tree, &TCheckTreeView::CheckChanging);
    QSignalSpy changed(&tree, &TCheckTreeView::CheckChanged);
    // A click on group 1's box checks the group and its three leaves. It asks and reports once,
    // for the group, not once per leaf.
    ClickBox(4);
    EXPECT_EQ(States(), (std::vector<bool>{false, false, false, false, true, true, true, true}));
    ASSERT_EQ(asked.count(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QTreeWidgetItem*>(), tree.NodeAt(4));

    // A second click clears the group and its leaves and gives a second report.
    ClickBox(4);
    EXPECT_EQ(States(), std::vector<bool>(8, false));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(PagesCheckTree, ClickOnLeafBoxTogglesOnlyThatLeafAndKeepsTheSelection)
{
    // Selecting node 1 first shows that a box click on node 2 does not move the current item.
    tree.setCurrentItem(tree.NodeAt(1));
    ClickBox(2);
    EXPECT_EQ(States(), (std::vector<bool>{false, false, true, false, false, false, false, false}));
    EXPECT_EQ(tree.currentItem(), tree.NodeAt(1));
}

TEST_F(PagesCheckTree, RefusedChangeLeavesEveryStateAndReportsNothing)
{
    // SetChecked gives leaf 5 a state without any signal.
    tree.SetChecked(5, true);
    // The handler clears *can on every CheckChanging, so the group click is refused. The group and
    // its other leaves stay unchecked, leaf 5 stays checked, and CheckChanged never fires.
    QObject::connect(&tree, &TCheckTreeView::CheckChanging, &tree, [](QTreeWidgetItem*, bool* can) { *can = false; });
    QSignalSpy changed(&tree, &TCheckTreeView::CheckChanged);
    ClickBox(4);
    EXPECT_EQ(States(), (std::vector<bool>{false, false, false, false, false, true, false, false}));
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(PagesCheckTree, SettingByPositionNeverCascadesNorReports)
{
    QSignalSpy asked(&tree, &TCheckTreeView::CheckChanging);
    QSignalSpy changed(&tree, &TCheckTreeView::CheckChanged);
    // Checking group 0 by position leaves its leaves unchecked, and neither signal fires.
    tree.SetChecked(0, true);
    tree.SetChecked(7, true);
    EXPECT_EQ(States(), (std::vector<bool>{true, false, false, false, false, false, false, true}));
    EXPECT_EQ(asked.count() + changed.count(), 0);
}

TEST_F(PagesCheckTree, ClickOnCaptionSelectsWithoutChecking)
{
    QSignalSpy clicked(&tree, &TCheckTreeView::Clicked);
    const QRect box = tree.CheckBoxRect(tree.NodeAt(6));
    // A point 12 pixels right of node 6's box, on the same row, lies on its caption.
    const QPoint caption(box.right() + 12, box.center().y());
    EXPECT_FALSE(tree.IsOnCheckBox(caption));
    EXPECT_TRUE(tree.IsOnCheckBox(box.center()));
    // Clicking there selects node 6 without checking anything, and Clicked carries the viewport
    // point.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, caption);
    EXPECT_EQ(tree.currentItem(), tree.NodeAt(6));
    EXPECT_EQ(States(), std::vector<bool>(8, false));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toPoint(), caption);
}

TEST(PagesColorPicker, ChoiceFromPaletteReportsTheColourOnlyWhenItChanges)
{
    TColorPickerButton picker;
    QSignalSpy changed(&picker, &TColorPickerButton::Changed);
    // SetSelectionColor is silent, and ChooseColor reports only a colour that differs from the
    // current one.
    picker.SetSelectionColor(0x0000FF);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(picker.SelectionColor(), 0x0000FF);
    picker.ChooseColor(0x0000FF);
    EXPECT_EQ(changed.count(), 0);
    picker.ChooseColor(0x00FF00);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 0x00FF00);
    // Stored colours keep red in the low byte: 0x123456 is red 0x56, green 0x34 and blue 0x12, and
    // FromQColor turns that QColor back into 0x123456.
    EXPECT_EQ(TColorPickerButton::ToQColor(0x00FF00), QColor(0, 255, 0));
    EXPECT_EQ(TColorPickerButton::ToQColor(0x123456), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(TColorPickerButton::FromQColor(QColor(0x56, 0x34, 0x12)), 0x123456);
}

TEST(PagesColorPicker, CustomEntryIsLastAndUsesTheColourDialog)
{
    TColorPickerButton picker;
    ASSERT_NE(picker.menu(), nullptr);
    const QList<QAction*> actions = picker.menu()->actions();
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_EQ(actions.last()->text(), QStringLiteral("Custom..."));
    EXPECT_EQ(picker.Spacing(), 8);

    QColor offered;
    std::optional<QColor> answer = QColor(1, 2, 3);
    // ColorDialog is replaced by a function that records the colour offered and returns answer; an
    // empty optional stands for Cancel.
    picker.ColorDialog = [&](const QColor& initial, QWidget*) {
        offered = initial;
        return answer;
    };
    // 0x0000FF is red in the stored layout, so the dialog is offered QColor(255, 0, 0).
    picker.SetSelectionColor(0x0000FF);
    QSignalSpy changed(&picker, &TColorPickerButton::Changed);
    actions.last()->trigger();
    EXPECT_EQ(offered, QColor(255, 0, 0));
    // The answer QColor(1, 2, 3) is stored as 0x030201 and reported once.
    EXPECT_EQ(picker.SelectionColor(), 0x030201);
    EXPECT_EQ(changed.count(), 1);

    answer.reset();  // Cancel
    // With the dialog cancelled, the colour and the report count both stay.
    picker.ChooseCustomColor();
    EXPECT_EQ(picker.SelectionColor(), 0x030201);
    EXPECT_EQ(changed.count(), 1);
}

TEST(PagesRadioGroup, ItemIndexFollowsTheCheckedButtonAndMinusOneMeansNone)
{
    TRadioGroup group(QStringLiteral("Play order:"), {QStringLiteral("Repeat"), QStringLiteral("Random")}, 2);
    QSignalSpy changed(&group, &TRadioGroup::Changed);
    // No button is checked at the start, so ItemIndex is -1.
    EXPECT_EQ(group.ItemIndex(), -1);
    group.SetItemIndex(1);
    EXPECT_EQ(group.ItemIndex(), 1);
    group.Button(0)->click();
    EXPECT_EQ(group.ItemIndex(), 0);
    group.SetItemIndex(-1);
    EXPECT_EQ(group.ItemIndex(), -1);
    // With the index already -1, the out-of-range 7 leaves -1 and adds no report. The three
    // reports come from setting 1, the click on 0, and setting -1.
    group.SetItemIndex(7);
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_EQ(changed.count(), 3);
}

// One address and the form it should open with.
struct AddressCase {
    const char* text;
    const char* opened;  // nullptr: refused
};

class PagesWebAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(PagesWebAddress, OnlyHttpAndHttpsAreOpenedAndBareNamesGetHttp)
{
    const AddressCase& c = GetParam();
    QString reason;
    // When the address is refused, reason must be non-empty.
    const std::optional<QString> address = WebAddressWithScheme(QString::fromUtf8(c.text), &reason);
    if (c.opened == nullptr) {
        EXPECT_FALSE(address.has_value()) << c.text;
        EXPECT_FALSE(reason.isEmpty());
    } else {
        ASSERT_TRUE(address.has_value()) << c.text << ": " << reason.toStdString();
        EXPECT_EQ(*address, QString::fromUtf8(c.opened));
    }
}

// The accepted cases show surrounding spaces trimmed, a scheme kept in the case it was written,
// and a host with a port given http. Other schemes, blank text and a scheme with no host are
// refused.
INSTANTIATE_TEST_SUITE_P(Pages, PagesWebAddress,
                         ::testing::Values(AddressCase{"www.example.com", "http://www.example.com"},
                                           AddressCase{"  example.com/order?id=3 ", "http://example.com/order?id=3"},
                                           AddressCase{"http://example.com", "http://example.com"},
                                           AddressCase{"HTTPS://Example.com/a", "HTTPS://Example.com/a"},
                                           AddressCase{"localhost:8080/shop", "http://localhost:8080/shop"},
                                           AddressCase{"ftp://example.com/file", nullptr},
                                           AddressCase{"file:///etc/passwd", nullptr},
                                           AddressCase{"mailto:someone@example.com", nullptr},
                                           AddressCase{"javascript:alert(1)", nullptr}, AddressCase{"", nullptr},
                                           AddressCase{"   ", nullptr}, AddressCase{"http://", nullptr}));

TEST_F(PagesCheckTree, SpaceOnTheCurrentNodeIsAClickOnItsBox)
{
    // Space on the current node 0 toggles it like a click on its box: the group and its three
    // leaves are checked, with one report.
    tree.setFocus();
    tree.setCurrentItem(tree.NodeAt(0));
    QSignalSpy changed(&tree, &TCheckTreeView::CheckChanged);
    QTest::keyClick(&tree, Qt::Key_Space);
    EXPECT_EQ(States(), (std::vector<bool>{true, true, true, true, false, false, false, false}));
    EXPECT_EQ(changed.count(), 1);
}
