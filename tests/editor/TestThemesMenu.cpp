// The main window's Theme menu, its start-up look, the tip of the day it offers and its
// Help menu.

#include "EditorFixture.h"
#include "TestThemesUrlCatcher.h"
#include "editor/TFormAbout.h"
#include "editor/TdlgTipOfTheDay.h"
#include "platform/theme/TThemeEngine.h"
#include "platform/theme/ThemeStyleSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Items are the Theme menu's actions, and each action's text is a theme name, so the helpers below
// find items and checks by text.
class ThemeMenuTest : public EditorTest {
protected:
    QList<QAction*> Items() const { return form->Theme1->actions(); }

    // Returns the first action whose text matches. When none matches it records a non-fatal
    // failure and returns nullptr.
    QAction* Item(const QString& name) const
    {
        for (QAction* item : Items())
            if (item->text() == name)
                return item;
        ADD_FAILURE() << "no theme item " << name.toStdString();
        return nullptr;
    }

    // Collects the texts of all checked items in menu order. A one-name list shows the check is
    // exclusive.
    QStringList Checked() const
    {
        QStringList names;
        for (QAction* item : Items())
            if (item->isChecked())
                names << item->text();
        return names;
    }

    // "ThemeName" is the stored value that start-up reads and a menu choice writes.
    static void SaveTheme(const QString& name) { OpenRegistryKey()->setValue(QStringLiteral("ThemeName"), name); }
    static QVariant SavedTheme() { return OpenRegistryKey()->value(QStringLiteral("ThemeName")); }

    // Runs check on the modal window of type T as soon as it is open, then closes it.
    template <class T> static bool WhileOpen(const std::function<void()>& open, const std::function<void(T&)>& check)
    {
        bool ran = false;
        QTimer timer;
        timer.setSingleShot(true);
        // Start-up may run event loops of its own before the window opens: look again
        // until it is there. If it never opens, open() returns and ran stays false.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            // activeModalWidget is the window now running modally; the cast is null until a window
            // of type T is up.
            auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!window) {
                timer.start(10);
                return;
            }
            ran = true;
            check(*window);
            // accept ends the window's modal loop, which lets open() return.
            window->accept();
        });
        // A zero delay means the first check happens as soon as an event loop runs. That is inside
        // open(), so the timer has to be started before open() is called.
        timer.start(0);
        open();
        return ran;
    }

    // Writes three CRLF-ended tips into the program folder's tips.dat, the file the start-up tip
    // and the menu item show.
    void WriteTips()
    {
        QFile file(AppFile(QStringLiteral("tips.dat")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("First tip.\r\nSecond tip.\r\nThird tip.\r\n");
    }

    TUrlCatcher urls;
};

TEST_F(ThemeMenuTest, OneCheckableItemPerThemeInRegistrationOrder)
{
    Start();
    const QList<QAction*> items = Items();
    // There must be one item per registered look, and each item's data must hold its theme index.
    ASSERT_EQ(items.size(), 10);
    const QStringList names = ThemeNames();
    for (int i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->text(), names[i]);
        EXPECT_EQ(items[i]->data().toInt(), i);
        EXPECT_TRUE(items[i]->isCheckable());
    }
    // With no saved name nothing is checked and CurrentThemeItem stays null, yet MetalLuna is
    // still applied as the starting look.
    EXPECT_TRUE(Checked().isEmpty());
    EXPECT_EQ(form->CurrentThemeItem, nullptr);
    EXPECT_EQ(CurrentThemeName(), QStringLiteral("MetalLuna"));
    EXPECT_EQ(qApp->styleSheet(), ThemeStyleSheet(*FindThemeClass(QStringLiteral("MetalLuna"))));
}

TEST_F(ThemeMenuTest, SavedThemeIsCheckedAndApplied)
{
    for (const QString& name : {QStringLiteral("Luna"), QStringLiteral("KDE"), QStringLiteral("Cool Flat")}) {
        SaveTheme(name);
        Start();
        EXPECT_EQ(Checked(), QStringList{name});
        ASSERT_NE(form->CurrentThemeItem, nullptr);
        EXPECT_EQ(form->CurrentThemeItem->text(), name);
        EXPECT_EQ(CurrentThemeName(), name);
        EXPECT_EQ(qApp->styleSheet(), ThemeStyleSheet(*FindThemeClass(name)));
        // The window is destroyed before the next Start() so that each start reads the newly saved
        // name.
        form.reset();
    }
}

TEST_F(ThemeMenuTest, UnknownSavedNameLeavesMetalLunaAndNoCheck)
{
    for (const QString& name : {QStringLiteral("luna"), QStringLiteral("Aqua"), QStringLiteral("Flat ")}) {
        // A first start with Flat puts a known look in force. The unknown name must then fall back
        // to MetalLuna rather than keep Flat.
        SaveTheme(QStringLiteral("Flat"));
        Start();
        form.reset();
        SaveTheme(name);
        Start();
        EXPECT_TRUE(Checked().isEmpty()) << name.toStdString();
        EXPECT_EQ(form->CurrentThemeItem, nullptr);
        EXPECT_EQ(CurrentThemeName(), QStringLiteral("MetalLuna"));
        EXPECT_EQ(SavedTheme().toString(), name) << "the saved name is only replaced by a choice";
        form.reset();
    }
}

TEST_F(ThemeMenuTest, ChoosingAThemeMovesTheCheckAndSavesTheName)
{
    SaveTheme(QStringLiteral("Flat"));
    Start();
    // Triggering an item must do four things: move the check, point CurrentThemeItem at the item,
    // save the name and apply the look.
    Item(QStringLiteral("Advanced"))->trigger();
    EXPECT_EQ(Checked(), QStringList{QStringLiteral("Advanced")});
    EXPECT_EQ(form->CurrentThemeItem, Item(QStringLiteral("Advanced")));
    EXPECT_EQ(SavedTheme().toString(), QStringLiteral("Advanced"));
    EXPECT_EQ(CurrentThemeName(), QStringLiteral("Advanced"));
    EXPECT_EQ(qApp->styleSheet(), ThemeStyleSheet(*FindThemeClass(QStringLiteral("Advanced"))));
    // The main window's own palette must follow the chosen look too.
    EXPECT_EQ(form->palette().color(QPalette::Window), FindThemeClass(QStringLiteral("Advanced"))->Window);
}

TEST_F(ThemeMenuTest, ChoosingTheCheckedThemeKeepsItCheckedAndRewritesTheName)
{
    SaveTheme(QStringLiteral("Luna"));
    Start();
    // The value is removed first, so finding it again proves that choosing the already checked
    // item writes the name anyway.
    OpenRegistryKey()->remove(QStringLiteral("ThemeName"));
    Item(QStringLiteral("Luna"))->trigger();
    EXPECT_EQ(Checked(), QStringList{QStringLiteral("Luna")});
    EXPECT_EQ(form->CurrentThemeItem, Item(QStringLiteral("Luna")));
    EXPECT_EQ(SavedTheme().toString(), QStringLiteral("Luna"));
}

TEST_F(ThemeMenuTest, NoThemeSurvivesARestart)
{
    Start();
    // No Theme is saved like any other choice, so after the restart it is checked and no sheet is
    // set.
    Item(QStringLiteral("No Theme"))->trigger();
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    form.reset();

    Start();
    EXPECT_EQ(Checked(), QStringList{QStringLiteral("No Theme")});
    EXPECT_EQ(CurrentThemeName(), QStringLiteral("No Theme"));
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              QApplication::style()->standardPalette().color(QPalette::Window));
}

TEST_F(ThemeMenuTest, FirstStartOffersTheTipAndTheMenuAlwaysOpensIt)
{
    WriteTips();
    // With no ShowTips value this counts as a first start, so Start() itself opens the tip
    // modally.
    OpenRegistryKey()->remove(QStringLiteral("ShowTips"));
    EXPECT_TRUE(WhileOpen<TdlgTipOfTheDay>([this] { Start(); },
                                           [](TdlgTipOfTheDay& tip) {
                                               EXPECT_EQ(tip.MemoTip->toPlainText(), QStringLiteral("First tip."));
                                               // Unchecking the box before the window closes must
                                               // store ShowTips as 0.
                                               tip.cbShow->setChecked(false);
                                           }));
    EXPECT_EQ(OpenRegistryKey()->value(QStringLiteral("ShowTips")).toInt(), 0);
    form.reset();

    // Unchecked: no tip at start-up (the guard closes one that opens anyway and fails),
    // but "Tips of day..." shows the next one.
    bool tipOpened = false;
    QTimer guard;
    guard.setSingleShot(true);
    // This polls the same way WhileOpen does, but it rejects any tip that appears so that Start()
    // cannot block.
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto* tip = qobject_cast<TdlgTipOfTheDay*>(QApplication::activeModalWidget())) {
            tipOpened = true;
            tip->reject();
        } else {
            guard.start(10);
        }
    });
    guard.start(0);
    Start();
    // The guard is stopped so that it cannot fire later, during the menu test below.
    guard.stop();
    EXPECT_FALSE(tipOpened);
    // The menu item opens the tip whatever ShowTips says. Closing the first tip stored index 1, so
    // "Second tip." shows and closing stores 2.
    EXPECT_TRUE(WhileOpen<TdlgTipOfTheDay>([this] { form->TipsOfDay1->trigger(); },
                                           [](TdlgTipOfTheDay& tip) {
                                               EXPECT_EQ(tip.MemoTip->toPlainText(), QStringLiteral("Second tip."));
                                               EXPECT_FALSE(tip.cbShow->isChecked());
                                           }));
    EXPECT_EQ(OpenRegistryKey()->value(QStringLiteral("TipsIndex")).toInt(), 2);
}

TEST_F(ThemeMenuTest, ContentsOpensTheHelpBesideTheProgram)
{
    Start();
    // The help page is created after Start(), so finding it shows the lookup happens when the
    // action is triggered.
    ASSERT_TRUE(QDir(appDir.path()).mkpath(QStringLiteral("help")));
    {
        QFile page(AppFile(QStringLiteral("help/index.html")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<html></html>");
    }
    form->ActionHelpHelp->trigger();
    ASSERT_EQ(urls.Opened.size(), 1);
    EXPECT_EQ(urls.Opened.first(), QUrl::fromLocalFile(AppFile(QStringLiteral("help/index.html"))));
    // Opening the help must not show a message.
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(form->ActionHelpHelp->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST_F(ThemeMenuTest, MissingHelpGivesAClearMessage)
{
    Start();
    // appDir has no help page here, so nothing is opened and exactly one message mentions the help
    // not being found.
    form->ActionHelpHelp->trigger();
    EXPECT_TRUE(urls.Opened.isEmpty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages.front().Text.contains(QStringLiteral("help")));
    EXPECT_TRUE(messages.front().Text.contains(QStringLiteral("not found")));
}

TEST_F(ThemeMenuTest, HomePageAndAbout)
{
    Start();
    form->ActionHelpHome->trigger();
    ASSERT_EQ(urls.Opened.size(), 1);
    EXPECT_EQ(urls.Opened.first(), QUrl(QStringLiteral("https://tavolin.app")));

    EXPECT_TRUE(WhileOpen<TFormAbout>([this] { form->ActionHelpAbout->trigger(); },
                                      [](TFormAbout& about) {
                                          EXPECT_EQ(about.windowTitle(), QStringLiteral("About Tavolin"));
                                          EXPECT_EQ(about.Label4->text(), QStringLiteral("2.01"));
                                          // Clicking the home page label in the About window
                                          // opened from the menu must also end at the home page,
                                          // as the second caught URL.
                                          QTest::mouseClick(about.Label5, Qt::LeftButton);
                                      }));
    ASSERT_EQ(urls.Opened.size(), 2);
    EXPECT_EQ(urls.Opened.last(), QUrl(QStringLiteral("https://tavolin.app")));
}

}  // namespace
