// The commands of the Media and Music pages driven through the main window: adding files
// through the worker and its progress window, web items, removing, ordering, duplicates,
// captions, the enabling rules, the Delete key and drops from a file manager.

#include "EditorFixture.h"

#include "controls/TTavMediaPlayer.h"
#include "controls/TTeListBoxFile.h"
#include "editor/TFormProgress.h"
#include "editor/TPageMedia.h"

#include <QAction>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Joins the build-time TAVOLIN_FIXTURES folder with a relative name, so "media/photo.jpg" becomes
// that folder plus "/media/photo.jpg"; the tests read these files and copy them but never change
// them.
QString MediaFixture(const QString& name)
{
    return QStringLiteral(TAVOLIN_FIXTURES "/") + name;
}

// "Size: n KB" of a file below a million bytes, as the rows show it.
QString SizeLine(const QString& path)
{
    // Rounds to the nearest thousand bytes, with anything under 1000 bytes shown as 1 rather than
    // 0: 300 bytes gives "Size: 1 KB", 1499 gives 1, and 1500 gives 2 because qRound64 rounds
    // halves up.
    const qint64 size = QFileInfo(path).size();
    return QStringLiteral("Size: %1 KB").arg(size < 1000 ? 1 : qRound64(double(size) / 1000.0));
}

// Replaces the open-files, URL and progress-window dialog hooks with fakes that answer from queues
// and log what they were asked, so each command runs without a real dialog and the tests can check
// both its inputs and its outcome.
class MediaCommands : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // Each call logs its folder and filter, then answers with the oldest queued file list;
        // with nothing queued it answers an empty list.
        DialogHooks().OpenMediaFiles = [this](const QString& folder, const QString& filter) {
            mediaFolders << folder;
            mediaFilters << filter;
            if (mediaAnswers.empty())
                return QStringList();
            QStringList files = mediaAnswers.front();
            mediaAnswers.pop_front();
            return files;
        };
        // Answers with the oldest queued URL; an empty queue and a queued nullopt both answer
        // nullopt, which the web-item test uses to stand for a cancelled dialog.
        DialogHooks().EnterURL = [this](const QString& title) -> std::optional<QString> {
            urlTitles << title;
            if (urlAnswers.empty())
                return std::nullopt;
            std::optional<QString> answer = urlAnswers.front();
            urlAnswers.pop_front();
            return answer;
        };
        // Each progress window that opens gets its three signals logged into progress as "range
        // n", "step i name" and "state c". The window is the context object, so the connections
        // end with it and cannot reach a destroyed window.
        DialogHooks().ProgressWindow = [this](TFormProgress& window) {
            QObject::connect(&window, &TFormProgress::RangeReceived, &window,
                             [this](int count) { progress << QStringLiteral("range %1").arg(count); });
            QObject::connect(&window, &TFormProgress::StepReceived, &window,
                             [this, &window](int index, const QString& path) {
                                 progress << QStringLiteral("step %1 %2").arg(index).arg(QFileInfo(path).fileName());
                                 labels << window.Label1->toolTip();
                                 // onStep lets a test act in the middle of a run, for example by
                                 // closing the window at a chosen index.
                                 if (onStep)
                                     onStep(window, index);
                             });
            QObject::connect(&window, &TFormProgress::StateReceived, &window,
                             [this](int code) { progress << QStringLiteral("state %1").arg(code); });
        };
    }

    TFormMain& StartEmpty()
    {
        TFormMain& main = Start();
        // Both lists are emptied so that every test starts from zero rows, whatever project Start
        // opens.
        main.ActionMediaRemoveAll->trigger();
        main.ActionMusicRemoveAll->trigger();
        // Calling UpdateSummary(false) here gives the tests a baseline: later checks of IsModified
        // are read as changes made after this point.
        main.UpdateSummary(false);
        return main;
    }

    // Adds files through an add action with the open dialog answered by files.
    void Add(QAction* action, const QStringList& files)
    {
        // The answer must be queued before the trigger, because the hook takes it from the queue
        // while the action runs.
        mediaAnswers.push_back(files);
        action->trigger();
    }

    // The four strings that a list box draws for one row.
    struct TRow {
        QString Caption, FileName, FileInfo, FileSize;
    };
    TRow Row(TTeListBoxFile* box, int index)
    {
        TRow row;
        // Works for either list box; the box argument decides which list is read.
        form->ListBoxMediaGetValue(box, index, row.Caption, row.FileName, row.FileInfo, row.FileSize);
        return row;
    }
    // The list's order is kept, so tests can compare both the contents and the order in one check.
    QStringList FileNames(const TItemList& list)
    {
        QStringList names;
        for (const TItemRecord& item : list.Items())
            names << item.FileName;
        return names;
    }

    // One queued answer is used up by each open-files dialog, oldest first.
    std::deque<QStringList> mediaAnswers;
    // One entry per open-files dialog, in call order, including dialogs that were answered with
    // nothing.
    QStringList mediaFolders, mediaFilters;
    // The URL answers, used up in the same oldest-first order.
    std::deque<std::optional<QString>> urlAnswers;
    QStringList urlTitles;
    // The progress log, plus the full path that the window's label tooltip showed at each step.
    QStringList progress, labels;
    // Empty unless a test sets it; it is called on every step signal.
    std::function<void(TFormProgress&, int)> onStep;
    // Scratch folder for files that a test makes up; QTemporaryDir deletes it when the fixture is
    // destroyed.
    QTemporaryDir work;
};

// One add case: a fixture path, whether it goes to the music list, and the info line the row
// should show.
struct TAddCase {
    const char* File;
    bool Music;
    const char* Info;  // empty: the list does not take the file here
};

// Runs the MediaCommands fixture once for each TAddCase below.
class MediaRows : public MediaCommands, public ::testing::WithParamInterface<TAddCase> {};

TEST_P(MediaRows, AnAddedFileShowsItsFourLines)
{
    const TAddCase& param = GetParam();
    TFormMain& main = StartEmpty();
    const QString path = MediaFixture(QLatin1String(param.File));
    QString info = QLatin1String(param.Info);
    // Changes the expectation to "not added", which the early return below then checks.
    if (QFileInfo(path).suffix() == QLatin1String("rm") && !RealPlayerAvailable)
        info.clear();  // RealMedia that cannot be played here is left out
    // Music cases go through the music add action; every other case goes through the all-media add
    // action.
    Add(param.Music ? main.ActionMusicAdd : main.ActionMediaAddAll, {path});
    TTeListBoxFile* box = param.Music ? main.ListBoxMusic : main.ListBoxMedia;
    if (info.isEmpty()) {
        EXPECT_EQ(box->count(), 0);
        return;
    }
    ASSERT_EQ(box->count(), 1);
    const TRow row = Row(box, 0);
    // The caption is the file name up to its first dot: "photo.jpg" gives "photo", and "a.b.jpg"
    // would give "a".
    EXPECT_EQ(row.Caption, QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0));
    EXPECT_EQ(row.FileName, path);
    EXPECT_EQ(row.FileInfo, info);
    EXPECT_EQ(row.FileSize, SizeLine(path));
    // The first row of an empty list is selected and previewed; the project is modified.
    EXPECT_EQ(box->ItemIndex(), 0);
    EXPECT_TRUE(main.IsModified());
    // The label that belongs to the chosen list reads "1" after this single add.
    EXPECT_EQ((param.Music ? main.Label51 : main.Label34)->text(), QStringLiteral("1"));
}

// The last three cases have an empty Info: an mp3 offered to the media list, a jpg offered to
// music and a png offered to media are each refused, and the test expects an empty list.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, MediaRows,
    ::testing::Values(TAddCase{"media/photo.jpg", false, "Width: 64 Height: 48"},
                      TAddCase{"media/photo.bmp", false, "Width: 64 Height: 48"},
                      TAddCase{"media/photo.gif", false, "Width: 64 Height: 48"},
                      TAddCase{"flash/colours.swf", false, "Frame: 4 Width: 400 Height: 300"},
                      TAddCase{"media/movie.mpg", false, "Length: 00:02 Width: 64 Height: 48"},
                      TAddCase{"media/movie.wmv", false, "Length: 00:02 Width: 64 Height: 48"},
                      TAddCase{"media/movie.asf", false, "Length: 00:02 Width: 64 Height: 48"},
                      TAddCase{"media/movie.avi", false, "Length: 00:02 Width: 64 Height: 48"},
                      TAddCase{"media/movie.mov", false, "Length: 00:02 Width: 64 Height: 48"},
                      TAddCase{"media/movie.rm", false, "Length: 00:02 Width: 64 Height: 48"},
                      TAddCase{"media/song.mp3", true, "Length: 00:02"},
                      TAddCase{"media/song.wav", true, "Length: 00:02"},
                      TAddCase{"media/song.wma", true, "Length: 00:02"}, TAddCase{"media/song.mp3", false, ""},
                      TAddCase{"media/photo.jpg", true, ""}, TAddCase{"media/photo.png", false, ""}),
    [](const auto& info) {
        // Builds a test name such as "photo_jpg_media" from "media/photo.jpg". The folder is
        // dropped, dots become underscores to fit test-name rules, and the list suffix keeps
        // song.mp3 and photo.jpg unique, since each appears twice.
        QString name = QString::fromLatin1(info.param.File).section(QLatin1Char('/'), 1);
        name.replace(QLatin1Char('.'), QLatin1Char('_'));
        return (name + (info.param.Music ? QStringLiteral("_music") : QStringLiteral("_media"))).toStdString();
    });

// A metafile's size is not fixed in the test, so the row text is checked against the record's own
// width and height after checking that both are positive.
TEST_F(MediaCommands, AMetafileShowsItsPictureSize)
{
    TFormMain& main = StartEmpty();
    Add(main.ActionMediaAddImage, {MediaFixture(QStringLiteral("pictures/drawing.wmf"))});
    ASSERT_EQ(main.ListBoxMedia->count(), 1);
    const TItemRecord& record = main.CurrentProject->MediaList().At(0);
    EXPECT_GT(record.Width, 0);
    EXPECT_GT(record.Height, 0);
    EXPECT_EQ(Row(main.ListBoxMedia, 0).FileInfo,
              QStringLiteral("Width: %1 Height: %2").arg(record.Width).arg(record.Height));
}

TEST_F(MediaCommands, ThreeFilesWithTheSecondCorruptGiveTheirProgressMessages)
{
    TFormMain& main = StartEmpty();
    const QString first = MediaFixture(QStringLiteral("media/photo.jpg"));
    // A text file with a picture's extension, written into the scratch folder so the fixtures stay
    // unchanged.
    const QString corrupt = work.filePath(QStringLiteral("broken.jpg"));
    {
        QFile file(corrupt);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture at all, only some text");
    }
    const QString third = MediaFixture(QStringLiteral("media/photo.gif"));
    Add(main.ActionMediaAdd, {first, corrupt, third});
    // The corrupt file at index 1 gives no step message, while the other steps keep their input
    // index, so the gif reports 2; the range still counts all three files.
    EXPECT_EQ(progress,
              (QStringList{QStringLiteral("range 3"), QStringLiteral("step 0 photo.jpg"),
                           QStringLiteral("step 2 photo.gif"), QStringLiteral("state 0")}));
    EXPECT_EQ(labels, (QStringList{first, third}));
    EXPECT_EQ(FileNames(main.CurrentProject->MediaList()), (QStringList{first, third}));
    EXPECT_EQ(main.ListBoxMedia->count(), 2);
}

// Every kind of bad input is mixed into one add, and the good file is placed last so the run must
// get past all the others to reach it.
TEST_F(MediaCommands, FaultyFilesArePassedOverWithoutHarm)
{
    TFormMain& main = StartEmpty();
    const QString empty = work.filePath(QStringLiteral("empty.jpg"));
    QFile(empty).open(QIODevice::WriteOnly);
    const QString textAsMovie = work.filePath(QStringLiteral("notes.avi"));
    {
        QFile file(textAsMovie);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    const QString pictureAsMovie = work.filePath(QStringLiteral("photo.mpg"));
    ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("media/photo.jpg")), pictureAsMovie));
    const QString folder = work.filePath(QStringLiteral("folder.jpg"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString pipe = work.filePath(QStringLiteral("pipe.jpg"));
    // A named pipe with a .jpg name; opening it for reading with no writer would block under
    // POSIX, so the test would hang if the add tried to read it.
    ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    const QString vanished = work.filePath(QStringLiteral("gone.jpg"));
    // Unreadable even for the superuser: a link that points at itself.
    const QString loop = work.filePath(QStringLiteral("loop.jpg"));
    // A symbolic link to itself, which cannot be resolved to any file.
    ASSERT_TRUE(QFile::link(loop, loop));
    const QString good = MediaFixture(QStringLiteral("media/photo.jpg"));

    Add(main.ActionMediaAdd, {empty, textAsMovie, pictureAsMovie, folder, pipe, vanished, loop, good});
    // Only the good file is added; the missing ones still have their steps, the others none.
    EXPECT_EQ(FileNames(main.CurrentProject->MediaList()), QStringList{good});
    EXPECT_EQ(
        progress,
        (QStringList{QStringLiteral("range 8"), QStringLiteral("step 5 gone.jpg"), QStringLiteral("step 6 loop.jpg"),
                     QStringLiteral("step 7 photo.jpg"), QStringLiteral("state 0")}));
    // The bad files cause no message to be recorded.
    EXPECT_TRUE(messages.empty());
    // The add leaves the rejected files on disk.
    EXPECT_TRUE(QFileInfo(empty).exists());
    EXPECT_TRUE(QFileInfo(textAsMovie).exists());
}

TEST_F(MediaCommands, AnUnreadableFileIsPassedOver)
{
    // chmod 0 does not stop the superuser from reading, so the test would prove nothing when run
    // as root.
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser reads every file";
    TFormMain& main = StartEmpty();
    const QString locked = work.filePath(QStringLiteral("locked.jpg"));
    ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("media/photo.jpg")), locked));
    // Mode 0 takes away every permission from the copy.
    ASSERT_EQ(chmod(locked.toLocal8Bit().constData(), 0), 0);
    Add(main.ActionMediaAdd, {locked});
    EXPECT_EQ(main.ListBoxMedia->count(), 0);
    // value(0) gives an empty string when the log is empty, so this check fails instead of reading
    // past the list.
    EXPECT_EQ(progress.value(0), QStringLiteral("range 1"));
    EXPECT_EQ(progress.last(), QStringLiteral("state 0"));
}

// Sixty files give the worker enough work that it cannot finish before the window is closed.
TEST_F(MediaCommands, ClosingTheProgressWindowStopsAfterTheCurrentFileAndKeepsWhatWasAdded)
{
    TFormMain& main = StartEmpty();
    QStringList files;
    for (int i = 0; i < 60; ++i) {
        // The names are padded to two digits ("p07"), so name order and input order are the same.
        const QString copy = work.filePath(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("media/photo.jpg")), copy));
        files << copy;
    }
    // Closing at step 2 lets files 0 to 2 finish. Because the worker may get further before it
    // notices, the test only checks bounds, then checks that what was kept is the first part of
    // the input.
    onStep = [](TFormProgress& window, int index) {
        if (index == 2)
            window.reject();
    };
    Add(main.ActionMediaAdd, files);
    const int added = main.CurrentProject->MediaList().Count();
    EXPECT_GE(added, 3);
    EXPECT_LT(added, files.size());
    EXPECT_EQ(main.ListBoxMedia->count(), added);
    // What was added is exactly the first `added` files, in input order, with none skipped.
    EXPECT_EQ(FileNames(main.CurrentProject->MediaList()), files.mid(0, added));
    EXPECT_TRUE(main.IsModified());
}

TEST_F(MediaCommands, AddingToAListWithASelectionKeepsItAndRemembersTheFolders)
{
    TFormMain& main = StartEmpty();
    const QString jpg = MediaFixture(QStringLiteral("media/photo.jpg"));
    const QString gif = MediaFixture(QStringLiteral("media/photo.gif"));
    // This first add, made on an empty list, selects row 0.
    Add(main.ActionMediaAddImage, {jpg});
    main.ListBoxMedia->SetItemIndex(0);
    // Two more rows are added while row 0 is selected, and the selection must stay on row 0.
    Add(main.ActionMediaAddMovie, {gif, jpg});
    EXPECT_EQ(main.ListBoxMedia->count(), 3);
    EXPECT_EQ(main.ListBoxMedia->ItemIndex(), 0);
    Add(main.ActionMusicAdd, {MediaFixture(QStringLiteral("media/song.wav"))});
    const QString mediaFolder = QFileInfo(jpg).absolutePath() + QLatin1Char('/');
    // The first image dialog has no folder to remember and gets an empty one. The movie dialog
    // then gets the first file's folder with a trailing slash. The music dialog gets an empty
    // folder, because music keeps a folder of its own.
    EXPECT_EQ(mediaFolders, (QStringList{QString(), mediaFolder, QString()}));
    EXPECT_EQ(main.LastMusicFolder, mediaFolder);
    // Filters: images, movies, music; "Add..." offers all media, images, Flash and movies.
    EXPECT_TRUE(mediaFilters.at(0).startsWith(QStringLiteral("Image Files(All Supported Image Types)|")));
    EXPECT_TRUE(mediaFilters.at(1).startsWith(QStringLiteral("Movie Files|*.rm;*.ram;")));
    EXPECT_TRUE(mediaFilters.at(2).startsWith(QStringLiteral("Music Files|*.mp3;")));
    // An empty answer adds nothing; this call is made only to capture the filter that "Add..."
    // offers.
    Add(main.ActionMediaAdd, {});
    // All media, eight image entries, Flash, seven movie entries: 17 pairs, 33 separators.
    EXPECT_EQ(mediaFilters.at(3).count(QStringLiteral("|")), 2 * (1 + 8 + 1 + 7) - 1);
    EXPECT_TRUE(mediaFilters.at(3).contains(QStringLiteral("*.mov;*.rm;*.ram|Image Files")));
}

// Web items are added for an address alone: each record gets the fixed Kind, Width and Height of
// its case, with Length −1, Size 0 and the OffsetWebAddress offset.
TEST_F(MediaCommands, WebItemsGetTheirValuesAndTitles)
{
    TFormMain& main = StartEmpty();
    struct TCase {
        QAction* Action;
        const char* Title;
        quint8 Kind;
        qint32 Width, Height;
        const char* Info;
    } cases[] = {
        {main.ActionMediaAddFlashFromWeb, "Add FLASH from web URL", 2, 400, 300, "Sockwave Flash"},
        {main.ActionAddMediaRealFromWeb, "Add Realplayer channel", 4, -1, -1, "Realplayer Channel"},
        {main.ActionAddMediaMovieFromWeb, "Add Windows Media Player channel", 3, -1, -1,
         "Windows Media Player Channel"},
        {main.ActionAddMediaImageFromWeb, "Add Image From Web URL", 1, -1, -1, ""},
    };
    for (const TCase& item : cases) {
        urlAnswers.push_back(QStringLiteral("http://"));
        item.Action->trigger();
    }
    urlAnswers.push_back(std::nullopt);  // a cancelled dialog adds nothing
    main.ActionAddMediaImageFromWeb->trigger();
    // There were five triggers, but the last one was cancelled, so only four records exist.
    ASSERT_EQ(main.CurrentProject->MediaList().Count(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].Title);
        EXPECT_EQ(urlTitles.at(i), QLatin1String(cases[i].Title));
        const TItemRecord& record = main.CurrentProject->MediaList().At(i);
        EXPECT_EQ(record.FileName, QStringLiteral("http://"));
        EXPECT_EQ(record.Kind, cases[i].Kind);
        EXPECT_EQ(record.Width, cases[i].Width);
        EXPECT_EQ(record.Height, cases[i].Height);
        EXPECT_EQ(record.Length, -1);
        EXPECT_EQ(record.Offset, OffsetWebAddress);
        EXPECT_EQ(record.Size, 0);
        EXPECT_TRUE(record.Caption.isEmpty());
        EXPECT_TRUE(record.FileExt.isEmpty());
        const TRow row = Row(main.ListBoxMedia, i);
        EXPECT_EQ(row.FileInfo, QLatin1String(cases[i].Info));
        // Web items show 0 KB, whereas SizeLine never shows less than 1 KB for a local file.
        EXPECT_EQ(row.FileSize, QStringLiteral("Size: 0 KB"));
    }
    EXPECT_EQ(main.ListBoxMedia->ItemIndex(), -1);  // web items leave the selection alone
    EXPECT_TRUE(main.IsModified());
}

// A media list of web items with these addresses (a quick way to fill a list).
void FillWeb(TFormMain& main, const QStringList& names)
{
    for (const QString& name : names)
        main.AddWebItem(name, 8);
}

// A duplicate is a repeated FileName, and the comparison is case-sensitive.
TEST_F(MediaCommands, RemoveDuplicateKeepsTheFirstOfEachName)
{
    TFormMain& main = StartEmpty();
    struct TCase {
        QStringList Names, Left;
        bool Modified;
    } cases[] = {
        {{"A", "B", "A", "C", "B"}, {"A", "B", "C"}, true},
        {{"A", "a"}, {"A", "a"}, false},
        {{"x", "x", "x"}, {"x"}, true},
    };
    // Each case starts from an empty list and a fresh baseline, so Modified reflects only the
    // removal of duplicates.
    for (const TCase& item : cases) {
        main.ActionMediaRemoveAll->trigger();
        FillWeb(main, item.Names);
        // A row is selected before the baseline is set, so selecting it does not count as a
        // change.
        main.ListBoxMedia->SetItemIndex(1);
        main.UpdateSummary(false);
        main.ActionMediaRemoveDuplicate->trigger();
        EXPECT_EQ(FileNames(main.CurrentProject->MediaList()), item.Left);
        EXPECT_EQ(main.ListBoxMedia->count(), item.Left.size());
        EXPECT_EQ(main.IsModified(), item.Modified);
    }
}

// Remove needs a selection. Up also needs the selection to be below row 0, and Down needs it to be
// above the last row; the caption editor and full screen follow the selection.
TEST_F(MediaCommands, RemoveUpDownFollowTheirRules)
{
    TFormMain& main = StartEmpty();
    FillWeb(main, {"A", "B", "C", "D", "E"});
    TTeListBoxFile* box = main.ListBoxMedia;
    struct TState {
        int Selected;
        bool Remove, Up, Down;
    } states[] = {{-1, false, false, false}, {0, true, false, true}, {2, true, true, true}, {4, true, true, false}};
    for (const TState& state : states) {
        box->SetItemIndex(state.Selected);
        EXPECT_EQ(main.ActionMediaRemove->isEnabled(), state.Remove) << state.Selected;
        EXPECT_EQ(main.ActionMediaUp->isEnabled(), state.Up) << state.Selected;
        EXPECT_EQ(main.ActionMediaDown->isEnabled(), state.Down) << state.Selected;
        EXPECT_EQ(main.PageMedia->EditCaption->isEnabled(), state.Selected != -1);
        EXPECT_EQ(main.ActionFullScreen->isEnabled(), state.Selected != -1);
    }
    box->SetItemIndex(1);
    // B moves below C, and the selection follows it from row 1 to row 2.
    main.ActionMediaDown->trigger();
    EXPECT_EQ(FileNames(main.CurrentProject->MediaList()), (QStringList{"A", "C", "B", "D", "E"}));
    EXPECT_EQ(box->ItemIndex(), 2);
    // Two moves up: B goes from row 2 to row 1, then to row 0, which leaves Up disabled.
    main.ActionMediaUp->trigger();
    main.ActionMediaUp->trigger();
    EXPECT_EQ(FileNames(main.CurrentProject->MediaList()), (QStringList{"B", "A", "C", "D", "E"}));
    EXPECT_EQ(box->ItemIndex(), 0);
    EXPECT_FALSE(main.ActionMediaUp->isEnabled());

    // Removing the selected last row selects the new last row; the Delete key does the same.
    box->SetItemIndex(4);
    // E is removed from row 4, so the selection falls to the new last row, 3 (D).
    main.ActionMediaRemove->trigger();
    EXPECT_EQ(box->ItemIndex(), 3);
    // The key goes to the box only when the box has focus, so focus is given to it first.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(FileNames(main.CurrentProject->MediaList()), (QStringList{"B", "A", "C"}));
    EXPECT_EQ(box->ItemIndex(), 2);
    // Emptying the list disables both list-wide commands, as checked below.
    main.ActionMediaRemoveAll->trigger();
    EXPECT_EQ(box->count(), 0);
    EXPECT_FALSE(main.ActionMediaRemoveAll->isEnabled());
    EXPECT_FALSE(main.ActionMediaRemoveDuplicate->isEnabled());
    QTest::keyClick(box, Qt::Key_Delete);  // nothing to remove: nothing happens
    EXPECT_EQ(main.CurrentProject->MediaList().Count(), 0);
}

// Removing the last remaining row must leave no selection, no preview and an empty, disabled
// caption editor.
TEST_F(MediaCommands, RemovingTheOnlyRowClearsThePreviewAndTheCaption)
{
    TFormMain& main = StartEmpty();
    Add(main.ActionMediaAdd, {MediaFixture(QStringLiteral("media/photo.jpg"))});
    ASSERT_EQ(main.ListBoxMedia->ItemIndex(), 0);
    EXPECT_EQ(main.PageMedia->EditCaption->text(), QStringLiteral("photo"));
    EXPECT_EQ(main.MediaPlayer->CurrentKind, KindImage);
    main.ActionMediaRemove->trigger();
    EXPECT_EQ(main.ListBoxMedia->ItemIndex(), -1);
    // CurrentKind 0 stands for no preview, unlike KindImage before the removal.
    EXPECT_EQ(main.MediaPlayer->CurrentKind, 0);
    EXPECT_FALSE(main.MediaPlayer->ImageView->isVisible());
    EXPECT_TRUE(main.PageMedia->EditCaption->text().isEmpty());
    EXPECT_FALSE(main.PageMedia->EditCaption->isEnabled());
}

// The record is written only when the text differs from the selected row's caption.
TEST_F(MediaCommands, TheCaptionEditorWritesTheSelectedRecordOnlyWhenTheTextChanges)
{
    TFormMain& main = StartEmpty();
    Add(main.ActionMediaAdd, {MediaFixture(QStringLiteral("media/photo.jpg"))});
    // The baseline is reset after the add, so only the caption edits count as changes.
    main.UpdateSummary(false);
    // "photo" is already the caption taken from the file name, so this changes nothing.
    main.PageMedia->EditCaption->setText(QStringLiteral("photo"));
    EXPECT_FALSE(main.IsModified());
    // New text goes into both the project record and the row's drawn caption.
    main.PageMedia->EditCaption->setText(QStringLiteral("Holiday"));
    EXPECT_EQ(main.CurrentProject->MediaList().At(0).Caption, QStringLiteral("Holiday"));
    EXPECT_EQ(Row(main.ListBoxMedia, 0).Caption, QStringLiteral("Holiday"));
    EXPECT_TRUE(main.IsModified());
}

// Drops files and folders on a list as a file manager does.
void DropPaths(TTeListBoxFile* box, const QStringList& paths)
{
    // The mime data holds file URLs, as a file manager would offer them; it lives on the stack
    // until the function returns, after both events have been sent.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPointF at(10, 10);
    // The events go to the viewport, where an item view receives drags, and the enter must be
    // accepted or the drop would not follow.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    // Copy and move are both offered, and the drop must be accepted for the add to run.
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box->viewport(), &drop);
    ASSERT_TRUE(drop.isAccepted());
    // Waiting lets the event loop run the add that the drop queued.
    QTest::qWait(50);  // the add runs once the drop has ended
}

// A dropped folder adds only the files of its own level that the target list accepts, ordered by
// name without regard to case; the files the list refuses and the files in subfolders are left
// out.
TEST_F(MediaCommands, DroppedFoldersAddTheFilesTheListTakesInNameOrder)
{
    TFormMain& main = StartEmpty();
    const QString folder = work.filePath(QStringLiteral("holiday"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inner")));
    // notes.txt gets a jpg's content, so refusing it shows that the list goes by extension and not
    // by content.
    for (const char* name : {"c.gif", "a.jpg", "song.mp3", "notes.txt", "B.bmp", "inner/d.jpg"}) {
        // Each copy is given a fixture whose content matches its extension.
        const QString source = QLatin1String(name).endsWith(QLatin1String(".mp3")) ? "media/song.mp3"
            : QLatin1String(name).endsWith(QLatin1String(".gif"))                  ? "media/photo.gif"
            : QLatin1String(name).endsWith(QLatin1String(".bmp"))                  ? "media/photo.bmp"
                                                                                   : "media/photo.jpg";
        ASSERT_TRUE(QFile::copy(MediaFixture(source), folder + QLatin1Char('/') + QLatin1String(name)));
    }
    const QString single = MediaFixture(QStringLiteral("media/photo.gif"));
    DropPaths(main.ListBoxMedia, {folder, single});
    // "B.bmp" lands between "a.jpg" and "c.gif", so the order ignores case. The single dropped
    // file comes after the folder's files, and range 4 counts the three from the folder plus that
    // one.
    EXPECT_EQ(FileNames(main.CurrentProject->MediaList()),
              (QStringList{folder + "/a.jpg", folder + "/B.bmp", folder + "/c.gif", single}));
    EXPECT_EQ(progress.first(), QStringLiteral("range 4"));
    EXPECT_EQ(main.ListBoxMedia->ItemIndex(), 0);

    // The same folder dropped on the music list takes only the mp3.
    DropPaths(main.ListBoxMusic, {folder});
    EXPECT_EQ(FileNames(main.CurrentProject->MusicList()), QStringList{folder + "/song.mp3"});
}

// A dragged row moves its record in the project list, and the selection follows the moved row.
TEST_F(MediaCommands, DraggingARowMovesItsRecord)
{
    TFormMain& main = StartEmpty();
    FillWeb(main, {"A", "B", "C", "D"});
    main.UpdateSummary(false);
    TTeListBoxFile* box = main.ListBoxMedia;
    box->SetItemIndex(0);
    // A moves from row 0 to row 2, giving B, C, A, D, and the selection moves with it to row 2.
    box->OnRowMoved(box, 0, 2);
    EXPECT_EQ(FileNames(main.CurrentProject->MediaList()), (QStringList{"B", "C", "A", "D"}));
    EXPECT_EQ(box->ItemIndex(), 2);
    // D moves from row 3 to the top, giving D, B, C, A, and the row count stays at four.
    box->OnRowMoved(box, 3, 0);
    EXPECT_EQ(FileNames(main.CurrentProject->MediaList()), (QStringList{"D", "B", "C", "A"}));
    EXPECT_EQ(box->count(), 4);
    EXPECT_TRUE(main.IsModified());
}

}  // namespace
