// The "Output" menu: enabling, the replace questions, the previews, Create Screen Saver and
// the stand-alone program build with its window.

#include "OutputFixture.h"

#include "controls/TTavMediaPlayer.h"
#include "controls/TTeListBoxFile.h"

#include "editor/TFormCreateProgress.h"
#include "editor/TFormInstall.h"
#include "model/OutputFormat.h"
#include "platform/theme/TThemeEngine.h"
#include "system/TXScreenSaverConfig.h"

#include <QBuffer>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Lists every entry of a folder, hidden ones included and . and .. left out, sorted by name, so
// before-and-after listings compare as equal only when nothing was added or removed.
QStringList Listing(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// The build copy carried by a stand-alone program: read from the position its trailer names.
std::unique_ptr<TScreenSaverFile> ReadExeProject(const QByteArray& program)
{
    // A program shorter than the 8-byte trailer carries no copy.
    if (program.size() < 8)
        return nullptr;
    // The first 4 bytes of the last 8 give, in the machine's byte order, where the copy starts;
    // for a 1000-byte program they are bytes 992 to 995.
    const QByteArray trailer = program.right(8);
    qint32 start = 0;
    std::memcpy(&start, trailer.constData(), 4);
    QBuffer buffer;
    buffer.setData(program);
    // A start beyond the data makes the seek fail, and nothing is returned.
    if (!buffer.open(QIODevice::ReadOnly) || !buffer.seek(start))
        return nullptr;
    auto project = std::make_unique<TScreenSaverFile>();
    // The copy is returned only when it loads from that position; a failed load gives nullptr.
    return project->LoadFromStream(&buffer) ? std::move(project) : nullptr;
}

// The five Output actions, which are enabled and disabled together.
QList<QAction*> OutputActions(TFormMain& w)
{
    return {w.ActionPreviewScreensaver, w.ActionPreviewDialog, w.ActionCreateScreensaver, w.ActionCreateInstallation,
            w.ActionCreateExe};
}

}  // namespace

TEST_F(OutputTest, OutputActionsHaveTheirCaptionsHintsAndTags)
{
    TFormMain& window = Start();
    struct Row {
        QAction* action;
        const char* caption;
        const char* hint;
        int tag;
    };
    const Row rows[] = {
        {window.ActionPreviewScreensaver, "Preview Screen Saver", "Preview Screen Saver", 1},
        {window.ActionPreviewDialog, "Preview Settings Dialog Box", "", 2},
        {window.ActionCreateScreensaver, "Create Screen Saver", "Create Screen Saver", 0},
        {window.ActionCreateInstallation, "Create Self-Installing Program for Screen Saver", "", 0},
        {window.ActionCreateExe, "Create Stand-Alone Playable EXE File", "", 0},
    };
    // Separators, hidden actions and submenus are left out, so only the five commands remain, in
    // menu order.
    QList<QAction*> menu;
    for (QAction* a : window.Output1->actions())
        if (!a->isSeparator() && a->isVisible() && a->menu() == nullptr)
            menu << a;
    ASSERT_EQ(menu.size(), 5);
    for (int i = 0; i < 5; ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(menu[i], row.action);
        EXPECT_EQ(row.action->text(), QLatin1String(row.caption));
        EXPECT_EQ(row.action->statusTip(), QLatin1String(row.hint));
        // Each action carries its tag in the "Tag" property.
        EXPECT_EQ(row.action->property("Tag").toInt(), row.tag);
    }
    // A separator stands between the previews and the creations.
    EXPECT_TRUE(window.Output1->actions().at(2)->isSeparator());
}

TEST_F(OutputTest, OutputActionsAreEnabledExactlyWhenTheMediaListHoldsAnItem)
{
    struct Case {
        int media;
        int music;
        bool enabled;
    };
    // Music alone never enables the menu; one media item does.
    for (const Case c : {Case{0, 0, false}, Case{0, 2, false}, Case{1, 0, true}, Case{2, 1, true}}) {
        std::vector<TItemRecord> media, music;
        for (int i = 0; i < c.media; ++i)
            media.push_back(Item(1, 10));
        for (int i = 0; i < c.music; ++i)
            music.push_back(Item(5, 10));
        TFormMain& window = StartWith(QStringLiteral("Sea"), media, music);
        // Whatever the actions showed before, the menu is current as soon as it opens.
        for (QAction* action : OutputActions(window))
            action->setEnabled(!c.enabled);
        // Emitting aboutToShow is what the menu does when it opens; the actions were set to the
        // opposite state just before, so they must be updated by this signal.
        emit window.Output1->aboutToShow();
        for (QAction* action : OutputActions(window))
            EXPECT_EQ(action->isEnabled(), c.enabled)
                << action->objectName().toStdString() << " media " << c.media << " music " << c.music;
        // Each case builds its own window, so the one before is destroyed first.
        form.reset();
    }
}

TEST_F(OutputTest, ReplaceQuestionAnsweredNoChangesNothingOnDisk)
{
    // The stubs exist, so each action gets as far as the replace question.
    WriteScriptStub(QStringLiteral("Screensaver.bin"), QStringLiteral(":"));
    WriteScriptStub(QStringLiteral("Execute.bin"), QStringLiteral(":"));
    WriteBinFile(QStringLiteral("Install.bin"), "installer");
    TFormMain& window = StartWith(QStringLiteral("Sea"), {Movie()});
    struct Case {
        QAction* action;
        QString existing;
        QString question;
    };
    const QString exe = JoinPath(OutputFolder, QStringLiteral("Sea.exe"));
    const QString installer = JoinPath(OutputFolder, QStringLiteral("Sea-Installer.exe"));
    const Case cases[] = {
        {window.ActionCreateScreensaver, JoinPath(GetSystemFolder(), QStringLiteral("Sea.scr")),
         QStringLiteral("The \"Sea\" Screen Saver already exist.\r\nDo you want to replace them?")},
        {window.ActionCreateExe, exe, exe + QStringLiteral(" already exist.\r\nDo you want to replace them?")},
        {window.ActionCreateInstallation, installer,
         installer + QStringLiteral(" already exist.\r\nDo you want to replace them?")},
    };
    for (const Case& c : cases) {
        // An earlier output already stands where each action writes, so each one asks to replace
        // it.
        QFile file(c.existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("an earlier output");
        file.close();
        const QString folder = QFileInfo(c.existing).absolutePath();
        // The folder's listing is taken before the question, to show that answering No adds
        // nothing.
        const QStringList before = Listing(folder);
        messages.clear();
        // The queued answer goes to the replace question; No stops the action there.
        answers = {IDNO};
        c.action->trigger();
        ASSERT_EQ(messages.size(), 1u) << c.action->objectName().toStdString();
        EXPECT_EQ(messages[0].Text, c.question);
        EXPECT_EQ(messages[0].Flags, 0x24u);
        // The earlier file is unchanged, the folder holds what it held and no dialog is left open.
        EXPECT_EQ(Bytes(c.existing), QByteArray("an earlier output"));
        EXPECT_EQ(Listing(folder), before);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(OutputTest, PreviewRunsTheStubWithItsLetterBesideTheBuildCopyAndLeavesNothingBehind)
{
    const QString record = AppFile(QStringLiteral("record"));
    // The stub records the name it runs under, its arguments, a copy of the build copy beside it,
    // and the names in its own folder; all this only exists while the preview runs.
    WriteScriptStub(QStringLiteral("Screensaver.bin"),
                    QStringLiteral("dir=$(dirname \"$0\")\n"
                                   "basename \"$0\" > '%1/name'\n"
                                   "printf '%s\\n' \"$@\" > '%1/args'\n"
                                   "cp \"$dir/~temp.ssp\" '%1/project.ssp'\n"
                                   "ls -A \"$dir\" > '%1/listing'\n")
                        .arg(record));
    const TItemRecord movie = Movie();
    const TItemRecord song = Item(5, 40);
    // The second media item is a web address, kept as such in the copy.
    TFormMain& window = StartWith(QStringLiteral("Harbour"), {movie, Item(1, 10, OffsetWebAddress)}, {song});
    window.PagePublisher->EditCopyright->setText(QStringLiteral("(c) Me"));
    struct Case {
        QAction* action;
        const char* letter;
    };
    for (const Case c : {Case{window.ActionPreviewScreensaver, "z"}, Case{window.ActionPreviewDialog, "v"}}) {
        // The record folder is emptied first, so each case reads only its own files.
        for (const QString& name : Listing(record))
            QFile::remove(QDir(record).filePath(name));
        c.action->trigger();
        // The stub runs as ~temp.exe with only the case's letter as argument.
        EXPECT_EQ(Bytes(QDir(record).filePath(QStringLiteral("name"))), QByteArray("~temp.exe\n"));
        EXPECT_EQ(Bytes(QDir(record).filePath(QStringLiteral("args"))), QByteArray(c.letter) + '\n');
        // Its folder holds only the stub and the build copy.
        EXPECT_EQ(Bytes(QDir(record).filePath(QStringLiteral("listing"))), QByteArray("~temp.exe\n~temp.ssp\n"));
        // The copy is the form's, with every item at its own path and the current look.
        const auto copy = ReadProject(QDir(record).filePath(QStringLiteral("project.ssp")));
        EXPECT_EQ(copy->Title, QStringLiteral("Harbour"));
        EXPECT_EQ(copy->Copyright, QStringLiteral("(c) Me"));
        EXPECT_EQ(copy->ThemeName, CurrentThemeName());
        ASSERT_EQ(copy->MediaList().Count(), 2);
        EXPECT_EQ(copy->MediaList().At(0).FileName, movie.FileName);
        EXPECT_EQ(copy->MediaList().At(0).Offset, OffsetLocalFile);
        EXPECT_EQ(copy->MediaList().At(1).Offset, OffsetWebAddress);
        ASSERT_EQ(copy->MusicList().Count(), 1);
        EXPECT_EQ(copy->MusicList().At(0).FileName, song.FileName);
        // Nothing of the preview stays in the temporary folder.
        EXPECT_TRUE(QDir(TempFolder).entryList({QStringLiteral("tavolin-preview-*")}, QDir::AllEntries).isEmpty());
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(OutputTest, CreateScreenSaverPutsTheStubAndTheProjectBesideEachOtherUnderTheTitle)
{
    WriteScriptStub(QStringLiteral("Screensaver.bin"), QStringLiteral(": player"));
    const TItemRecord movie = Movie();
    // A dot inside the title stays part of the name: the extension is added to "My.scrap", not put
    // in place of ".scrap".
    TFormMain& window = StartWith(QStringLiteral("My.scrap"), {movie});
    const QString scr = JoinPath(GetSystemFolder(), QStringLiteral("My.scrap.scr"));
    const QString ssp = JoinPath(GetSystemFolder(), QStringLiteral("My.scrap.ssp"));

    // No to making it the default screen saver, the one question asked when nothing stands in the
    // way.
    answers = {IDNO};
    window.ActionCreateScreensaver->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Text, QStringLiteral("Would you like to set as Windows default Screen Saver?"));
    EXPECT_EQ(messages[0].Flags, 0x24u);
    // The .scr is the stub byte for byte; the project goes beside it as .ssp.
    EXPECT_EQ(Bytes(scr), Bytes(BinFile(QStringLiteral("Screensaver.bin"))));
    auto copy = ReadProject(ssp);
    EXPECT_EQ(copy->Title, QStringLiteral("My.scrap"));
    EXPECT_EQ(copy->ThemeName, CurrentThemeName());
    ASSERT_EQ(copy->MediaList().Count(), 1);
    EXPECT_EQ(copy->MediaList().At(0).FileName, movie.FileName);
    // The system folder holds the pair and nothing else.
    EXPECT_EQ(Listing(GetSystemFolder()),
              QStringList({QStringLiteral("My.scrap.scr"), QStringLiteral("My.scrap.ssp")}));

    // Once more: the pair exists, Yes replaces it with the form as it is now.
    window.PagePublisher->EditAuthorName->setText(QStringLiteral("Second"));
    messages.clear();
    // The answers are used in the order the questions come: Yes to replacing, then No to the
    // default question.
    answers = {IDYES, IDNO};
    window.ActionCreateScreensaver->trigger();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].Text,
              QStringLiteral("The \"My.scrap\" Screen Saver already exist.\r\nDo you want to replace them?"));
    // The replaced project holds the author name set just before.
    EXPECT_EQ(ReadProject(ssp)->AuthorName, QStringLiteral("Second"));
}

TEST_F(OutputTest, AMissingStubIsReportedAndNothingMoreIsAskedOrLeft)
{
    TFormMain& window = StartWith(QStringLiteral("Sea"), {Movie()});
    const QString stub = BinFile(QStringLiteral("Screensaver.bin"));
    for (QAction* action : {window.ActionCreateScreensaver, window.ActionPreviewScreensaver}) {
        messages.clear();
        // Two Yes answers are ready, yet only the stub's message may come, so nothing else is
        // asked.
        answers = {IDYES, IDYES};
        action->trigger();
        ASSERT_EQ(messages.size(), 1u) << action->objectName().toStdString();
        EXPECT_EQ(messages[0].Text, stub + QStringLiteral(" does not exist."));
        EXPECT_EQ(messages[0].Flags, 0x10u);
        // The failed preview leaves no preview folder in the temporary folder.
        EXPECT_TRUE(QDir(TempFolder).entryList({QStringLiteral("tavolin-preview-*")}, QDir::AllEntries).isEmpty());
    }
    EXPECT_TRUE(Listing(GetSystemFolder()).isEmpty());
}

TEST_F(OutputTest, AProjectFileThatCannotBeWrittenStopsCreateScreenSaver)
{
    WriteScriptStub(QStringLiteral("Screensaver.bin"), QStringLiteral(":"));
    TFormMain& window = StartWith(QStringLiteral("Sea"), {Movie()});
    // A project of that name marked read-only: the save is refused, even for root.
    const QString ssp = JoinPath(GetSystemFolder(), QStringLiteral("Sea.ssp"));
    QFile file(ssp);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    // Read-only permissions, so writing the project fails.
    QFile::setPermissions(ssp, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

    answers = {IDYES};
    window.ActionCreateScreensaver->trigger();
    ASSERT_EQ(messages.size(), 1u);
    // The write failure is reported, and the file keeps its content.
    EXPECT_EQ(messages[0].Text, QStringLiteral("Cannot write %1.").arg(ssp));
    EXPECT_EQ(messages[0].Flags, 0x10u);
    EXPECT_EQ(Bytes(ssp), QByteArray("kept"));
    QFile::setPermissions(ssp, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(OutputTest, StandAloneBuildOffersToStartTheProgramInItsOwnFolder)
{
    // The stub writes the folder it was started in, with a trailing newline from pwd.
    WriteScriptStub(QStringLiteral("Execute.bin"),
                    QStringLiteral("pwd > '%1'").arg(RecordFile(QStringLiteral("started"))));
    const TItemRecord first = Movie("first movie");
    const TItemRecord second = Movie("second");
    TFormMain& window = StartWith(QStringLiteral("Sea"), {first, second}, {Item(5, 0)});
    const QString exe = JoinPath(OutputFolder, QStringLiteral("Sea.exe"));

    int range = -1, position = -1;
    QColor shape1, shape2;
    // The progress dialog is gone after the build, so its final range, position and shape colours
    // are read when it finishes.
    WhenModal<TFormCreateProgress>([&](TFormCreateProgress& progress) {
        EXPECT_EQ(progress.windowTitle(), QStringLiteral("Tavolin"));
        QObject::connect(&progress, &QDialog::finished, [&] {
            range = progress.ProgressBar->maximum();
            position = progress.ProgressBar->value();
            shape1 = progress.Shape1->BrushColor();
            shape2 = progress.Shape2->BrushColor();
        });
    });
    // Yes to the question of testing the program now, so it is started.
    answers = {IDYES};
    window.ActionCreateExe->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Text,
              QStringLiteral("The EXE file were successfully created to\n\r") + exe +
                  QStringLiteral("\n\r\n\rWould you like to test the EXE file now?"));
    EXPECT_EQ(messages[0].Flags, 0x44u);
    // The building range: every media and music item and two more, all stepped.
    EXPECT_EQ(range, 2 + 1 + 2);
    EXPECT_EQ(position, range);
    // At the end both shapes show the same colour.
    EXPECT_EQ(shape1, QColor(0x008000));
    EXPECT_EQ(shape2, QColor(0x008000));

    // The program carries the project copy, read back through its trailer.
    const auto copy = ReadExeProject(Bytes(exe));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->MediaList().Count(), 2);
    EXPECT_EQ(copy->ThemeName, CurrentThemeName());
    // The program was started on its own, in the Output folder.
    const QString started = RecordFile(QStringLiteral("started"));
    // The program starts separately, so the test waits up to 10 seconds for the full line.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Bytes(started).endsWith('\n'); }, 10000));
    // pwd may print the folder through links, so it is compared with the canonical path.
    EXPECT_EQ(QString::fromUtf8(Bytes(started)).trimmed(), QDir(OutputFolder).canonicalPath());
}

TEST_F(OutputTest, ClosingTheStandAloneWindowWhilePackingStopsTheBuildWithoutSuccessQuestion)
{
    WriteScriptStub(QStringLiteral("Execute.bin"), QStringLiteral(":"));
    std::vector<TItemRecord> media;
    // Sixty items of 1000 bytes each make the build last long enough to close it midway.
    for (int i = 0; i < 60; ++i)
        media.push_back(Movie(QByteArray(1000, char('a' + i % 26))));
    TFormMain& window = StartWith(QStringLiteral("Long"), media);
    const QString exe = JoinPath(OutputFolder, QStringLiteral("Long.exe"));

    WhenModal<TFormCreateProgress>([&](TFormCreateProgress& progress) {
        // Close as a user would, once a few items are packed: the bar starts again from 0
        // when the writing stage begins.
        auto packing = std::make_shared<bool>(false);
        QObject::connect(progress.ProgressBar, &QProgressBar::valueChanged, &progress, [&progress, packing](int value) {
            // Nothing is done before Shape2 takes the colour it ends with; after that a 0 marks
            // the start of writing, and reaching 3 closes the dialog.
            if (progress.Shape2->BrushColor() != QColor(0x008000))
                return;
            if (value == 0)
                *packing = true;
            else if (*packing && value == 3)
                QTimer::singleShot(0, &progress, [&progress] { progress.close(); });
        });
    });
    window.ActionCreateExe->trigger();
    // Closing stops the build without the success question or any other message.
    EXPECT_TRUE(messages.empty()) << MessageTexts().join(QLatin1Char('|')).toStdString();
    // The thread has ended: its program is whole but shorter.
    const auto copy = ReadExeProject(Bytes(exe));
    ASSERT_NE(copy, nullptr);
    // The program holds more than the first items but fewer than all sixty.
    EXPECT_GE(copy->MediaList().Count(), 2);
    EXPECT_LT(copy->MediaList().Count(), 60);
}

TEST_F(OutputTest, AMissingMediaFileHaltsEitherBuildWithTheMessageAndNoSuccessQuestion)
{
    WriteScriptStub(QStringLiteral("Screensaver.bin"), QStringLiteral(":"));
    WriteScriptStub(QStringLiteral("Execute.bin"), QStringLiteral(":"));
    // The installation build needs the real installer stub.
    CopyRealInstaller();
    const TItemRecord gone = Movie();
    TFormMain& window = StartWith(QStringLiteral("Sea"), {Movie(), gone});
    // The file is removed after the window holds its item, so only the build finds it missing.
    ASSERT_TRUE(QFile::remove(gone.FileName));
    for (QAction* action : {window.ActionCreateExe, window.ActionCreateInstallation}) {
        messages.clear();
        // The wizard of the installation build gets four clicks of its Button2 each time it opens.
        WhenModal<TFormInstall>([](TFormInstall& wizard) {
            for (int i = 0; i < 4; ++i)
                wizard.Button2->click();
        });
        action->trigger();
        ASSERT_EQ(messages.size(), 1u) << action->objectName().toStdString();
        // The missing path is named and the build halts with one message.
        EXPECT_EQ(messages[0].Text, gone.FileName + QStringLiteral("\r\n does not exist, Processing is halted."));
        EXPECT_EQ(messages[0].Flags, 0x10u);
    }
    // Neither build leaves a file in the Output folder.
    EXPECT_TRUE(Listing(OutputFolder).isEmpty());
}

TEST_F(OutputTest, ABuildThatFailsShowsWhyAndNoSuccessQuestion)
{
    WriteScriptStub(QStringLiteral("Execute.bin"), QStringLiteral(":"));
    TFormMain& window = StartWith(QStringLiteral("Sea"), {Movie()});
    // A folder where the program should go: it can be neither replaced nor written.
    const QString exe = JoinPath(OutputFolder, QStringLiteral("Sea.exe"));
    // A folder stands at the program's path, so the replace question comes first.
    ASSERT_TRUE(QDir().mkpath(exe));
    answers = {IDYES};
    window.ActionCreateExe->trigger();
    // The first message is the replace question answered Yes; the second says the path cannot be
    // replaced.
    ASSERT_EQ(messages.size(), 2u) << MessageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages[1].Text, QStringLiteral("Cannot replace %1.").arg(exe));
    EXPECT_EQ(messages[1].Flags, 0x10u);
    // The folder is still there.
    EXPECT_TRUE(QFileInfo(exe).isDir());
}

namespace {

// Writes an executable shell program named name into folder, running body.
bool WriteTool(const QString& folder, const QString& name, const QString& body)
{
    // Returns false when the file cannot be written or made executable.
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The body runs under /bin/sh; it is followed by a newline.
    file.write("#!/bin/sh\n" + body.toUtf8() + "\n");
    file.close();
    // Only the owner may read, write and run it.
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The programs of an XScreenSaver settings text as its reader takes them: the "programs"
// resource joined over its continued lines (each ended by a backslash), then split at its
// "\n" escapes.
QStringList ProgramEntries(const QByteArray& text)
{
    // Only the first "programs:" resource is read; lines before it are skipped, and reading stops
    // at its first line without a trailing backslash.
    QByteArray value;
    bool inside = false;
    for (const QByteArray& line : text.split('\n')) {
        if (!inside && !line.startsWith("programs:"))
            continue;
        const QByteArray part = inside ? line : line.mid(int(qstrlen("programs:")));
        inside = true;
        // For the lines "programs: foo -root \n\" and "  bar \n", the first is joined without its
        // backslash and the second ends the value.
        if (!part.endsWith('\\')) {
            value += part;
            break;
        }
        value += part.chopped(1);
    }
    QStringList entries;
    const QString joined = QString::fromUtf8(value);
    // Splitting at the two-character escape "\n" and simplifying gives "foo -root" and "bar"; the
    // empty rest after the last escape is dropped.
    for (const QString& entry : joined.split(QStringLiteral("\\n"))) {
        const QString simple = entry.simplified();
        if (!simple.isEmpty())
            entries << simple;
    }
    return entries;
}

// Returns the trimmed rest of the first line that starts with key and a colon, so "mode:  one"
// gives "one"; without such a line it gives an empty array.
QByteArray ResourceValue(const QByteArray& text, const QByteArray& key)
{
    for (const QByteArray& line : text.split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed();
    return {};
}

// The lines of a settings text other than the programs list, the mode and the choice.
QList<QByteArray> OtherLines(const QByteArray& text)
{
    // Skips the programs resource with its continued lines, and the mode and selected lines, so
    // two settings texts compare equal when nothing else differs.
    QList<QByteArray> kept;
    bool inPrograms = false;
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith("programs:")) {
            inPrograms = true;
            continue;
        }
        if (inPrograms) {
            // A continued line keeps the next one inside the programs resource.
            const bool continued = line.endsWith('\\');
            inPrograms = continued;
            continue;
        }
        if (!line.startsWith("mode:") && !line.startsWith("selected:"))
            kept << line;
    }
    return kept;
}

}  // namespace

TEST_F(OutputTest, DefaultScreenSaverJoinsXScreenSaverAsTheOnlyOneShownAndOpensItsSettings)
{
    QTemporaryDir home, tools;
    ASSERT_TRUE(home.isValid() && tools.isValid());
    // HOME points at an empty temporary folder, so the settings read and written are the test's
    // own.
    const EnvGuard homeGuard("HOME", home.path().toUtf8());
    // XScreenSaver "installed": its daemon and a settings program that says it was started.
    const QString started = RecordFile(QStringLiteral("settings-started"));
    // A daemon that does nothing, and a settings program that only leaves a record that it ran.
    ASSERT_TRUE(WriteTool(tools.path(), QStringLiteral("xscreensaver"), QStringLiteral(":")));
    ASSERT_TRUE(WriteTool(tools.path(), QStringLiteral("xscreensaver-settings"),
                          QStringLiteral("echo started > '%1'").arg(started)));
    // The fake tools come first in PATH, ahead of the system's folders.
    const EnvGuard pathGuard("PATH", tools.path().toUtf8() + ":/usr/bin:/bin");
    WriteScriptStub(QStringLiteral("Screensaver.bin"), QStringLiteral(":"));

    // A settings file as XScreenSaver's own settings program wrote it.
    const QString settings = home.filePath(QStringLiteral(".xscreensaver"));
    const QByteArray written = Bytes(QStringLiteral(TAVOLIN_FIXTURES "/xscreensaver/settings-written.xscreensaver"));
    ASSERT_FALSE(written.isEmpty());
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(written);
    file.close();

    TFormMain& window = StartWith(QStringLiteral("Sea"), {Movie()});
    // Yes to making it the default screen saver.
    answers = {IDYES};
    window.ActionCreateScreensaver->trigger();
    EXPECT_EQ(MessageTexts(), QStringList({QStringLiteral("Would you like to set as Windows default Screen Saver?")}));

    const QString scr = JoinPath(GetSystemFolder(), QStringLiteral("Sea.scr"));
    const QByteArray after = Bytes(settings);
    const QStringList before = ProgramEntries(written);
    const QStringList entries = ProgramEntries(after);
    // The earlier programs stay in their order and the new one is added last.
    ASSERT_EQ(entries.size(), before.size() + 1);
    EXPECT_EQ(entries.mid(0, before.size()), before);
    // The new entry runs the .scr with --root and holds the title in quotes.
    EXPECT_TRUE(entries.last().endsWith(scr + QStringLiteral(" --root"))) << entries.last().toStdString();
    EXPECT_TRUE(entries.last().contains(QStringLiteral("\"Sea\""))) << entries.last().toStdString();
    // The mode is a single screen saver, and selected is the new entry's zero-based index: with 10
    // entries before, 11 are listed and selected is 10.
    EXPECT_EQ(ResourceValue(after, "mode"), QByteArray("one"));
    EXPECT_EQ(ResourceValue(after, "selected"), QByteArray::number(entries.size() - 1));
    // Every other line is as XScreenSaver's program wrote it.
    EXPECT_EQ(OtherLines(after), OtherLines(written));
    // The settings program is started; the test waits up to 10 seconds for its record.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(started); }, 10000));

    // Made again: the screen saver is listed once and stays the chosen one.
    messages.clear();
    // Yes to replacing, then Yes again to the default question.
    answers = {IDYES, IDYES};
    window.ActionCreateScreensaver->trigger();
    // Made again, the entry is not added twice and stays selected.
    EXPECT_EQ(ProgramEntries(Bytes(settings)), entries);
    EXPECT_EQ(ResourceValue(Bytes(settings), "selected"), QByteArray::number(entries.size() - 1));
}

TEST_F(OutputTest, DefaultScreenSaverMakesTheSettingsFromTheSystemDefaultsWhenTheUserHasNone)
{
    // The test needs XScreenSaver's defaults file, so it is skipped without it.
    if (TXScreenSaverConfig::SystemDefaultsFileName().isEmpty())
        GTEST_SKIP() << "XScreenSaver's defaults are not installed";
    QTemporaryDir home, tools;
    ASSERT_TRUE(home.isValid() && tools.isValid());
    const EnvGuard homeGuard("HOME", home.path().toUtf8());
    ASSERT_TRUE(WriteTool(tools.path(), QStringLiteral("xscreensaver"), QStringLiteral(":")));
    // Only the fake daemon is found in PATH; no message is expected all the same.
    const EnvGuard pathGuard("PATH", tools.path().toUtf8());
    WriteScriptStub(QStringLiteral("Screensaver.bin"), QStringLiteral(":"));

    TFormMain& window = StartWith(QStringLiteral("Sea"), {Movie()});
    window.SetDefaultScreenSaver(JoinPath(GetSystemFolder(), QStringLiteral("Sea.scr")));
    const QByteArray made = Bytes(home.filePath(QStringLiteral(".xscreensaver")));
    const QStringList entries = ProgramEntries(made);
    // The settings hold the defaults' programs and the new one last.
    ASSERT_GT(entries.size(), 1);
    EXPECT_TRUE(entries.last().endsWith(QStringLiteral("Sea.scr --root")));
    EXPECT_EQ(ResourceValue(made, "mode"), QByteArray("one"));
    EXPECT_EQ(ResourceValue(made, "selected"), QByteArray::number(entries.size() - 1));
    EXPECT_TRUE(messages.empty()) << MessageTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(OutputTest, DefaultScreenSaverWithBlanksInItsPathIsListedThroughALinkWithoutThem)
{
    if (TXScreenSaverConfig::SystemDefaultsFileName().isEmpty())
        GTEST_SKIP() << "XScreenSaver's defaults are not installed";
    QTemporaryDir home, tools;
    ASSERT_TRUE(home.isValid() && tools.isValid());
    const EnvGuard homeGuard("HOME", home.path().toUtf8());
    ASSERT_TRUE(WriteTool(tools.path(), QStringLiteral("xscreensaver"), QStringLiteral(":")));
    const EnvGuard pathGuard("PATH", tools.path().toUtf8());
    WriteScriptStub(QStringLiteral("Screensaver.bin"), QStringLiteral(":"));

    TFormMain& window = StartWith(QStringLiteral("Sea Life"), {Movie()});
    const QString scr = JoinPath(GetSystemFolder(), QStringLiteral("Sea Life.scr"));
    window.SetDefaultScreenSaver(scr);
    // Called twice, the same link is used and the entry is not added again.
    window.SetDefaultScreenSaver(scr);  // again: the same link serves
    EXPECT_TRUE(messages.empty()) << MessageTexts().join(QLatin1Char('|')).toStdString();
    // Under links, the blank in the name becomes a dash, so the listed path has none.
    const QString link = JoinPath(GetSystemFolder(), QStringLiteral("links/Sea-Life.scr"));
    // The link points at the .scr itself.
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(scr).absoluteFilePath());
    const QStringList entries = ProgramEntries(Bytes(home.filePath(QStringLiteral(".xscreensaver"))));
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_TRUE(entries.last().endsWith(link + QStringLiteral(" --root"))) << entries.last().toStdString();
    EXPECT_EQ(entries.filter(QStringLiteral("Sea-Life.scr")).size(), 1);
}

TEST_F(OutputTest, WithoutXScreenSaverTheDefaultScreenSaverFallsBackToTheDesktopSettings)
{
    QTemporaryDir home, tools;
    ASSERT_TRUE(home.isValid() && tools.isValid());
    const EnvGuard homeGuard("HOME", home.path().toUtf8());
    // PATH names an empty folder, so no XScreenSaver is found.
    const EnvGuard pathGuard("PATH", tools.path().toUtf8());  // nothing to be found
    TFormMain& window = StartWith(QStringLiteral("Sea"), {Movie()});
    window.SetDefaultScreenSaver(JoinPath(GetSystemFolder(), QStringLiteral("Sea.scr")));
    EXPECT_EQ(MessageTexts(),
              QStringList({QStringLiteral("No screen saver settings program was found on this desktop.")}));
    // Without XScreenSaver no settings file is written in HOME.
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral(".xscreensaver"))));
}

TEST_F(OutputTest, PreviewShowsTheSelectedMediaInThePreviewPlayerAgainAfterwards)
{
    WriteScriptStub(QStringLiteral("Screensaver.bin"), QStringLiteral(":"));
    const QString selected = AppFile(QStringLiteral("selected.jpg"));
    const QString other = AppFile(QStringLiteral("other.bmp"));
    // Two pictures of different sizes tell the two apart: 64×40, and 30×50, since scaling ignores
    // the aspect ratio by default.
    QImage picture(64, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(selected));
    ASSERT_TRUE(picture.scaled(30, 50).save(other));
    TItemRecord image = Item(KindImage, 100);
    image.FileName = selected;
    TFormMain& window = StartWith(QStringLiteral("Sea"), {image});
    ASSERT_NE(window.MediaPlayer, nullptr);
    window.TavRadioButton1Click(window.TavRadioButton2);
    // Row 0 is selected without OnChanged, so the player keeps showing whatever it showed.
    window.ListBoxMedia->SetItemIndex(0);
    // The player shows something else than the selection when the preview starts.
    ASSERT_TRUE(window.MediaPlayer->PreviewFile(other)) << window.MediaPlayer->ErrorText.toStdString();
    ASSERT_EQ(window.MediaPlayer->ImageView->Picture().size(), QSize(30, 50));

    // After the preview the player shows the selected item again.
    window.ActionPreviewScreensaver->trigger();
    EXPECT_EQ(window.MediaPlayer->CurrentKind, KindImage);
    EXPECT_EQ(window.MediaPlayer->ImageView->Picture().size(), QSize(64, 40));
    EXPECT_TRUE(messages.empty()) << MessageTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(OutputTest, MessageBoxesShowTheQuestionsLineBreaksAsOneBreakEach)
{
    TFormMain& window = Start();
    // Without the hook a real QMessageBox opens, so the text it shows can be read.
    DialogHooks().MessageBox = nullptr;
    struct Case {
        const char* text;
        const char* shown;
    };
    // Each "\r\n" and each "\n\r" becomes one "\n": "created to\n\r/out/x\n\r\n\rtest?" shows as
    // "created to\n/out/x\n\ntest?".
    for (const Case c :
         {Case{"a\r\nb", "a\nb"}, Case{"created to\n\r/out/x\n\r\n\rtest?", "created to\n/out/x\n\ntest?"},
          Case{"/m.mpg\r\n does not exist", "/m.mpg\n does not exist"}}) {
        QString seen;
        // The box is modal, so this timer runs inside its loop, reads its text and closes it with
        // Ok.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        // Returns only once the box is closed.
        window.ShowMessageBox(QLatin1String(c.text), QStringLiteral("Tavolin"), 0x40);
        EXPECT_EQ(seen, QLatin1String(c.shown));
    }
}

TEST_F(OutputTest, TitlesThatNameOtherFoldersStillGiveFilesInTheOutputFolders)
{
    WriteScriptStub(QStringLiteral("Screensaver.bin"), QStringLiteral(":"));
    WriteScriptStub(QStringLiteral("Execute.bin"), QStringLiteral(":"));
    struct Case {
        const char* title;
        const char* file;
    };
    // Slashes and colons become underscores, dots stay ("../../escape" gives ".._.._escape"), and
    // an empty title gives "_".
    for (const Case c : {Case{"../../escape", ".._.._escape"}, Case{"a/b:c", "a_b_c"}, Case{"", "_"}}) {
        TFormMain& window = StartWith(QString::fromUtf8(c.title), {Movie()});
        messages.clear();
        // No to the default question, so only the pair is written.
        answers = {IDNO};
        window.ActionCreateScreensaver->trigger();
        EXPECT_TRUE(QFile::exists(JoinPath(GetSystemFolder(), QLatin1String(c.file) + QStringLiteral(".scr"))))
            << c.title;
        EXPECT_TRUE(QFile::exists(JoinPath(GetSystemFolder(), QLatin1String(c.file) + QStringLiteral(".ssp"))))
            << c.title;
        // No to testing the program, so it is not started.
        answers = {IDNO};
        window.ActionCreateExe->trigger();
        EXPECT_TRUE(QFile::exists(JoinPath(OutputFolder, QLatin1String(c.file) + QStringLiteral(".exe")))) << c.title;
        // Each title gets its own window, so the one before is destroyed.
        form.reset();
    }
    // Nothing went anywhere else: the two folders hold what was made, the app folder no more.
    EXPECT_EQ(Listing(GetSystemFolder()).size(), 6);
    EXPECT_EQ(Listing(OutputFolder).size(), 3);
    // No program went to the app folder by way of "..".
    EXPECT_FALSE(QFile::exists(AppFile(QStringLiteral("escape.exe"))));
}
