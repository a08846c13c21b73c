// The About window: its texts, the home page and support links and the OK button.

#include "TestSupport.h"
#include "TestThemesUrlCatcher.h"
#include "editor/TFormAbout.h"
#include "editor/TProductInfo.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The tests see which links the dialog opened through m_urls.Opened, which each test expects to
// start empty and to gain one entry per link opened.
class AboutTest : public ::testing::Test {
protected:
    TTempSettings m_settings;
    TUrlCatcher m_urls;
};

TEST_F(AboutTest, ShowsTheProductSettings)
{
    TFormAbout about;
    about.show();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Tavolin"));
    EXPECT_EQ(about.size(), QSize(482, 323));
    EXPECT_EQ(about.Label1->text(), QStringLiteral("Tavolin"));
    EXPECT_TRUE(about.Label1->font().bold());
    EXPECT_EQ(about.Label1->font().pixelSize(), 24);
    EXPECT_EQ(about.Label4->text(), QStringLiteral("2.01"));
    EXPECT_EQ(about.Label4->font().pixelSize(), 13);
    EXPECT_EQ(about.Label5->text(), QStringLiteral("https://tavolin.app"));
    EXPECT_EQ(about.Label6->text(), QStringLiteral("support@tavolin.app"));
    // Label5 and Label6 are the two link labels, and both must look clickable, with an underline
    // and a pointing-hand cursor.
    for (QLabel* link : {static_cast<QLabel*>(about.Label5), static_cast<QLabel*>(about.Label6)}) {
        EXPECT_TRUE(link->font().underline());
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    }
    EXPECT_TRUE(about.ButtonOK->isDefault());
    // OK is the default button, and clicking it must both accept the dialog and hide it.
    about.ButtonOK->click();
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_FALSE(about.isVisible());
}

TEST_F(AboutTest, SupportLabelOpensANewMail)
{
    TFormAbout about;
    about.show();
    // A left click on the support label must open exactly one URL, a mailto: address built from
    // the label's text.
    QTest::mouseClick(about.Label6, Qt::LeftButton);
    ASSERT_EQ(m_urls.Opened.size(), 1);
    EXPECT_EQ(m_urls.Opened.first(), QUrl(QStringLiteral("mailto:support@tavolin.app")));
}

TEST_F(AboutTest, HomePageLabelRunsTheHomePageCommand)
{
    TFormAbout about;
    int commands = 0;
    // Once a HomePageCommand is set, the click must call it once and open no URL itself.
    about.HomePageCommand = [&commands] { ++commands; };
    about.show();
    QTest::mouseClick(about.Label5, Qt::LeftButton);
    EXPECT_EQ(commands, 1);
    EXPECT_TRUE(m_urls.Opened.isEmpty());

    // Without a main window the label opens the home page itself.
    TFormAbout alone;
    // This second dialog has no HomePageCommand set, so the click must fall back to opening the
    // home page URL directly.
    alone.show();
    QTest::mouseClick(alone.Label5, Qt::LeftButton);
    ASSERT_EQ(m_urls.Opened.size(), 1);
    EXPECT_EQ(m_urls.Opened.first(), QUrl(QStringLiteral("https://tavolin.app")));
}

TEST_F(AboutTest, RightClickOpensNothing)
{
    TFormAbout about;
    about.show();
    // Only the left button follows a link. A right click on the same label opens nothing.
    QTest::mouseClick(about.Label6, Qt::RightButton);
    EXPECT_TRUE(m_urls.Opened.isEmpty());
}

}  // namespace
