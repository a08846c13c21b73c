// The tip of the day: the tips file, the "TipsIndex" and "ShowTips" rules, wrap-around
// browsing and the start-up offer.

#include "TestSupport.h"
#include "editor/TdlgTipOfTheDay.h"
#include "system/UnitGlobe.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Tip i reads "Tip i". With five tips, index 4 is the last and 5 is one past the end.
const QStringList FiveTips = {"Tip zero.", "Tip one.", "Tip two.", "Tip three.", "Tip four."};

class TipTest : public ::testing::Test {
protected:
    // Joins the tips with lineBreak and adds one more at the end. It writes into the temporary
    // settings folder, truncating any earlier file of that name, and returns the full path.
    QString WriteTips(const QStringList& tips, const char* lineBreak = "\n", const QString& name = "tips.dat")
    {
        const QString path = m_settings.Path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(tips.join(QString::fromLatin1(lineBreak)).toUtf8());
        file.write(lineBreak);
        return path;
    }

    // Reads a stored value by name, for example "TipsIndex" or "ShowTips".
    static QVariant Stored(const char* value) { return OpenRegistryKey()->value(QString::fromLatin1(value)); }
    static void Store(const char* value, const QVariant& data)
    {
        OpenRegistryKey()->setValue(QString::fromLatin1(value), data);
    }

    // Shows the tip of the day as the program does; check runs while the modal dialog is
    // open, then the dialog is closed with OK. Returns ShowTipOfTheDay's result.
    static bool Offer(const QString& file, TTipShowMode mode, const std::function<void(TdlgTipOfTheDay&)>& check)
    {
        // ran records whether the dialog was actually seen and checked.
        bool ran = false;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<TdlgTipOfTheDay*>(QApplication::activeModalWidget());
            if (!dialog) {
                timer.start(10);  // not open yet: look again
                return;
            }
            ran = true;
            check(*dialog);
            // The dialog is closed with OK, as a user would close it, so that it saves its state.
            dialog->btnOK->click();
        });
        timer.start(0);
        // The call blocks inside the dialog's modal loop while the dialog is open. If it decides
        // not to show anything it returns false, and the still-polling timer is destroyed with
        // this frame.
        const bool shown = ShowTipOfTheDay(file, mode);
        // The result must match what happened: claiming a dialog that never opened fails, and so
        // does returning false after one did open.
        EXPECT_EQ(shown, ran);
        return shown;
    }

    TTempSettings m_settings;
};

TEST_F(TipTest, LoadTipsTakesEitherLineBreak)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList tips;
    };
    // Each case writes raw bytes and compares the parsed list. CR, LF and CRLF all end a line, a
    // final break adds no empty tip, an inner blank line stays as an empty tip, and the bytes are
    // read as UTF-8.
    const Case cases[] = {
        {"LF", "one\ntwo\nthree\n", {"one", "two", "three"}},
        {"CRLF", "one\r\ntwo\r\nthree\r\n", {"one", "two", "three"}},
        {"CR", "one\rtwo\rthree", {"one", "two", "three"}},
        {"mixed", "one\r\ntwo\nthree\r\n", {"one", "two", "three"}},
        {"no final break", "one\ntwo", {"one", "two"}},
        {"empty line is an empty tip", "one\n\nthree\n", {"one", "", "three"}},
        {"UTF-8 text", "Caf\xc3\xa9 tips\n", {QString::fromUtf8("Caf\xc3\xa9 tips")}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        const QString path = m_settings.Path() + QStringLiteral("/case.dat");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        EXPECT_EQ(LoadTips(path), c.tips) << c.name;
    }
    // A missing file gives an empty list rather than an error.
    EXPECT_TRUE(LoadTips(m_settings.Path() + QStringLiteral("/missing.dat")).isEmpty());
}

TEST_F(TipTest, DialogLayout)
{
    TdlgTipOfTheDay dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tip of the Day"));
    EXPECT_EQ(dialog.size(), QSize(418, 244));
    EXPECT_EQ(dialog.LabelHeading->text(), QStringLiteral("Did you know . . ."));
    EXPECT_TRUE(dialog.LabelHeading->font().bold());
    EXPECT_EQ(dialog.LabelHeading->font().pixelSize(), 19);
    EXPECT_EQ(dialog.cbShow->text(), QStringLiteral("&Show tips on start"));
    EXPECT_TRUE(dialog.cbShow->isChecked());
    EXPECT_EQ(dialog.btnPrevious->text(), QStringLiteral("< &Previous"));
    EXPECT_EQ(dialog.btnNext->text(), QStringLiteral("&Next >"));
    EXPECT_EQ(dialog.btnOK->text(), QStringLiteral("OK"));
    EXPECT_TRUE(dialog.btnOK->isDefault());
    EXPECT_TRUE(dialog.MemoTip->isReadOnly());
    // The image bar must have its picture loaded.
    EXPECT_FALSE(dialog.ImageBar->pixmap().isNull());
}

// First start: tip 0 with the box checked; closing stores the next index and the choice,
// and the following start shows tip 1.
TEST_F(TipTest, FirstStartShowsTipZeroAndStoresTheNextIndex)
{
    const QString file = WriteTips(FiveTips);
    // The settings are fresh, so ShowTips is absent and this counts as a first start.
    ASSERT_FALSE(OpenRegistryKey()->contains(QStringLiteral("ShowTips")));
    EXPECT_TRUE(Offer(file, TTipShowMode::AtStartup, [](TdlgTipOfTheDay& d) {
        EXPECT_EQ(d.TipIndex, 0);
        EXPECT_EQ(d.MemoTip->toPlainText(), QStringLiteral("Tip zero."));
        EXPECT_TRUE(d.cbShow->isChecked());
        // Both browse buttons stay enabled at index 0 because browsing wraps around.
        EXPECT_TRUE(d.btnPrevious->isEnabled());
        EXPECT_TRUE(d.btnNext->isEnabled());
        EXPECT_TRUE(d.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << "above the splash window";
    }));
    // Closing at tip 0 stores 1, and the next start shows tip 1 and stores 2.
    EXPECT_EQ(Stored("TipsIndex").toInt(), 1);
    EXPECT_EQ(Stored("ShowTips").toInt(), 1);

    EXPECT_TRUE(Offer(file, TTipShowMode::AtStartup,
                      [](TdlgTipOfTheDay& d) { EXPECT_EQ(d.MemoTip->toPlainText(), QStringLiteral("Tip one.")); }));
    EXPECT_EQ(Stored("TipsIndex").toInt(), 2);
}

TEST_F(TipTest, UncheckedStopsTheStartupTipButTheMenuStillOpensIt)
{
    const QString file = WriteTips(FiveTips);
    // A click toggles the box from its default checked state to unchecked.
    ASSERT_TRUE(Offer(file, TTipShowMode::AtStartup, [](TdlgTipOfTheDay& d) { d.cbShow->click(); }));
    EXPECT_EQ(Stored("ShowTips").toInt(), 0);
    EXPECT_EQ(Stored("TipsIndex").toInt(), 1);

    // No dialog at start-up: Offer fails the test if one opens.
    EXPECT_FALSE(Offer(file, TTipShowMode::AtStartup, [](TdlgTipOfTheDay&) {}));
    // Nothing was shown, so the index is not advanced.
    EXPECT_EQ(Stored("TipsIndex").toInt(), 1);

    // Always mode ignores ShowTips. The box reflects the stored 0, and the dialog is not kept on
    // top outside start-up.
    EXPECT_TRUE(Offer(file, TTipShowMode::Always, [](TdlgTipOfTheDay& d) {
        EXPECT_EQ(d.MemoTip->toPlainText(), QStringLiteral("Tip one."));
        EXPECT_FALSE(d.cbShow->isChecked());
        EXPECT_FALSE(d.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }));
    EXPECT_EQ(Stored("ShowTips").toInt(), 0);
    EXPECT_EQ(Stored("TipsIndex").toInt(), 2);
}

TEST_F(TipTest, ShowTipsValueRules)
{
    const QString file = WriteTips(FiveTips);
    struct Case {
        const char* name;
        QVariant stored;
        bool shown;
    };
    const Case cases[] = {
        {"unreadable text counts as 1", QVariant(QStringLiteral("yes please")), true},
        {"1 shows", QVariant(1), true},
        {"0 hides", QVariant(0), false},
        {"only the low 8 bits count: 256 hides", QVariant(256), false},
        {"257 shows", QVariant(257), true},
    };
    for (const Case& c : cases) {
        Store("ShowTips", c.stored);
        // A dialog closed with OK writes the box's checked state back; the next case overwrites
        // that value before its own offer.
        EXPECT_EQ(Offer(file, TTipShowMode::AtStartup, [](TdlgTipOfTheDay&) {}), c.shown) << c.name;
    }
    OpenRegistryKey()->remove(QStringLiteral("ShowTips"));
    Store("TipsIndex", 0);
    // A missing value is written as 1 at start-up even before the dialog closes.
    EXPECT_TRUE(Offer(file, TTipShowMode::AtStartup, [](TdlgTipOfTheDay&) {
        EXPECT_EQ(OpenRegistryKey()->value(QStringLiteral("ShowTips")).toInt(), 1);
    }));
}

TEST_F(TipTest, IndexPastTheEndShowsTipZero)
{
    const QString file = WriteTips(FiveTips);
    // Here 5 is one past the last tip. Every case must show tip 0, which rules out a modulo:
    // 2147483647 % 5 is 2. The stored value afterwards is 1, so the index was reset before it was
    // advanced.
    for (int stored : {5, 100, 2147483647}) {
        Store("TipsIndex", stored);
        Offer(file, TTipShowMode::Always, [stored](TdlgTipOfTheDay& d) {
            EXPECT_EQ(d.TipIndex, 0) << stored;
            EXPECT_EQ(d.MemoTip->toPlainText(), QStringLiteral("Tip zero.")) << stored;
        });
        EXPECT_EQ(Stored("TipsIndex").toInt(), 1) << stored;
    }
}

TEST_F(TipTest, UnreadableIndexStartsAtZero)
{
    const QString file = WriteTips(FiveTips);
    Store("TipsIndex", QStringLiteral("third"));
    Offer(file, TTipShowMode::Always, [](TdlgTipOfTheDay& d) {
        EXPECT_EQ(d.MemoTip->toPlainText(), QStringLiteral("Tip zero."));
        // The unreadable text is already rewritten as 0 while the dialog is still open.
        EXPECT_EQ(OpenRegistryKey()->value(QStringLiteral("TipsIndex")).toInt(), 0);
    });
    EXPECT_EQ(Stored("TipsIndex").toInt(), 1);
}

TEST_F(TipTest, PreviousAndNextWrapAround)
{
    const QString file = WriteTips(FiveTips);
    Offer(file, TTipShowMode::Always, [](TdlgTipOfTheDay& d) {
        ASSERT_EQ(d.TipIndex, 0);
        // Previous from 0 wraps to 4, the last of five, and Next from 4 wraps back to 0.
        d.btnPrevious->click();
        EXPECT_EQ(d.TipIndex, 4);
        EXPECT_EQ(d.MemoTip->toPlainText(), QStringLiteral("Tip four."));
        d.btnNext->click();
        EXPECT_EQ(d.TipIndex, 0);
        EXPECT_EQ(d.MemoTip->toPlainText(), QStringLiteral("Tip zero."));
        d.btnNext->click();
        d.btnNext->click();
        EXPECT_EQ(d.MemoTip->toPlainText(), QStringLiteral("Tip two."));
        d.btnPrevious->click();
        d.btnPrevious->click();
        d.btnPrevious->click();
        EXPECT_EQ(d.TipIndex, 4);
    });
    // The last tip was seen: the next start begins again at the first.
    EXPECT_EQ(Stored("TipsIndex").toInt(), 5);
    Offer(file, TTipShowMode::Always,
          [](TdlgTipOfTheDay& d) { EXPECT_EQ(d.MemoTip->toPlainText(), QStringLiteral("Tip zero.")); });
}

TEST_F(TipTest, TipsFilesWithEitherLineBreakShowTheSameTips)
{
    for (const char* lineBreak : {"\n", "\r\n"}) {
        const QString file = WriteTips(FiveTips, lineBreak);
        Store("TipsIndex", 3);
        // Both line-break styles must give the same list. Stored index 3 shows "Tip three." and
        // Next moves on to "Tip four.".
        Offer(file, TTipShowMode::Always, [&](TdlgTipOfTheDay& d) {
            EXPECT_EQ(d.Tips, FiveTips);
            EXPECT_EQ(d.MemoTip->toPlainText(), QStringLiteral("Tip three."));
            d.btnNext->click();
            EXPECT_EQ(d.MemoTip->toPlainText(), QStringLiteral("Tip four."));
        });
    }
}

TEST_F(TipTest, MissingTipsFileGivesAnEmptyBoxWithoutBrowsing)
{
    Store("TipsIndex", 3);
    // With no tips file the box is empty and the browse buttons are disabled, but OK still closes
    // the dialog.
    Offer(m_settings.Path() + QStringLiteral("/no-such-tips.dat"), TTipShowMode::Always, [](TdlgTipOfTheDay& d) {
        EXPECT_TRUE(d.MemoTip->toPlainText().isEmpty());
        EXPECT_FALSE(d.btnPrevious->isEnabled());
        EXPECT_FALSE(d.btnNext->isEnabled());
        EXPECT_TRUE(d.btnOK->isEnabled());
    });
    // The stored index still advances from 3 to 4 although no tip was shown.
    EXPECT_EQ(Stored("TipsIndex").toInt(), 4);
}

// Closing with the frame's close button or Escape saves the state just as OK does, once.
TEST_F(TipTest, EveryWayOfClosingSavesTheState)
{
    const QString file = WriteTips(FiveTips);
    {
        TdlgTipOfTheDay dialog;
        // The dialog is used directly here, without ShowTipOfTheDay. The file name is set before
        // show(), and the first tip is expected as soon as the dialog is shown.
        dialog.TipsFileName = file;
        dialog.show();
        dialog.btnNext->click();
        dialog.cbShow->setChecked(false);
        // close() saves as OK does. One Next from tip 0 left index 1, so 2 is stored.
        dialog.close();
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(Stored("TipsIndex").toInt(), 2);
    EXPECT_EQ(Stored("ShowTips").toInt(), 0);
    {
        TdlgTipOfTheDay dialog;
        dialog.TipsFileName = file;
        dialog.show();
        EXPECT_EQ(dialog.MemoTip->toPlainText(), QStringLiteral("Tip two."));
        // reject() already saved, and the following close() on the hidden dialog must not save
        // again. The index moves from 2 to 3, not 4.
        dialog.reject();
        dialog.close();
    }
    EXPECT_EQ(Stored("TipsIndex").toInt(), 3);
}

}  // namespace
