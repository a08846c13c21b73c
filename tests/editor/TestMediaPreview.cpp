// The preview players of the main window and of the media open dialog, on real pictures,
// movies and sound played offscreen.

#include "EditorFixture.h"
#include "TinyWebServer.h"

#include "controls/TMediaOpenDialog.h"
#include "controls/TMovieView.h"
#include "controls/TTavMediaPlayer.h"
#include "controls/TTeListBoxFile.h"
#include "editor/TPageMedia.h"
#include "editor/TPageSettings.h"
#include "platform/TFlashModule.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <set>

namespace {

// Builds a fixture path by joining the folder string literal TAVOLIN_FIXTURES with name, which is
// relative to it, such as "media/photo.jpg".
QString MediaFixture(const QString& name)
{
    return QStringLiteral(TAVOLIN_FIXTURES "/") + name;
}

// The fixtures' test pattern is colourful; a black or empty view has one colour.
int DistinctColours(const QImage& picture)
{
    // A set counts each colour once, however many pixels share it, so a view filled with one
    // colour gives 1 and a null picture gives 0.
    std::set<QRgb> colours;
    // Stepping by 2 on both axes samples a quarter of the pixels: a 640×480 frame is read at
    // 320×240 = 76800 points, enough to see the pattern's colours.
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
            colours.insert(picture.pixel(x, y));
    return int(colours.size());
}

// Each test starts with a shown main window whose Media and Music lists are empty and with movie
// playback available.
class MediaPreview : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // An ASSERT failing in SetUp stops the test before its body runs, so no test here runs
        // without a playback engine that plays movies.
        ASSERT_TRUE(MediaPlayerAvailable) << "the playback engine does not play movies here";
        TFormMain& main = Start();
        // Emptying both lists first makes the rows added by AddAndSelect the only ones, so their
        // indices are known (the web test relies on its row being index 1).
        main.ActionMediaRemoveAll->trigger();
        main.ActionMusicRemoveAll->trigger();
        // The window must be shown for isVisible() on the players' views to be true at all.
        main.show();
    }

    // Puts a local file into a list, as the add command would, and selects it as a click does.
    void AddAndSelect(TTeListBoxFile* box, const QString& path)
    {
        // The list's page is the one shown, as when the user clicks a row.
        form->TavRadioButton1Click(box == form->ListBoxMedia ? form->TavRadioButton2 : form->TavRadioButton3);
        // Any box other than ListBoxMedia is taken as the music list.
        TItemList& list =
            box == form->ListBoxMedia ? form->CurrentProject->MediaList() : form->CurrentProject->MusicList();
        // The record is added to the project before the row appears, so the list box's new row has
        // an item to draw and preview.
        TItemRecord& record = list.Add();
        record.FileName = path;
        record.Caption = QFileInfo(path).baseName();
        record.Kind = MediaKindOf(path);
        // The row is added, made current as the last one, and OnChanged is called directly, as a
        // click's selection change would; this is what loads the preview.
        box->AddEmptyRows(1);
        box->SetItemIndex(box->count() - 1);
        box->OnChanged(box);
    }

    void DoubleClickSelected(TTeListBoxFile* box)
    {
        // visualItemRect is in viewport coordinates, so the double-click goes to the viewport at
        // the centre of the selected row.
        const QRect row = box->visualItemRect(box->item(box->ItemIndex()));
        QTest::mouseDClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    }
};

TEST_F(MediaPreview, AMovieIsLoadedStillAndPlaysOnDoubleClick)
{
    TFormMain& main = *form;
    // A picture is shown first so the movie has to take the image view's place.
    AddAndSelect(main.ListBoxMedia, MediaFixture(QStringLiteral("media/photo.jpg")));
    ASSERT_TRUE(main.MediaPlayer->ImageView->isVisible());

    AddAndSelect(main.ListBoxMedia, MediaFixture(QStringLiteral("media/movie.avi")));
    TMovieView* view = main.MediaPlayer->MediaPlayerView;
    EXPECT_FALSE(main.MediaPlayer->ImageView->isVisible());
    EXPECT_FALSE(main.MediaPlayer->MessageLabel->isVisible());
    ASSERT_TRUE(view->isVisible());
    ASSERT_TRUE(view->IsOpen());
    EXPECT_FALSE(view->IsPlaying());
    // messages holds the message boxes the fixture caught; none may come while a movie loads.
    EXPECT_TRUE(messages.empty());

    DoubleClickSelected(main.ListBoxMedia);
    EXPECT_TRUE(view->IsPlaying());
    // qWaitFor processes events while it polls, so playback advances; it gives up after 10
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->Position_s() > 0.3; }, 10000));
    // A frame of the movie reached the view, and grabbing the panel shows it.
    EXPECT_GT(DistinctColours(view->Frame()), 8);
    // Grabbing the panel proves the frame is drawn on screen, not only decoded into Frame().
    EXPECT_GT(DistinctColours(main.PageMedia->Panel->grab().toImage()), 8);

    // Double-clicking again starts it over.
    const double before = view->Position_s();
    DoubleClickSelected(main.ListBoxMedia);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->Position_s() < before; }, 5000));
}

TEST_F(MediaPreview, SoundPlaysInTheMusicPanelWithItsControls)
{
    TFormMain& main = *form;
    AddAndSelect(main.ListBoxMusic, MediaFixture(QStringLiteral("media/song.mp3")));
    TMovieView* view = main.MusicPlayer->MediaPlayerView;
    ASSERT_TRUE(view->isVisible());
    // The music player's view keeps a fixed height of 70 with its status bar, unlike the media
    // view that fills its panel.
    EXPECT_EQ(view->height(), 70);
    EXPECT_TRUE(view->StatusBar());
    EXPECT_FALSE(view->IsPlaying());
    DoubleClickSelected(main.ListBoxMusic);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->Position_s() > 0.5; }, 10000));
    // The time label ends with the total length of the sound; for this fixture that is "00:02".
    EXPECT_TRUE(view->findChild<QLabel*>(QStringLiteral("TimeLabel"))->text().endsWith(QStringLiteral("/ 00:02")));
}

TEST_F(MediaPreview, APictureIsFittedAndTheNextOneReplacesIt)
{
    TFormMain& main = *form;
    TTavMediaPlayer& player = *main.MediaPlayer;
    // Two pictures in turn: the second must replace the first in the same image view.
    for (const char* name : {"media/photo.jpg", "pictures/quad.bmp"}) {
        const QString path = MediaFixture(QLatin1String(name));
        AddAndSelect(main.ListBoxMedia, path);
        const QImage picture(path);
        ASSERT_FALSE(picture.isNull());
        // The expected geometry comes from FitRect with the picture's size and the panel's size,
        // so it holds for any panel size.
        const TFitRect fit = FitRect(picture.width(), picture.height(), player.Panel->width(), player.Panel->height());
        EXPECT_EQ(player.ImageView->geometry(), fit.toQRect()) << name;
        // Fitting changes only where the view sits; the picture it holds keeps its own size.
        EXPECT_EQ(player.ImageView->Picture().size(), picture.size());
        EXPECT_TRUE(player.ImageView->isVisible());
    }
}

// The full-screen form is modal: trigger returns only after it closes, so the checks on it run in
// the timers below, inside its event loop.
TEST_F(MediaPreview, FullScreenOpensOnTheWholeScreenAndAnyKeyClosesIt)
{
    TFormMain& main = *form;
    TTavMediaPlayer& player = *main.MediaPlayer;
    AddAndSelect(main.ListBoxMedia, MediaFixture(QStringLiteral("media/photo.jpg")));
    const QRect inPanel = player.ImageView->geometry();
    QRect shownOnScreen;
    bool closedByKey = false;
    QObject timers;  // the timers below end with the test
    // After 100 ms the form is open: its geometry is recorded, the image view must have moved into
    // it, and Space closes it. If no form exists yet, nothing is done and closedByKey stays false.
    QTimer::singleShot(100, &timers, [&] {
        QDialog* screen = player.FullScreenForm;
        if (!screen)
            return;
        shownOnScreen = screen->geometry();
        EXPECT_EQ(player.ImageView->parentWidget(), screen);
        QTest::keyClick(screen, Qt::Key_Space);
        closedByKey = true;
    });
    QTimer::singleShot(5000, &timers, [&] {
        if (player.FullScreenForm)
            player.FullScreenForm->reject();  // keeps a failing test from hanging
    });
    // Blocks here until a key or the 5-second timer closes the form.
    main.ActionFullScreen->trigger();
    EXPECT_TRUE(closedByKey);
    // The form covered the whole primary screen.
    EXPECT_EQ(shownOnScreen, QGuiApplication::primaryScreen()->geometry());
    EXPECT_EQ(player.FullScreenForm, nullptr);
    // After closing, the image view is back in the panel with the geometry it had before.
    EXPECT_EQ(player.ImageView->parentWidget(), player.Panel);
    EXPECT_EQ(player.ImageView->geometry(), inPanel);
}

// A movie's full screen is not modal: MovieScreen exists as soon as trigger returns and playback
// starts there.
TEST_F(MediaPreview, AMovieGoesToTheWholeScreenAndBackOnAKey)
{
    TFormMain& main = *form;
    TTavMediaPlayer& player = *main.MediaPlayer;
    AddAndSelect(main.ListBoxMedia, MediaFixture(QStringLiteral("media/movie.mpg")));
    main.ActionFullScreen->trigger();
    ASSERT_NE(player.MovieScreen(), nullptr);
    EXPECT_EQ(player.MediaPlayerView->parentWidget(), player.MovieScreen());
    EXPECT_TRUE(player.MediaPlayerView->IsPlaying());
    // The key goes to the list box, not to the screen, and still brings the view back to its
    // panel.
    QTest::keyClick(main.ListBoxMedia, Qt::Key_Escape);
    EXPECT_EQ(player.MovieScreen(), nullptr);
    EXPECT_EQ(player.MediaPlayerView->parentWidget(), player.Panel);
}

TEST_F(MediaPreview, MissingFilesAndWebPicturesSayWhatTheyShould)
{
    TFormMain& main = *form;
    // appDir is the test's own folder; this file is never created.
    const QString gone = appDir.filePath(QStringLiteral("gone.avi"));
    AddAndSelect(main.ListBoxMedia, gone);
    ASSERT_EQ(messages.size(), 1u);
    // A missing file gives one message box with the path, and ErrorText is left empty.
    EXPECT_EQ(messages[0].Text, gone + QStringLiteral(" was no found."));
    EXPECT_EQ(messages[0].Flags, 0x40u);
    EXPECT_TRUE(main.MediaPlayer->ErrorText.isEmpty());

    AddAndSelect(main.ListBoxMusic, appDir.filePath(QStringLiteral("gone.mp3")));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].Text, appDir.filePath(QStringLiteral("gone.mp3")) + QStringLiteral(" was no found."));

    // The web item becomes row 1 of the media list, after gone.avi; music rows are counted apart.
    main.AddWebItem(QStringLiteral("https://example.com/picture.jpg"), 8);
    main.ListBoxMedia->SetItemIndex(1);
    main.ListBoxMedia->OnChanged(main.ListBoxMedia);
    // The last AddAndSelect showed the Music page, so the media panel is hidden; isVisibleTo
    // checks the label relative to its panel.
    EXPECT_TRUE(main.MediaPlayer->MessageLabel->isVisibleTo(main.MediaPlayer->Panel));
    EXPECT_EQ(main.MediaPlayer->MessageLabel->text(),
              QStringLiteral("Click \"Full\" Button, to preview the PICTURE from WEB."));
    // Full screen on a web picture opens its address instead of a form, and shows no further
    // message box (the count stays 2).
    main.ActionFullScreen->trigger();
    EXPECT_EQ(openedUrls, QStringList{QStringLiteral("https://example.com/picture.jpg")});
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(MediaPreview, AMovieChannelPlaysFromItsWebAddress)
{
    TFormMain& main = *form;
    QFile movie(MediaFixture(QStringLiteral("media/movie.mpg")));
    ASSERT_TRUE(movie.open(QIODevice::ReadOnly));
    // The server hands out the movie's bytes at any address it names, so the player reads the
    // movie as a web channel.
    TTinyWebServer channel(movie.readAll());
    main.TavRadioButton1Click(main.TavRadioButton2);  // the Media page, as the user sees it
    main.AddWebItem(channel.Address("live.mpg"), 7);
    main.ListBoxMedia->SetItemIndex(main.ListBoxMedia->count() - 1);
    main.ListBoxMedia->OnChanged(main.ListBoxMedia);
    TMovieView* view = main.MediaPlayer->MediaPlayerView;
    ASSERT_TRUE(view->isVisible());
    // Opening over the network may take long: up to 20 seconds; on failure the view's ErrorText is
    // printed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->IsOpen(); }, 20000)) << view->ErrorText().toStdString();
    DoubleClickSelected(main.ListBoxMedia);
    // After the double-click a colourful frame must arrive from the stream.
    EXPECT_TRUE(QTest::qWaitFor([&] { return DistinctColours(view->Frame()) > 8; }, 20000));
    EXPECT_TRUE(messages.empty());
}

TEST_F(MediaPreview, WithoutThePlayerMoviesShowTheInstallMessage)
{
    // The player reads the flag when it is built, so it is false only around the constructor and
    // restored before any check that could end the test.
    const bool saved = MediaPlayerAvailable;
    MediaPlayerAvailable = false;
    QWidget host;
    TTavMediaPlayer player(&host, Qt::white, 1, 1, 200, 150);
    MediaPlayerAvailable = saved;
    EXPECT_EQ(player.MediaPlayerView, nullptr);
    // Without a player a movie is not previewed: PreviewFile returns false, the panel shows
    // MediaPlayerMissingText and ErrorText stays empty.
    EXPECT_FALSE(player.PreviewFile(MediaFixture(QStringLiteral("media/movie.avi"))));
    EXPECT_TRUE(player.ErrorText.isEmpty());
    EXPECT_EQ(player.MessageLabel->text(), QString::fromLatin1(MediaPlayerMissingText));
    player.FullScreen();  // nothing to show: returns at once
    EXPECT_EQ(player.FullScreenForm, nullptr);
    // Pictures still preview without a movie player, and the message goes away.
    EXPECT_TRUE(player.PreviewFile(MediaFixture(QStringLiteral("media/photo.jpg"))));
    EXPECT_FALSE(player.MessageLabel->isVisible());
}

TEST_F(MediaPreview, FlashWithoutItsModuleSaysWhatIsMissingInThePanel)
{
    // The test needs the Flash module absent, so it is skipped when the module is loaded.
    if (TFlashModule::IsLoaded())
        GTEST_SKIP() << "the Flash module is loaded in this program";
    TFormMain& main = *form;
    AddAndSelect(main.ListBoxMedia, MediaFixture(QStringLiteral("flash/colours.swf")));
    // The file is still known as Flash; the panel's label names the missing flash.ocx instead of a
    // message box.
    EXPECT_EQ(main.MediaPlayer->CurrentKind, KindFlash);
    EXPECT_TRUE(main.MediaPlayer->MessageLabel->isVisibleTo(main.MediaPlayer->Panel));
    EXPECT_TRUE(main.MediaPlayer->MessageLabel->text().contains(QStringLiteral("flash.ocx")))
        << main.MediaPlayer->MessageLabel->text().toStdString();
    EXPECT_TRUE(messages.empty());                 // a Flash file that cannot be shown gives no message box
    // A double-click and full screen do nothing for Flash that cannot be shown: no form is opened.
    main.ListBoxMediaDblClick(main.ListBoxMedia);  // nothing to restart: nothing happens
    main.ActionFullScreen->trigger();
    EXPECT_EQ(main.MediaPlayer->FullScreenForm, nullptr);
}

TEST_F(MediaPreview, AMovieThatCannotBePlayedGivesTheEnginesReason)
{
    TFormMain& main = *form;
    const QString broken = appDir.filePath(QStringLiteral("broken.avi"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 8192 bytes of one repeated value under a movie's name, which the engine cannot play.
        file.write(QByteArray(8192, '\x5a'));
    }
    AddAndSelect(main.ListBoxMedia, broken);
    // The engine's reason is shown in one message box, and ErrorText is cleared once it has been
    // read.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_FALSE(messages[0].Text.isEmpty());
    EXPECT_TRUE(main.MediaPlayer->ErrorText.isEmpty());  // read and cleared
}

TEST_F(MediaPreview, TheOpenDialogPreviewsWhatIsSelectedAndPlaysMoviesByItself)
{
    TMediaOpenDialog dialog;
    dialog.setDirectory(MediaFixture(QStringLiteral("media")));
    dialog.show();
    TTavMediaPlayer* player = dialog.Player();
    ASSERT_NE(player, nullptr);
    // The dialog's player starts movies by itself, and its panel lives in the dialog's preview
    // pane.
    EXPECT_TRUE(player->AutoPlay);
    EXPECT_EQ(player->Panel->parentWidget(), dialog.PreviewPane());

    // Picks a file in the dialog's list as a click does (the current row changes).
    auto pick = [&](const QString& name) {
        // The dialog's file list is found by object name; without it pick returns false.
        auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
        if (!view)
            return false;
        QModelIndex found;
        (void)QTest::qWaitFor(
            [&] {
                const QAbstractItemModel* model = view->model();
                for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                    const QModelIndex index = model->index(row, 0, view->rootIndex());
                    if (index.data().toString() == name)
                        found = index;
                }
                return found.isValid();
            },
            5000);
        if (!found.isValid())
            return false;
        // Setting the current index changes the current row as a click does; that is what starts
        // the preview.
        view->setCurrentIndex(found);
        return true;
    };
    ASSERT_TRUE(pick(QStringLiteral("photo.jpg")));
    // The preview follows the row change through events, so its kind is awaited rather than
    // checked at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->CurrentKind == KindImage; }, 5000));
    EXPECT_TRUE(player->ImageView->isVisible());
    const QImage picture(MediaFixture(QStringLiteral("media/photo.jpg")));
    EXPECT_EQ(player->ImageView->geometry(),
              FitRect(picture.width(), picture.height(), player->Panel->width(), player->Panel->height()).toQRect());

    ASSERT_TRUE(pick(QStringLiteral("movie.mov")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->CurrentKind == KindMovie; }, 5000));
    // No double-click: AutoPlay makes the movie play as soon as it is selected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->MediaPlayerView->Position_s() > 0.2; }, 10000));
    EXPECT_GT(DistinctColours(player->MediaPlayerView->Frame()), 8);

    // A file that is not media sets CurrentKind to 0, hides the movie view and closes it.
    ASSERT_TRUE(pick(QStringLiteral("make_midi.py")));  // not media: the pane clears
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->CurrentKind == 0; }, 5000));
    EXPECT_FALSE(player->MediaPlayerView->isVisible());
    EXPECT_FALSE(player->MediaPlayerView->IsOpen());

    dialog.reject();
    // Once the dialog is rejected it no longer gives out a player.
    EXPECT_EQ(dialog.Player(), nullptr);
}

}  // namespace

namespace {

TEST_F(MediaPreview, PictureChoosersUseTheOpenDialogForOneFile)
{
    const QString photo = MediaFixture(QStringLiteral("media/photo.jpg"));
    bool checked = false;
    QObject timers;
    // RunPictureDialog below blocks in a modal dialog, so the checks and the confirming click run
    // from this timer inside it; if the active modal widget is not the open dialog, nothing is
    // done and checked stays false.
    QTimer::singleShot(100, &timers, [&] {
        auto* dialog = qobject_cast<TMediaOpenDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // One existing file is chosen, with a preview player and the image filter listed first.
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        EXPECT_NE(dialog->Player(), nullptr);
        EXPECT_TRUE(
            dialog->nameFilters().value(0).startsWith(QStringLiteral("Image Files(All Supported Image Types) (")));
        // Once the folder is listed, the file is chosen as a user types its name.
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(view, nullptr);
        // The name is typed only once the folder's rows are listed, up to 3 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) > 0; }, 3000));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QFileInfo(photo).fileName());
        checked = true;
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        // Clicking Open accepts the dialog with the typed name, which ends the modal loop.
        buttons->button(QDialogButtonBox::Open)->click();  // as the user confirms
    });
    QTimer::singleShot(5000, &timers, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();  // keeps a failing test from hanging
    });
    // Opens the chooser at the photo's folder and returns the chosen path, empty if none.
    const QString chosen = RunPictureDialog(QFileInfo(photo).absolutePath(), QString(), form.get());
    EXPECT_TRUE(checked);
    // The chosen path is the fixture's path itself, built from that folder and the typed name.
    EXPECT_EQ(chosen, photo);
}

}  // namespace
