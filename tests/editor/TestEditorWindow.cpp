// Start-up, page selection, summary, title and the message box of the main window.

#include "EditorFixture.h"

#include "controls/TTavRadioButton.h"
#include "controls/TTeListBoxFile.h"
#include "editor/TFormSplash.h"
#include "editor/TPageMedia.h"
#include "editor/TPageOption.h"
#include "editor/TPagePublisher.h"
#include "editor/TPageSettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

#include <functional>

namespace {

// Hidden tabs remain in the widget. Only the texts of the tabs that isTabVisible reports are
// collected, in order, so a comparison sees what the user sees.
QStringList VisibleTabs(const QTabWidget* tabs)
{
    QStringList shown;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i))
            shown << tabs->tabText(i);
    return shown;
}

// Separators become "-" so that an expected list shows where they fall. A submenu appears as one
// entry, under its own text.
QStringList MenuTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

}  // namespace

// Start with no arguments loads the default project. Save stays disabled because nothing is
// modified yet. The first page and its button are active, and both summaries read zero items and
// 0.00 MB. An empty messages list means no message box appeared during start-up.
TEST_F(EditorTest, StartsWithTheDefaultProjectUntitledAndUnmodified)
{
    TFormMain& window = Start();
    EXPECT_FALSE(window.TerminateRequested());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavolin 2.01 - Untitled"));
    EXPECT_FALSE(window.ActionProjectSave->isEnabled());
    EXPECT_EQ(window.Notebook1->currentWidget(), static_cast<QWidget*>(window.PagePublisher));
    EXPECT_TRUE(window.TavRadioButton1->Focuse());
    EXPECT_EQ(window.Label34->text(), QStringLiteral("0"));
    EXPECT_EQ(window.Label36->text(), QStringLiteral("0.00 MB"));
    EXPECT_EQ(window.Label51->text(), QStringLiteral("0"));
    EXPECT_EQ(window.Label52->text(), QStringLiteral("0.00 MB"));
    EXPECT_EQ(window.centralWidget()->size(), QSize(685, 407));
    EXPECT_TRUE(messages.empty());
    // The picture boxes fall back to the pictures beside the program.
    EXPECT_EQ(window.PageSettings->EditBannerFileName->text(), AppFile(QStringLiteral("Images/banner.jpg")));
    EXPECT_EQ(window.PageSettings->EditStaticName->text(), AppFile(QStringLiteral("Images/preview.jpg")));
}

TEST_F(EditorTest, MissingDefaultProjectShowsTheReinstallMessageAndEnds)
{
    // Deleting default.dfp from the program folder before start-up is the only change made here.
    ASSERT_TRUE(QFile::remove(AppFile(QStringLiteral("default.dfp"))));
    TFormMain& window = Start();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Text, QStringLiteral("Processing halted, Please install the Tavolin again."));
    // The flags are compared as quint32, the type in which the recording hook stores them.
    EXPECT_EQ(messages[0].Flags, quint32(MB_OK | MB_ICONINFORMATION));
    EXPECT_TRUE(window.TerminateRequested());
    EXPECT_FALSE(window.isVisible());
}

// Prepare creates the failing condition and returns the arguments for Start. Only the end of the
// text is matched, because the second message starts with the file's path.
struct StartupMessageCase {
    const char* Name;
    std::function<QStringList()> Prepare;  // returns the command line
    const char* MessageEnd;
};

// The splash window stays above every other window; a message shown during start-up must
// not be hidden under it.
TEST_F(EditorTest, StartupMessagesAreNotCoveredByTheSplash)
{
    const std::vector<StartupMessageCase> cases = {
        {"no default project",
         [this] {
             EXPECT_TRUE(QFile::remove(AppFile(QStringLiteral("default.dfp"))));
             return QStringList();
         },
         "Processing halted, Please install the Tavolin again."},
        {"command-line file that is no project",
         [this] {
             QFile junk(AppFile(QStringLiteral("junk.ssp")));
             EXPECT_TRUE(junk.open(QIODevice::WriteOnly));
             junk.write("not a project at all");
             return QStringList({junk.fileName()});
         },
         "is not a Tavolin project file"},
    };
    // The recording hook is kept so that the wrapper can forward to it and so that it can be put
    // back after each case.
    const auto record = DialogHooks().MessageBox;
    for (const StartupMessageCase& c : cases) {
        const QStringList arguments = c.Prepare();
        messages.clear();
        TFormSplash splash;
        splash.ShowNow();
        ASSERT_TRUE(splash.isVisible());
        std::vector<bool> splashShown;
        // Records whether the splash was visible at the moment each box appeared. The expected
        // {false} means exactly one box was shown, and the splash was hidden while it was open.
        DialogHooks().MessageBox = [&](const QString& text, quint32 flags) {
            splashShown.push_back(splash.isVisible());
            return record(text, flags);
        };
        Start(arguments);
        ASSERT_EQ(messages.size(), 1u) << c.Name;
        EXPECT_TRUE(messages[0].Text.endsWith(QString::fromLatin1(c.MessageEnd))) << c.Name;
        EXPECT_EQ(splashShown, std::vector<bool>({false})) << c.Name;
        EXPECT_TRUE(splash.isVisible()) << c.Name << ": back until start-up ends";
        DialogHooks().MessageBox = record;
        // Destroys the window between cases. The first case deletes the default project, so it is
        // written again for the cases and tests that follow.
        form.reset();
        if (!QFile::exists(AppFile(QStringLiteral("default.dfp"))))
            WriteDefaultProject();
    }
}

// A project given on the command line is attached to its path: the title shows the full path, and
// the project is never added to the recent list, either on opening or after saving.
TEST_F(EditorTest, ProjectOnTheCommandLineOpensAttachedAndStaysOutOfRecentProjects)
{
    const QString path = WriteProject(QStringLiteral("some.ssp"), QStringLiteral("Some"));
    TFormMain& window = Start({path});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavolin 2.01 - ") + path);
    EXPECT_EQ(window.PagePublisher->EditTitle->text(), QStringLiteral("Some"));
    EXPECT_EQ(window.RecentFiles->Count(), 0);

    window.PagePublisher->EditTitle->setText(QStringLiteral("Changed"));
    EXPECT_TRUE(window.IsModified());
    window.ActionProjectSave->trigger();
    // Saving an attached project writes straight to its path, so no save dialog is proposed;
    // ReadProject then reads "Changed" back from that file.
    EXPECT_TRUE(saveProposals.isEmpty());  // no dialog
    EXPECT_FALSE(window.IsModified());
    EXPECT_EQ(ReadProject(path)->Title, QStringLiteral("Changed"));
    EXPECT_EQ(window.RecentFiles->Count(), 0);
}

// A path that does not exist is treated as if no argument were given: no message appears and the
// project stays detached and untitled.
TEST_F(EditorTest, MissingCommandLineProjectBehavesAsNoArgument)
{
    TFormMain& window = Start({AppFile(QStringLiteral("nothing-here.ssp"))});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavolin 2.01 - Untitled"));
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(window.CurrentProject->IsAttached());
}

// Unlike a missing default project, a file that is not a project is reported once, and start-up
// then goes on with the defaults instead of ending.
TEST_F(EditorTest, CommandLineFileThatIsNoProjectIsReportedAndDefaultsLoad)
{
    QFile junk(AppFile(QStringLiteral("junk.ssp")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a project at all");
    junk.close();
    TFormMain& window = Start({junk.fileName()});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].Text.endsWith(QStringLiteral("is not a Tavolin project file")))
        << messages[0].Text.toStdString();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavolin 2.01 - Untitled"));
    EXPECT_FALSE(window.TerminateRequested());
}

// The fourth argument is the music list. Three 1,500,000-byte images total 4,500,000 bytes, which
// shows as "4.50 MB"; one 2,000,000-byte audio item shows as "2.00 MB". Label34 and Label36
// summarise media, while Label51 and Label52 summarise music.
TEST_F(EditorTest, SummaryCountsItemsAndTotalsDecimalMegabytes)
{
    const QString path = WriteProject(QStringLiteral("three.ssp"), QStringLiteral("Three"),
                                      {Item(KindImage, 1500000), Item(KindImage, 1500000), Item(KindImage, 1500000)},
                                      {Item(KindAudio, 2000000)});
    ASSERT_EQ(ReadProject(path)->MediaList().Count(), 3);
    TFormMain& window = Start({path});
    EXPECT_EQ(window.CurrentProject->MediaList().Count(), 3);
    EXPECT_EQ(window.ListBoxMedia->count(), 3);
    EXPECT_EQ(window.Label34->text(), QStringLiteral("3"));
    EXPECT_EQ(window.Label36->text(), QStringLiteral("4.50 MB"));
    EXPECT_EQ(window.Label51->text(), QStringLiteral("1"));
    EXPECT_EQ(window.Label52->text(), QStringLiteral("2.00 MB"));
}

TEST_F(EditorTest, SummaryGroupsThousandsOfMegabytes)
{
    // 1,500 items of 2,000,000 bytes: 3,000 MB, beyond what a 32-bit sum holds.
    const std::vector<TItemRecord> media(1500, Item(KindImage, 2000000));
    // 3,000,000,000 bytes divided by 1,000,000 gives 3000, shown with a thousands separator and
    // two decimals.
    TFormMain& window = Start({WriteProject(QStringLiteral("big.ssp"), QStringLiteral("Big"), media)});
    EXPECT_EQ(window.Label36->text(), QStringLiteral("3,000.00 MB"));
}

struct TabCase {
    const char* Name;
    std::vector<TItemRecord> Media;
    int MusicCount;
    QStringList Expected;
};

// The tabs are set when the option page is entered through the shared click handler. "General
// control" and "Screen background" are always shown. A flash item adds "Flash animation". The two
// web channels together add a single "Video clip". Images add "Image option" and "Image effects",
// and a non-empty music list adds "Background music".
TEST_F(EditorTest, OptionTabsFollowTheListsWhenThePageIsEntered)
{
    const std::vector<TabCase> cases = {
        {"flash only", {Item(KindFlash, 10)}, 0, {"General control", "Flash animation", "Screen background"}},
        {"web channels",
         {Item(KindMovie, 0, OffsetWebAddress), Item(KindReal, 0, OffsetWebAddress)},
         0,
         {"General control", "Video clip", "Screen background"}},
        {"images and music",
         {Item(KindImage, 10)},
         2,
         {"General control", "Image option", "Background music", "Screen background", "Image effects"}},
        {"empty", {}, 0, {"General control", "Screen background"}},
    };
    for (const TabCase& c : cases) {
        std::vector<TItemRecord> music(static_cast<size_t>(c.MusicCount), Item(KindAudio, 10));
        // Every case rewrites the same tabs.ssp file, using the case name as its title.
        TFormMain& window =
            Start({WriteProject(QStringLiteral("tabs.ssp"), QString::fromLatin1(c.Name), c.Media, music)});
        window.TavRadioButton1Click(window.TavRadioButton4);
        EXPECT_EQ(window.Notebook1->currentWidget(), static_cast<QWidget*>(window.PageOption)) << c.Name;
        EXPECT_EQ(VisibleTabs(window.PageOption->OptionPageControl), c.Expected) << c.Name;
        // Destroying the window makes the next Start build a fresh one, so each case's tabs come
        // only from its own project.
        form.reset();
    }
}

TEST_F(EditorTest, PageSelectorShowsThePageNamedByTheButtonTag)
{
    TFormMain& window = Start();
    const std::vector<std::pair<TTavRadioButton*, QWidget*>> pairs = {{window.TavRadioButton2, window.PageMedia},
                                                                      {window.TavRadioButton3, window.PageMusic},
                                                                      {window.TavRadioButton4, window.PageOption},
                                                                      {window.TavRadioButton5, window.PageSettings},
                                                                      {window.TavRadioButton1, window.PagePublisher}};
    // Every button goes through the one shared handler. The list ends with button 1 to show that
    // returning to the publisher page also works.
    for (const auto& [button, page] : pairs) {
        window.TavRadioButton1Click(button);
        EXPECT_EQ(window.Notebook1->currentWidget(), page) << button->Caption().toStdString();
    }
    // The fifth button carries tag 5, while the fifth entry of PageNames sits at index 4 and reads
    // "Output".
    EXPECT_EQ(window.TavRadioButton5->Tag, 5);
    EXPECT_STREQ(PageNames[4], "Output");
}

// An edit enables Save but leaves the window title unchanged, so the title carries no mark of
// being modified.
TEST_F(EditorTest, EditMarksModifiedAndKeepsTheTitle)
{
    TFormMain& window = Start();
    const QString title = window.windowTitle();
    window.PagePublisher->EditCopyright->setText(QStringLiteral("(c) me"));
    EXPECT_TRUE(window.ActionProjectSave->isEnabled());
    EXPECT_EQ(window.windowTitle(), title);
}

TEST_F(EditorTest, MenusHoldTheirItemsInOrder)
{
    TFormMain& window = Start();
    QStringList menus;
    // Menu bar texts carry '&' mnemonic markers, which are removed before comparing.
    for (QAction* action : window.menuBar()->actions())
        menus << action->text().remove(QLatin1Char('&'));
    EXPECT_EQ(menus, QStringList({"Project", "Output", "View", "Theme", "Help"}));
    QStringList project = MenuTexts(window.Project1);
    EXPECT_EQ(project,
              QStringList({"New", "Open...", "-", "Save", "Save As...", "Save as Default Project", "-",
                           "Recent Projects", "-", "Exit"}));
    EXPECT_EQ(MenuTexts(window.Output1),
              QStringList({"Preview Screen Saver", "Preview Settings Dialog Box", "-", "Create Screen Saver",
                           "Create Self-Installing Program for Screen Saver", "Create Stand-Alone Playable EXE File",
                           "Create Self-Installing Program for EXE", "-", "Target"}));
    EXPECT_EQ(MenuTexts(window.Target1), QStringList({"Linux", "Windows"}));
    EXPECT_FALSE(window.ActionCreateInstallationExe->isVisible());
    EXPECT_EQ(MenuTexts(window.View1),
              QStringList({"Screen Saver Properties", "-", "My Screen Saver project", "Output Folder"}));
    EXPECT_EQ(MenuTexts(window.Help1),
              QStringList({"Contents", "Tips of day...", "-", "Our home page", "-", "About..."}));
    EXPECT_EQ(window.ActionProjectNew->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(window.ActionProjectOpen->toolTip(), QStringLiteral("Open an exists project"));
    EXPECT_EQ(window.ActionProjectExit->shortcut(), QKeySequence(QStringLiteral("Alt+F4")));
    EXPECT_EQ(window.ActionHelpHelp->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(window.Action5->property("Tag").toInt(), 4);
    EXPECT_EQ(window.ActionMusicRemoveDuplicate->property("Tag").toInt(), 18);
    // Commands that are not built yet stay disabled.
    EXPECT_FALSE(window.ActionCreateScreensaver->isEnabled());
    // Add commands are always enabled; the others follow the list's selection.
    EXPECT_TRUE(window.ActionMediaAdd->isEnabled());
    // Remove is enabled exactly when the media list has a current row, that is, when ItemIndex is
    // not -1.
    EXPECT_EQ(window.ActionMediaRemove->isEnabled(), window.ListBoxMedia->ItemIndex() != -1);
}

TEST_F(EditorTest, ListRowsShowTheProjectRecords)
{
    TItemRecord image = Item(KindImage, 1500);
    image.Caption = QStringLiteral("holiday");
    image.Width = 640;
    image.Height = 480;
    TFormMain& window = Start({WriteProject(QStringLiteral("rows.ssp"), QStringLiteral("Rows"), {image})});
    QString caption, fileName, info, size;
    // The row handler is called directly with row 0, without painting. The 1500-byte record gives
    // "Size: 2 KB".
    window.ListBoxMedia->OnGetValue(window.ListBoxMedia, 0, caption, fileName, info, size);
    EXPECT_EQ(caption, QStringLiteral("holiday"));
    EXPECT_EQ(fileName, image.FileName);
    EXPECT_EQ(info, QStringLiteral("Width: 640 Height: 480"));
    EXPECT_EQ(size, QStringLiteral("Size: 2 KB"));
    // A row past the end reads an empty record.
    QString c2, f2, i2, s2;
    window.ListBoxMedia->OnGetValue(window.ListBoxMedia, 5, c2, f2, i2, s2);
    EXPECT_TRUE(c2.isEmpty());
    // The empty record has Size 0, which is raised to the 1 KB floor.
    EXPECT_EQ(s2, QStringLiteral("Size: 1 KB"));
}

TEST_F(EditorTest, GoButtonOpensOnlyWebAddresses)
{
    TFormMain& window = Start();
    window.PagePublisher->EditWebSite->setText(QStringLiteral("www.example.com"));
    window.SpeedButton5Click();
    EXPECT_EQ(openedUrls, QStringList({"http://www.example.com"}));
    // Each of these schemes must produce exactly one message and open nothing, so the list of
    // opened addresses still holds only the first one.
    for (const char* refused : {"javascript:alert(1)", "file:///etc/passwd", "mailto:a@b.c"}) {
        messages.clear();
        window.PagePublisher->EditWebSite->setText(QString::fromLatin1(refused));
        window.SpeedButton5Click();
        EXPECT_EQ(messages.size(), 1u) << refused;
    }
    EXPECT_EQ(openedUrls.size(), 1);
}

// In the table, flags 0x23 give a question box with Yes, No and Cancel, returning 6, 7 or 2 for
// the button pressed, and 0x24 gives Yes and No. The other three flags give an information box
// with OK only, returning 1.
struct BoxCase {
    quint32 Flags;
    QMessageBox::Icon Icon;
    QMessageBox::StandardButtons Buttons;
    QMessageBox::StandardButton Press;
    int Expected;
};

TEST_F(EditorTest, ShowMessageBoxMapsFlagsAndReturnsButtonIds)
{
    // With the hook cleared, ShowMessageBox builds a real modal QMessageBox instead of recording
    // the message.
    DialogHooks().MessageBox = nullptr;
    TFormMain& window = Start();
    const std::vector<BoxCase> cases = {
        {0x23, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, 6},
        {0x23, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No, 7},
        {0x23, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel, 2},
        {0x24, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, 7},
        {0x10, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok, 1},
        {0x40, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok, 1},
        {0x32, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok, 1},
    };
    for (const BoxCase& c : cases) {
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons seenButtons;
        // The zero-delay timer fires once the modal box's event loop is running. It reads the
        // box's icon and buttons and then presses the case's button, which ends the box so that
        // ShowMessageBox returns.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seenIcon = box->icon();
            seenButtons = box->standardButtons();
            box->button(c.Press)->click();
        });
        EXPECT_EQ(window.ShowMessageBox(QStringLiteral("Text"), QStringLiteral("Tavolin"), c.Flags), c.Expected);
        EXPECT_EQ(seenIcon, c.Icon);
        EXPECT_EQ(seenButtons, c.Buttons);
    }
}

TEST_F(EditorTest, ScreenSaverPropertiesWithoutADesktopProgramSaysSo)
{
    const QByteArray path = qgetenv("PATH");
    // With PATH set to the program folder alone, no settings program can be found.
    qputenv("PATH", appDir.path().toUtf8());  // no settings program can be found
    TFormMain& window = Start();
    window.ActionViewProperty->trigger();
    // PATH is restored right after the trigger, so later tests see the original value.
    qputenv("PATH", path);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Text, QStringLiteral("No screen saver settings program was found on this desktop."));
}
