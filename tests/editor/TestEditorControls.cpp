// The page-selector button, the file list box and the texts of its rows.

#include "controls/TTavRadioButton.h"
#include "controls/TTeListBoxFile.h"
#include "editor/TMediaRowText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// Builds three 120x33 buttons on one shown parent, stacked at y 0, 40 and 80 so they never
// overlap: a and b share group 1 and other is alone in group 2. Both a and other start active, so
// each group begins with exactly one active button, and a test can check that a change in group 1
// does not reach group 2.
struct SelectorGroup {
    QWidget parent;
    TTavRadioButton* a;
    TTavRadioButton* b;
    TTavRadioButton* other;  // another group on the same parent
    SelectorGroup()
    {
        a = new TTavRadioButton(&parent);
        b = new TTavRadioButton(&parent);
        other = new TTavRadioButton(&parent);
        // The chained assignment gives a and b the same GroupIndex; in these tests only buttons
        // with equal GroupIndex turn each other off.
        a->GroupIndex = b->GroupIndex = 1;
        other->GroupIndex = 2;
        for (TTavRadioButton* button : {a, b, other})
            button->resize(120, 33);
        b->move(0, 40);
        other->move(0, 80);
        a->SetFocuse(true);
        other->SetFocuse(true);
        parent.resize(130, 130);
        parent.show();
    }
};

}  // namespace

// The click point (50, 15) lies inside b's 120x33 area. Pressing b must turn a off because it
// shares group 1, but must leave other on because it is in group 2, and Click must fire once.
TEST(TavRadioButton, PressingAnInactiveButtonMakesItTheOnlyActiveOneOfItsGroup)
{
    SelectorGroup g;
    QSignalSpy clicks(g.b, &TTavButton::Click);
    QTest::mouseClick(g.b, Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_TRUE(g.b->Focuse());
    EXPECT_FALSE(g.a->Focuse());
    EXPECT_TRUE(g.other->Focuse());
    EXPECT_EQ(clicks.count(), 1);

    // Pressing the active button changes nothing but still clicks.
    QTest::mouseClick(g.b, Qt::LeftButton, {}, QPoint(50, 15));
    // A second press on the already active b changes no state, yet the spy count rises from 1 to
    // 2, so Click is emitted for every press whether or not the state changed.
    EXPECT_TRUE(g.b->Focuse());
    EXPECT_EQ(clicks.count(), 2);
}

// Turning a off in code does not pass activity to b, so group 1 ends with no active button, while
// group 2 keeps its own.
TEST(TavRadioButton, ClearingFocuseInCodeLeavesTheGroupWithoutActiveButton)
{
    SelectorGroup g;
    g.a->SetFocuse(false);
    EXPECT_FALSE(g.a->Focuse());
    EXPECT_FALSE(g.b->Focuse());
    EXPECT_TRUE(g.other->Focuse());
}

// The first three setters are expected to cause no repaint, so LED size 11, red and an empty
// caption must already be the values a new button holds. Only the two real changes, 11 to 13 and
// the empty caption to "Media", count, so the total rises by exactly 2.
TEST(TavRadioButton, PropertySettersRepaintOnlyOnChange)
{
    TTavRadioButton button;
    const int before = button.RepaintCount();
    button.SetLedSize(11);
    button.SetActiveColor(Qt::red);
    button.SetCaption(QString());
    EXPECT_EQ(button.RepaintCount(), before);
    button.SetLedSize(13);
    button.SetCaption(QStringLiteral("Media"));
    EXPECT_EQ(button.RepaintCount(), before + 2);
}

TEST(TavRadioButton, ActiveButtonShowsBracketAndLitLight)
{
    SelectorGroup g;
    g.a->SetCaption(QStringLiteral("Publisher"));
    // Nothing here sets the active colour, so the red looked for is the colour a new button uses.
    // The same two points are sampled on the active a and the inactive b.
    const QImage active = g.a->grab().toImage();
    const QImage inactive = g.b->grab().toImage();
    // Lit centre of the light at (114, 16) and the bracket's top line at (50, 0).
    EXPECT_EQ(QColor(active.pixel(114, 16)), QColor(Qt::red));
    EXPECT_EQ(QColor(active.pixel(50, 0)), QColor(Qt::red));
    EXPECT_NE(QColor(inactive.pixel(114, 16)), QColor(Qt::red));
    EXPECT_NE(QColor(inactive.pixel(50, 0)), QColor(Qt::red));
}

namespace {

// Scans every row but only the columns from 0 up to right, and returns on the first pure-red
// pixel. Callers pass 95 so that the light, centred near x 114, never counts as red text.
bool HasRedText(const QImage& image, int right)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < right; ++x)
            if (QColor(image.pixel(x, y)) == QColor(Qt::red))
                return true;
    return false;
}

}  // namespace

TEST(TavRadioButton, MouseOverAnInactiveButtonPaintsItsCaptionInTheActiveColour)
{
    SelectorGroup g;
    g.b->SetCaption(QStringLiteral("Media"));
    g.a->SetCaption(QStringLiteral("Publisher"));
    EXPECT_FALSE(HasRedText(g.b->grab().toImage(), 95));
    // Local, scene and global positions are all (10, 10), which lies inside both buttons. The same
    // event object is sent to b and then to a.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(g.b, &enter);
    QApplication::sendEvent(g.a, &enter);
    EXPECT_TRUE(g.b->MouseInside());
    EXPECT_TRUE(HasRedText(g.b->grab().toImage(), 95));
    // The active button keeps its font colour (only its bracket is red, at the edges).
    const QImage active = g.a->grab().toImage().copy(2, 2, 95, 29);
    EXPECT_FALSE(HasRedText(active, active.width()));
    // A plain Leave event is enough to clear MouseInside.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(g.b, &leave);
    EXPECT_FALSE(g.b->MouseInside());
}

TEST(TeListBoxFile, RowsAreSixtyPixelsAndAskTheOwnerForTheirTexts)
{
    TTeListBoxFile box;
    box.resize(300, 200);
    int asked = 0;
    box.OnGetValue = [&](TTeListBoxFile*, int index, QString& caption, QString& fileName, QString& info,
                         QString& size) {
        ++asked;
        caption = QStringLiteral("Row %1").arg(index);
        fileName = QStringLiteral("/nowhere/file.jpg");
        info = QStringLiteral("Width: 1 Height: 1");
        size = QStringLiteral("Size: 1 KB");
    };
    box.AddEmptyRows(10);
    box.show();
    // A 200 px high box shows three full 60 px rows and part of a fourth. The limit of 2 * 4
    // therefore allows each of the four visible rows to be asked twice during one grab, but never
    // all ten rows.
    EXPECT_EQ(box.visualItemRect(box.item(0)).height(), TTeListBoxFile::ItemHeight);
    box.grab();
    EXPECT_GT(asked, 0);
    EXPECT_LE(asked, 2 * 4);  // only the visible rows are drawn

    asked = 0;
    // Without a handler the box must still paint, and the point (60, 10) in the first row stays
    // white because no texts were filled in.
    box.OnGetValue = nullptr;
    const QImage blank = box.grab().toImage();
    EXPECT_EQ(QColor(blank.pixel(60, 10)), QColor(Qt::white));
}

// Each case has a name for the failure message, an action applied to a fresh box, and the number
// of OnChanged calls that action must raise.
struct SelectionCase {
    const char* Name;
    std::function<void(TTeListBoxFile&)> Change;
    int ExpectedChanged;
};

// Only a selection change the user makes raises OnChanged, once; changes made by code
// raise nothing (their caller notifies when it wants to).
TEST(TeListBoxFile, OnlySelectionChangesByTheUserRaiseOnChanged)
{
    // Mouse events for a list go to its viewport, so the click hits the centre of the row's
    // rectangle in viewport coordinates.
    auto click = [](TTeListBoxFile& box, int row) {
        QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, box.visualItemRect(box.item(row)).center());
    };
    const std::vector<SelectionCase> cases = {
        {"row set by code", [](TTeListBoxFile& box) { box.setCurrentRow(2); }, 0},
        {"box cleared by code", [](TTeListBoxFile& box) { box.clear(); }, 0},
        {"item selected by code", [](TTeListBoxFile& box) { box.item(0)->setSelected(true); }, 0},
        {"selected row removed by code", [](TTeListBoxFile& box) { delete box.takeItem(1); }, 0},
        {"click on another row", [&](TTeListBoxFile& box) { click(box, 2); }, 1},
        {"click on the selected row", [&](TTeListBoxFile& box) { click(box, 1); }, 0},
        {"arrow key", [](TTeListBoxFile& box) { QTest::keyClick(&box, Qt::Key_Down); }, 1},
        {"click below the last row, which clears the selection",
         [](TTeListBoxFile& box) {
             QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(20, box.viewport()->height() - 3));
         },
         1},
    };
    // Each case gets a new box. It is four rows high but holds three rows, so the viewport keeps a
    // strip below the third row, which ends at 3 * ItemHeight; the last case clicks inside that
    // strip.
    for (const SelectionCase& c : cases) {
        TTeListBoxFile box;
        box.resize(300, 4 * TTeListBoxFile::ItemHeight);
        box.AddEmptyRows(3);
        box.show();
        box.setFocus();
        // Row 1 is made current before the handler exists, so this setup itself is never counted.
        box.setCurrentRow(1);
        int changed = 0;
        box.OnChanged = [&](TTeListBoxFile* sender) {
            EXPECT_EQ(sender, &box);
            ++changed;
        };
        // The arrow case moves from row 1 to row 2, and clicking row 1 changes nothing because it
        // is already current; both are counted as user changes only when the row moves.
        c.Change(box);
        EXPECT_EQ(changed, c.ExpectedChanged) << c.Name;
    }
}

// The fields fill one TItemRecord. The cases named "web" use Offset -5, and their size line reads
// 0 KB whatever Size holds, for example 777 in the web flash case.
struct RowCase {
    const char* Name;
    quint8 Kind;
    qint32 Offset;
    qint32 Size, Width, Height, Length;
    const char* Info;
    const char* SizeText;
};

// Local sizes are bytes divided by 1000, rounded half up, with a floor of 1 KB: 1500 gives 2, 2500
// gives 3, and both 999 and 0 give 1. Length is read as seconds and shown as mm:ss with no cap on
// the minutes, so 125 gives 02:05 and 3725 gives 62:05. For flash, Length is shown as a frame
// count instead.
TEST(MediaRowText, InformationAndSizeLinesFollowTheKind)
{
    const RowCase cases[] = {
        {"image", KindImage, -1, 1500, 640, 480, 0, "Width: 640 Height: 480", "Size: 2 KB"},
        {"999 bytes", KindImage, -1, 999, 1, 1, 0, "Width: 1 Height: 1", "Size: 1 KB"},
        {"empty file", KindImage, -1, 0, 1, 1, 0, "Width: 1 Height: 1", "Size: 1 KB"},
        {"grouped", KindImage, -1, 1234567, 800, 600, 0, "Width: 800 Height: 600", "Size: 1,235 KB"},
        {"half rounds up", KindImage, -1, 2500, 1, 1, 0, "Width: 1 Height: 1", "Size: 3 KB"},
        {"flash", KindFlash, -1, 5000, 400, 300, 120, "Frame: 120 Width: 400 Height: 300", "Size: 5 KB"},
        {"movie", KindMovie, -1, 1000, 320, 240, 125, "Length: 02:05 Width: 320 Height: 240", "Size: 1 KB"},
        {"long real", KindReal, -1, 1000, 1, 2, 3725, "Length: 62:05 Width: 1 Height: 2", "Size: 1 KB"},
        {"audio", KindAudio, -1, 1000, 0, 0, 59, "Length: 00:59", "Size: 1 KB"},
        {"no kind", KindNone, -1, 1000, 0, 0, 0, "", "Size: 1 KB"},
        {"web flash", KindFlash, -5, 777, 400, 300, 0, "Sockwave Flash", "Size: 0 KB"},
        {"web movie", KindMovie, -5, 0, 0, 0, 0, "Windows Media Player Channel", "Size: 0 KB"},
        {"web real", KindReal, -5, 0, 0, 0, 0, "Realplayer Channel", "Size: 0 KB"},
        {"web image", KindImage, -5, 0, 0, 0, 0, "", "Size: 0 KB"},
    };
    for (const RowCase& c : cases) {
        TItemRecord record;
        record.Kind = c.Kind;
        record.Offset = c.Offset;
        record.Size = c.Size;
        record.Width = c.Width;
        record.Height = c.Height;
        record.Length = c.Length;
        QString info, size;
        // The C locale fixes the separators, so the expected strings do not depend on the locale
        // of the machine running the test.
        MediaRowTexts(record, QLocale::c(), info, size);
        EXPECT_EQ(info, QString::fromLatin1(c.Info)) << c.Name;
        EXPECT_EQ(size, QString::fromLatin1(c.SizeText)) << c.Name;
    }
}

// The byte count is divided by 1,000,000 and shown with two decimals, so 1048576 gives 1.05.
// 3,000,000,000 does not fit in a 32-bit int, hence the LL literal. The German locale switches the
// decimal mark to a comma.
TEST(MediaRowText, MegabytesUseDecimalUnitsAndTwoDecimals)
{
    EXPECT_EQ(FormatMegabytes(0, QLocale::c()), QStringLiteral("0.00 MB"));
    EXPECT_EQ(FormatMegabytes(4500000, QLocale::c()), QStringLiteral("4.50 MB"));
    EXPECT_EQ(FormatMegabytes(1048576, QLocale::c()), QStringLiteral("1.05 MB"));
    EXPECT_EQ(FormatMegabytes(3000000000LL, QLocale::c()), QStringLiteral("3,000.00 MB"));
    EXPECT_EQ(FormatMegabytes(1234567, QLocale(QLocale::German)), QStringLiteral("1,23 MB"));
}
