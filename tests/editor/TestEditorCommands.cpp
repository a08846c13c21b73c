// New, Open, Save, Save As, Save as Default Project, Exit, the save prompt and the
// recent-project actions.

#include "EditorFixture.h"

#include "controls/TTeListBoxFile.h"
#include "editor/TPageOption.h"
#include "editor/TPagePublisher.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>

namespace {

QStringList VisibleRecent(TFormMain& window)
{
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
    const QString chosen = AppFile(QStringLiteral("Project/Ocean.ssp"));
    saveAnswers.push_back(chosen);
    window.ActionProjectSave->trigger();
    ASSERT_EQ(saveProposals.size(), 1);
    EXPECT_EQ(QDir::cleanPath(saveProposals[0]), QDir::cleanPath(chosen));
    EXPECT_EQ(filters.last(), QStringLiteral("Tavolin Project (*.ssp)"));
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
    EXPECT_EQ(VisibleRecent(window), QStringList({"second.ssp"}));

    window.PagePublisher->EditTitle->setText(QStringLiteral("Moved"));
    window.ActionProjectSave->trigger();
    EXPECT_EQ(ReadProject(second)->Title, QStringLiteral("Moved"));
    EXPECT_EQ(ReadProject(first)->Title, QStringLiteral("First"));
}

TEST_F(EditorTest, FailedSaveKeepsModifiedShowsTheReasonAndLeavesRecentProjects)
{
    TFormMain& window = Start();
    window.PagePublisher->EditTitle->setText(QStringLiteral("Nowhere"));
    const QString impossible = AppFile(QStringLiteral("no-such-folder/x.ssp"));
    saveAnswers.push_back(impossible);
    window.ActionProjectSave->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].Text.contains(QStringLiteral("could not be saved"))) << messages[0].Text.toStdString();
    EXPECT_TRUE(window.IsModified());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavolin 2.01 - Untitled"));
    EXPECT_EQ(window.RecentFiles->Count(), 0);

    messages.clear();
    saveAnswers.push_back(impossible);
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
    junk.write(QByteArray(64, 'x'));
    junk.close();
    openAnswers.push_back(junk.fileName());
    window.ActionProjectOpen->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Text,
              QDir::toNativeSeparators(junk.fileName()) + QStringLiteral(" is not a Tavolin project file"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavolin 2.01 - ") + good);
    EXPECT_EQ(window.PagePublisher->EditTitle->text(), QStringLiteral("Good"));
    EXPECT_EQ(window.ListBoxMedia->count(), 1);
    EXPECT_TRUE(window.CurrentProject->IsAttached());
    EXPECT_EQ(window.RecentFiles->Count(), 0);
}

TEST_F(EditorTest, OpenShowsTheProjectAndPutsItFirstInRecentProjectsOnce)
{
    const QString a =
        WriteProject(QStringLiteral("a.ssp"), QStringLiteral("A"), {Item(KindImage, 1000), Item(KindFlash, 2000)});
    const QString b = WriteProject(QStringLiteral("b.ssp"), QStringLiteral("B"));
    TFormMain& window = Start();
    EXPECT_TRUE(VisibleRecent(window).isEmpty());
    openAnswers = {a, b, a};
    window.ActionProjectOpen->trigger();
    EXPECT_EQ(openFolders.last(), ProjectFolder);
    EXPECT_EQ(window.ListBoxMedia->count(), 2);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavolin 2.01 - ") + a);
    window.ActionProjectOpen->trigger();
    window.ActionProjectOpen->trigger();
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
    const std::vector<PromptCase> cases = {
        {"cancel", IDCANCEL, false, false}, {"no", IDNO, false, true}, {"yes", IDYES, true, true}};
    for (const PromptCase& c : cases) {
        const QString path = WriteProject(QStringLiteral("edit.ssp"), QStringLiteral("Before"));
        TFormMain& window = Start({path});
        window.PagePublisher->EditTitle->setText(QStringLiteral("Edited"));
        messages.clear();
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
        form.reset();
    }
}

TEST_F(EditorTest, ClosingAsksOnlyForAModifiedProject)
{
    {
        TFormMain& window = Start();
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
    window.ActionProjectSetDefault->trigger();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(window.IsModified());  // the current project is not touched
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavolin 2.01 - ") + path);

    auto defaults = ReadProject(AppFile(QStringLiteral("default.dfp")));
    EXPECT_EQ(defaults->Title, QStringLiteral("Untitled"));
    EXPECT_TRUE(defaults->DisableMouse);
    EXPECT_EQ(defaults->MediaList().Count(), 0);

    answers = {IDNO};
    window.ActionProjectNew->trigger();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavolin 2.01 - Untitled"));
    EXPECT_EQ(window.PagePublisher->EditTitle->text(), QStringLiteral("Untitled"));
    EXPECT_TRUE(window.PageOption->chDisableMouse->isChecked());
    EXPECT_EQ(window.ListBoxMedia->count(), 0);
    EXPECT_EQ(window.RecentFiles->Count(), 0);
}

TEST_F(EditorTest, NewWithoutDefaultProjectReportsTheReadError)
{
    TFormMain& window = Start();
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
