// New, Open, Save, Save As, Save as Default Project, Exit, the save prompt and the
// recent-project actions.

#include "EditorFixture.h"

#include "controls/TTeListBoxFile.h"
#include "editor/TPageOption.h"
#include "editor/TPagePublisher.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

#include <functional>

namespace {

// Read permission for everyone and no write permission, for a project file that cannot be
// overwritten.
constexpr QFileDevice::Permissions ReadOnlyFile =
    QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
// A folder that can be listed and entered but cannot take new or renamed files.
constexpr QFileDevice::Permissions ReadOnlyFolder =
    ReadOnlyFile | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList VisibleRecent(TFormMain& window)
{
    // Runs the menu's drop-down handler first, which refreshes the recent-project actions, then
    // collects the captions of the visible ones in menu order; the captions are file names without
    // their folder.
    window.Project1BeforeDropDown();
    QStringList shown;
    for (QAction* action : {window.Action1, window.Action2, window.Action3, window.Action4, window.Action5,
                            window.Action6, window.Action7, window.Action8})
        if (action->isVisible())
            shown << action->text();
    return shown;
}

}  // namespace

TEST_F(EditorTest, SaveOnANewProjectProposesTheTitleInTheProjectFolderThenSavesWithoutDialog)
{
    TFormMain& window = Start();
    window.PagePublisher->EditTitle->setText(QStringLiteral("Ocean"));
    // The proposal is expected to be the title plus .ssp in the app folder's Project folder, so
    // the answer is that same path.
    const QString chosen = AppFile(QStringLiteral("Project/Ocean.ssp"));
    saveAnswers.push_back(chosen);
    window.ActionProjectSave->trigger();
    ASSERT_EQ(saveProposals.size(), 1);
    EXPECT_EQ(QDir::cleanPath(saveProposals[0]), QDir::cleanPath(chosen));
    // The last filter the hook saw is the project filter.
    EXPECT_EQ(filters.last(), QStringLiteral("Tavolin Project(*.ssp)"));
    // After saving, the caption shows the full path, and the project is attached and in the recent
    // list.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavolin 2.01 - ") + chosen);
    EXPECT_FALSE(window.IsModified());
    EXPECT_EQ(window.RecentFiles->Count(), 1);

    window.PagePublisher->EditAuthorName->setText(QStringLiteral("Me"));
    window.ActionProjectSave->trigger();
    EXPECT_EQ(saveProposals.size(), 1);  // attached: no second dialog
    EXPECT_EQ(ReadProject(chosen)->AuthorName, QStringLiteral("Me"));
}

TEST_F(EditorTest, CancelledSaveDialogChangesNothing)
{
    TFormMain& window = Start();
    window.PagePublisher->EditTitle->setText(QStringLiteral("Draft"));
    window.ActionProjectSave->trigger();  // the hook answers Cancel
    // The dialog was still shown once; Cancel leaves the project modified and reports nothing.
    EXPECT_EQ(saveProposals.size(), 1);
    EXPECT_TRUE(window.IsModified());
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(EditorTest, SaveAsMovesTheAttachmentAndTheTitle)
{
    const QString first = WriteProject(QStringLiteral("first.ssp"), QStringLiteral("First"));
    TFormMain& window = Start({first});
    const QString second = AppFile(QStringLiteral("second.ssp"));
    saveAnswers.push_back(second);
    window.ActionProjectSaveAs->trigger();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavolin 2.01 - ") + second);
    // Only the new name is listed; the project opened from the command line has no visible entry.
    EXPECT_EQ(VisibleRecent(window), QStringList({"second.ssp"}));

    window.PagePublisher->EditTitle->setText(QStringLiteral("Moved"));
    window.ActionProjectSave->trigger();
    EXPECT_EQ(ReadProject(second)->Title, QStringLiteral("Moved"));
    // The first file is untouched, because Save now writes to the Save As target.
    EXPECT_EQ(ReadProject(first)->Title, QStringLiteral("First"));
}

TEST_F(EditorTest, FailedSaveKeepsModifiedShowsTheReasonAndLeavesRecentProjects)
{
    TFormMain& window = Start();
    window.PagePublisher->EditTitle->setText(QStringLiteral("Nowhere"));
    // The folder does not exist, so writing fails.
    const QString impossible = AppFile(QStringLiteral("no-such-folder/x.ssp"));
    saveAnswers.push_back(impossible);
    window.ActionProjectSave->trigger();
    // There is exactly one message, giving the reason; the caption still shows Untitled and no
    // recent entry is added.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].Text.contains(QStringLiteral("could not be saved"))) << messages[0].Text.toStdString();
    EXPECT_TRUE(window.IsModified());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavolin 2.01 - Untitled"));
    EXPECT_EQ(window.RecentFiles->Count(), 0);

    messages.clear();
    saveAnswers.push_back(impossible);
    // Save As fails the same way and also leaves the recent list empty.
    window.ActionProjectSaveAs->trigger();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(window.IsModified());
    EXPECT_EQ(window.RecentFiles->Count(), 0);
}

TEST_F(EditorTest, FailedSaveOfAnAttachedProjectKeepsModified)
{
    QDir(appDir.path()).mkdir(QStringLiteral("gone"));
    const QString path = WriteProject(QStringLiteral("gone/p.ssp"), QStringLiteral("P"));
    TFormMain& window = Start({path});
    // The folder of the attached project is removed after opening, so saving to the same path
    // fails.
    ASSERT_TRUE(QDir(AppFile(QStringLiteral("gone"))).removeRecursively());
    window.PagePublisher->EditTitle->setText(QStringLiteral("Q"));
    window.ActionProjectSave->trigger();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(window.IsModified());
}

TEST_F(EditorTest, OpeningAFileThatIsNoProjectKeepsTheCurrentProject)
{
    const QString good = WriteProject(QStringLiteral("good.ssp"), QStringLiteral("Good"), {Item(KindImage, 5000)});
    TFormMain& window = Start({good});
    QFile junk(AppFile(QStringLiteral("junk.ssp")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 64 bytes of 'x' are not a project.
    junk.write(QByteArray(64, 'x'));
    junk.close();
    openAnswers.push_back(junk.fileName());
    window.ActionProjectOpen->trigger();
    ASSERT_EQ(messages.size(), 1u);
    // The message names the file with native separators.
    EXPECT_EQ(messages[0].Text,
              QDir::toNativeSeparators(junk.fileName()) + QStringLiteral(" is not a Tavolin project file"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavolin 2.01 - ") + good);
    EXPECT_EQ(window.PagePublisher->EditTitle->text(), QStringLiteral("Good"));
    EXPECT_EQ(window.ListBoxMedia->count(), 1);
    EXPECT_TRUE(window.CurrentProject->IsAttached());
    // Neither the command-line start nor the failed open added a recent entry.
    EXPECT_EQ(window.RecentFiles->Count(), 0);
}

TEST_F(EditorTest, OpenShowsTheProjectAndPutsItFirstInRecentProjectsOnce)
{
    const QString a =
        WriteProject(QStringLiteral("a.ssp"), QStringLiteral("A"), {Item(KindImage, 1000), Item(KindFlash, 2000)});
    const QString b = WriteProject(QStringLiteral("b.ssp"), QStringLiteral("B"));
    TFormMain& window = Start();
    EXPECT_TRUE(VisibleRecent(window).isEmpty());
    // Three Open dialogs are answered in turn: a, then b, then a again.
    openAnswers = {a, b, a};
    window.ActionProjectOpen->trigger();
    // The Open dialog starts in ProjectFolder.
    EXPECT_EQ(openFolders.last(), ProjectFolder);
    EXPECT_EQ(window.ListBoxMedia->count(), 2);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavolin 2.01 - ") + a);
    window.ActionProjectOpen->trigger();
    window.ActionProjectOpen->trigger();
    // a is listed once and first, because it was opened last; b follows.
    EXPECT_EQ(VisibleRecent(window), QStringList({"a.ssp", "b.ssp"}));
    EXPECT_EQ(window.PagePublisher->EditTitle->text(), QStringLiteral("A"));
    EXPECT_FALSE(window.IsModified());

    // A recent entry opens its project.
    window.Action2->trigger();
    EXPECT_EQ(window.PagePublisher->EditTitle->text(), QStringLiteral("B"));
    EXPECT_EQ(VisibleRecent(window), QStringList({"b.ssp", "a.ssp"}));
}

TEST_F(EditorTest, RecentEntryDeletedMeanwhileLeavesEverything)
{
    const QString a = WriteProject(QStringLiteral("a.ssp"), QStringLiteral("A"));
    const QString b = WriteProject(QStringLiteral("b.ssp"), QStringLiteral("B"));
    TFormMain& window = Start();
    openAnswers = {b, a};
    window.ActionProjectOpen->trigger();
    window.ActionProjectOpen->trigger();
    ASSERT_TRUE(QFile::remove(b));
    // The menu is refreshed after b is gone; triggering its entry changes neither the project nor
    // the list and shows no message.
    window.Project1BeforeDropDown();
    window.Action2->trigger();
    EXPECT_EQ(window.PagePublisher->EditTitle->text(), QStringLiteral("A"));
    EXPECT_EQ(VisibleRecent(window), QStringList({"a.ssp", "b.ssp"}));
    EXPECT_TRUE(messages.empty());
}

struct PromptCase {
    const char* Name;
    int Answer;
    bool ExpectSaved;
    bool ExpectGoOn;
};

TEST_F(EditorTest, NewAsksToSaveAModifiedProject)
{
    // Cancel keeps the edited project and stops New. No drops the edits, and Yes saves them to the
    // attached file first. After either No or Yes, the window shows an unattached Untitled
    // project.
    const std::vector<PromptCase> cases = {
        {"cancel", IDCANCEL, false, false}, {"no", IDNO, false, true}, {"yes", IDYES, true, true}};
    for (const PromptCase& c : cases) {
        // Each round rewrites edit.ssp with the title Before and starts a new window on it.
        const QString path = WriteProject(QStringLiteral("edit.ssp"), QStringLiteral("Before"));
        TFormMain& window = Start({path});
        window.PagePublisher->EditTitle->setText(QStringLiteral("Edited"));
        messages.clear();
        // One queued answer for the save prompt.
        answers = {c.Answer};
        window.ActionProjectNew->trigger();
        ASSERT_EQ(messages.size(), 1u) << c.Name;
        EXPECT_EQ(messages[0].Text, QStringLiteral("Save changes to current project?"));
        EXPECT_EQ(messages[0].Flags, quint32(MB_YESNOCANCEL | MB_ICONQUESTION));
        EXPECT_EQ(ReadProject(path)->Title, c.ExpectSaved ? QStringLiteral("Edited") : QStringLiteral("Before"))
            << c.Name;
        if (c.ExpectGoOn) {
            EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavolin 2.01 - Untitled")) << c.Name;
            EXPECT_FALSE(window.IsModified()) << c.Name;
            EXPECT_FALSE(window.CurrentProject->IsAttached()) << c.Name;
        } else {
            EXPECT_EQ(window.PagePublisher->EditTitle->text(), QStringLiteral("Edited")) << c.Name;
            EXPECT_TRUE(window.IsModified()) << c.Name;
        }
        // Destroys the window so that the next round starts with a new one.
        form.reset();
    }
}

TEST_F(EditorTest, ClosingAsksOnlyForAModifiedProject)
{
    {
        TFormMain& window = Start();
        // An unmodified project closes without any prompt.
        EXPECT_TRUE(window.close());
        EXPECT_TRUE(messages.empty());
        form.reset();
    }
    const std::vector<PromptCase> cases = {
        {"cancel", IDCANCEL, false, false}, {"no", IDNO, false, true}, {"yes", IDYES, true, true}};
    for (const PromptCase& c : cases) {
        const QString path = WriteProject(QStringLiteral("close.ssp"), QStringLiteral("Before"));
        TFormMain& window = Start({path});
        window.PagePublisher->EditTitle->setText(QStringLiteral("Edited"));
        answers = {c.Answer};
        // close() returns false when the close is refused, and the window then stays visible.
        const bool closed = window.close();
        EXPECT_EQ(closed, c.ExpectGoOn) << c.Name;
        EXPECT_EQ(window.isVisible(), !c.ExpectGoOn) << c.Name;
        EXPECT_EQ(ReadProject(path)->Title, c.ExpectSaved ? QStringLiteral("Edited") : QStringLiteral("Before"))
            << c.Name;
        form.reset();
    }
}

TEST_F(EditorTest, YesWithACancelledSaveDialogKeepsTheWindowOpen)
{
    TFormMain& window = Start();
    window.PagePublisher->EditTitle->setText(QStringLiteral("Unsaved"));
    // Yes leads to the Save dialog, which cancels because no name is queued, so closing is
    // refused.
    answers = {IDYES};
    EXPECT_FALSE(window.close());  // the save dialog answers Cancel
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(saveProposals.size(), 1);
}

TEST_F(EditorTest, SaveAsDefaultKeepsDefaultListsAndSeedsTheNextNew)
{
    const QString path = WriteProject(QStringLiteral("media.ssp"), QStringLiteral("Media"), {Item(KindImage, 1234)});
    TFormMain& window = Start({path});
    window.PageOption->chDisableMouse->setChecked(true);
    // Writes the current settings into default.dfp without changing the open project.
    window.ActionProjectSetDefault->trigger();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(window.IsModified());  // the current project is not touched
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavolin 2.01 - ") + path);

    auto defaults = ReadProject(AppFile(QStringLiteral("default.dfp")));
    // The defaults keep the title Untitled and have no media, but they take the changed option.
    EXPECT_EQ(defaults->Title, QStringLiteral("Untitled"));
    EXPECT_TRUE(defaults->DisableMouse);
    EXPECT_EQ(defaults->MediaList().Count(), 0);

    // No to the save prompt, since the project is still modified.
    answers = {IDNO};
    window.ActionProjectNew->trigger();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavolin 2.01 - Untitled"));
    EXPECT_EQ(window.PagePublisher->EditTitle->text(), QStringLiteral("Untitled"));
    // The new project is seeded from the defaults just saved.
    EXPECT_TRUE(window.PageOption->chDisableMouse->isChecked());
    EXPECT_EQ(window.ListBoxMedia->count(), 0);
    EXPECT_EQ(window.RecentFiles->Count(), 0);
}

TEST_F(EditorTest, NewWithoutDefaultProjectReportsTheReadError)
{
    TFormMain& window = Start();
    // Without default.dfp, New reports a read error that names the file through the error box.
    ASSERT_TRUE(QFile::remove(AppFile(QStringLiteral("default.dfp"))));
    window.ActionProjectNew->trigger();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("default.dfp")));
}

TEST_F(EditorTest, ExitClosesTheWindow)
{
    TFormMain& window = Start();
    window.ActionProjectExit->trigger();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(EditorTest, ProjectDialogsOfferTheProjectFilter)
{
    TFormMain& window = Start();
    window.PagePublisher->EditTitle->setText(QStringLiteral("Filtered"));
    // Open, Save and Save As are tried in turn, and each shows one dialog offering only the
    // project filter.
    for (QAction* action : {window.ActionProjectOpen, window.ActionProjectSave, window.ActionProjectSaveAs}) {
        filters.clear();
        answers = {IDNO};   // the save prompt before Open
        action->trigger();  // each dialog answers Cancel
        EXPECT_EQ(filters, QStringList({"Tavolin Project(*.ssp)"})) << action->text().toStdString();
    }
}

struct ReadOnlyOpenCase {
    const char* Name;
    bool FromCommandLine;
};

TEST_F(EditorTest, ReadOnlyProjectOpensAndSaveAsksForAnotherName)
{
    // The same kind of read-only file is opened from the command line and through the Open
    // command.
    const ReadOnlyOpenCase cases[] = {{"command line", true}, {"Open command", false}};
    for (const ReadOnlyOpenCase& c : cases) {
        const QString name = QString::fromLatin1(c.FromCommandLine ? "line" : "command");
        const QString path =
            WriteProject(name + QStringLiteral("-fixed.ssp"), QStringLiteral("Fixed"), {Item(KindImage, 1000)});
        // The file is made read-only before the window opens it.
        QFile::setPermissions(path, ReadOnlyFile);
        // Kept to show that the file is never rewritten.
        const QByteArray before = FileBytes(path);
        messages.clear();
        saveProposals.clear();
        TFormMain& window = c.FromCommandLine ? Start({path}) : Start();
        if (!c.FromCommandLine) {
            openAnswers = {path};
            window.ActionProjectOpen->trigger();
        }
        // Opening a read-only project gives no warning.
        EXPECT_TRUE(messages.empty()) << c.Name;
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavolin 2.01 - ") + path) << c.Name;
        EXPECT_EQ(window.PagePublisher->EditTitle->text(), QStringLiteral("Fixed")) << c.Name;
        EXPECT_EQ(window.ListBoxMedia->count(), 1) << c.Name;

        window.PagePublisher->EditTitle->setText(name);
        // The name the Save dialog will answer with, in ProjectFolder.
        const QString copy = JoinPath(ProjectFolder, name + QStringLiteral(".ssp"));
        saveAnswers = {copy};
        // Save finds the attached file read-only, explains this once, and asks for another name,
        // proposing the copy's path.
        window.ActionProjectSave->trigger();
        ASSERT_EQ(messages.size(), 1u) << c.Name;
        EXPECT_EQ(messages[0].Text,
                  QStringLiteral("The project cannot be saved to %1 because the file is read-only. "
                                 "Please save it under another name.")
                      .arg(QDir::toNativeSeparators(path)))
            << c.Name;
        ASSERT_EQ(saveProposals.size(), 1) << c.Name;
        EXPECT_EQ(QDir::cleanPath(saveProposals[0]), QDir::cleanPath(copy)) << c.Name;
        // The original is unchanged; the copy holds the edited title and the media item, and the
        // window is now attached to it and lists it first.
        EXPECT_EQ(FileBytes(path), before) << c.Name;
        EXPECT_EQ(ReadProject(copy)->Title, name) << c.Name;
        EXPECT_EQ(ReadProject(copy)->MediaList().Count(), 1) << c.Name;
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavolin 2.01 - ") + copy) << c.Name;
        EXPECT_FALSE(window.IsModified()) << c.Name;
        EXPECT_EQ(window.RecentFiles->Entry(0).FullName, copy) << c.Name;
        // The next round needs a new window.
        form.reset();
    }
}

TEST_F(EditorTest, SaveInAFolderThatTakesNoNewFilesWritesTheProjectFileItself)
{
    ASSERT_TRUE(QDir(appDir.path()).mkdir(QStringLiteral("locked")));
    const QString folder = AppFile(QStringLiteral("locked"));
    const QString path = WriteProject(QStringLiteral("locked/p.ssp"), QStringLiteral("Before"));
    TFormMain& window = Start({path});
    // The folder becomes read-only only after the window has opened the project.
    QFile::setPermissions(folder, ReadOnlyFolder);
    window.PagePublisher->EditTitle->setText(QStringLiteral("After"));
    window.ActionProjectSave->trigger();
    // Owner write is given back so that the temporary folder can be removed later.
    QFile::setPermissions(folder, ReadOnlyFolder | QFileDevice::WriteOwner);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(saveProposals.isEmpty());
    EXPECT_FALSE(window.IsModified());
    EXPECT_EQ(ReadProject(path)->Title, QStringLiteral("After"));
    // Saving wrote into the existing file: there was no dialog and no message, and no other file,
    // not even a hidden one, is left in the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"p.ssp"}));
}

// Emptying the lists for a new project notifies each list once, so a preview that follows
// the selection is cleared once.
TEST_F(EditorTest, ReplacingTheProjectNotifiesEachListOnce)
{
    const QString path = WriteProject(QStringLiteral("selected.ssp"), QStringLiteral("Selected"),
                                      {Item(KindImage, 10), Item(KindImage, 20)}, {Item(KindAudio, 5)});
    // Three ways to replace the loaded project: New, the Open command, and opening a file directly
    // as a recent entry does.
    const std::vector<std::pair<const char*, std::function<void(TFormMain&)>>> cases = {
        {"New", [](TFormMain& window) { window.ActionProjectNew->trigger(); }},
        {"Open",
         [&](TFormMain& window) {
             openAnswers = {path};
             window.ActionProjectOpen->trigger();
         }},
        {"recent project", [&](TFormMain& window) { window.OpenProjectFile(path); }},
    };
    for (const auto& [name, replace] : cases) {
        TFormMain& window = Start({path});
        // Rows are selected before the counters are attached, so only the replacement's
        // notifications are counted.
        window.ListBoxMedia->setCurrentRow(1);
        window.ListBoxMusic->setCurrentRow(0);
        int media = 0;
        int music = 0;
        window.ListBoxMedia->OnChanged = [&](TTeListBoxFile*) { ++media; };
        window.ListBoxMusic->OnChanged = [&](TTeListBoxFile*) { ++music; };
        replace(window);
        // Each list reports one change, whatever the number of rows it dropped.
        EXPECT_EQ(media, 1) << name;
        EXPECT_EQ(music, 1) << name;
        form.reset();
    }
}

struct DefaultRowsCase {
    const char* Name;
    bool ThroughNew;
};

TEST_F(EditorTest, ItemsOfTheDefaultProjectGetListRowsAtStartUpAsAfterNew)
{
    TScreenSaverFile defaults;
    defaults.Title = QStringLiteral("Untitled");
    // One local item of 1000000 bytes and one web-address item; Item creates the local file so
    // that the default project keeps the item.
    defaults.MediaList().Add() = Item(KindImage, 1000000);
    defaults.MediaList().Add() = Item(KindFlash, 0, OffsetWebAddress);
    defaults.MusicList().Add() = Item(KindAudio, 2000000);
    ASSERT_TRUE(defaults.SaveAs(AppFile(QStringLiteral("default.dfp"))));
    const DefaultRowsCase cases[] = {{"start-up", false}, {"New", true}};
    for (const DefaultRowsCase& c : cases) {
        TFormMain& window = Start();
        if (c.ThroughNew)
            window.ActionProjectNew->trigger();
        EXPECT_EQ(window.ListBoxMedia->count(), 2) << c.Name;
        EXPECT_EQ(window.ListBoxMusic->count(), 1) << c.Name;
        // Label34 and Label51 show the media and music counts.
        EXPECT_EQ(window.Label34->text(), QStringLiteral("2")) << c.Name;
        EXPECT_EQ(window.Label51->text(), QStringLiteral("1")) << c.Name;
        QString caption, fileName, info, size;
        // Row 1 of the media list gives the web address as its file name.
        window.ListBoxMedia->OnGetValue(window.ListBoxMedia, 1, caption, fileName, info, size);
        EXPECT_EQ(fileName, QStringLiteral("http://example.com/a")) << c.Name;
        // Loading the defaults leaves the project unmodified.
        EXPECT_FALSE(window.IsModified()) << c.Name;
        form.reset();
    }
}
