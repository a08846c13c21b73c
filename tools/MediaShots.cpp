// Pictures of the Media and Music pages holding a dozen items of every kind, and of the
// media open dialog with a picture and then a movie selected, for looking at them:
//   tavolin-media-shots <app folder> <fixtures folder> <output folder>
// The items are copies of the test fixtures in a temporary folder, added through the
// editor's own add command (inspection worker and progress window included).

#include "controls/TMediaOpenDialog.h"
#include "controls/TMovieView.h"
#include "controls/TTavMediaPlayer.h"
#include "controls/TTavRadioButton.h"
#include "controls/TTeListBoxFile.h"
#include "editor/TDialogHooks.h"
#include "editor/TFormMain.h"
#include "media/PlaybackSupport.h"
#include "platform/TFlashModule.h"
#include "system/UnitGlobe.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <deque>

namespace {

// Copies of a fixture under twelve names.
QStringList Copies(const QString& fixture, const QString& folder, const QString& stem)
{
    // Each copy is named "stem NN.suffix" with a two-digit number, e.g. stem "Harbour", suffix
    // mpg, i = 3 gives "Harbour 03.mpg". A copy that fails is still listed.
    QStringList files;
    const QString suffix = QFileInfo(fixture).suffix();
    for (int i = 1; i <= 12; ++i) {
        const QString target =
            QStringLiteral("%1/%2 %3.%4").arg(folder, stem).arg(i, 2, 10, QLatin1Char('0')).arg(suffix);
        QFile::copy(fixture, target);
        files << target;
    }
    return files;
}

void Settle(int ms)
{
    // qWait keeps processing events while it waits, so timers, playback and painting go on.
    QTest::qWait(ms);
}

bool Pick(TMediaOpenDialog& dialog, const QString& name)
{
    // Returns false if the dialog has no QListView named listView.
    auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (!view)
        return false;
    // The folder listing can fill in after the dialog is shown, so the rows are scanned up to 100
    // times, 50 ms apart (about five seconds), before giving up. The first row whose display text
    // equals the name becomes current.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, view->rootIndex());
            if (index.data().toString() == name) {
                view->setCurrentIndex(index);
                return true;
            }
        }
        QTest::qWait(50);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    // Config and data locations point into a throwaway folder before the application starts, so
    // settings written during the run stay out of the user's own.
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tavolin"));
    QApplication::setApplicationName(QStringLiteral("Tavolin"));
    const QStringList args = QApplication::arguments();
    if (args.size() < 4) {
        QTextStream(stderr) << "usage: tavolin-media-shots <app folder> <fixtures folder> <output folder>\n";
        return 2;
    }
    // The trailing slash is needed because later paths are joined to this folder by plain
    // concatenation.
    const QString appFolder = args[1] + QLatin1Char('/');
    const QDir fixtures(args[2]);
    const QDir out(args[3]);
    QDir().mkpath(out.path());
    SetPlaybackFlags(ProbePlaybackSupport());
    // Movies are given a null audio output, so they play without sound.
    TMovieView::AudioOutput = TPlaybackEngine::TAudioOutput::Null;
    QString flashError;
    // A Flash module that fails to load is only reported; the run goes on.
    if (!TFlashModule::LoadFrom(appFolder + QStringLiteral("Bin/flash.ocx"), &flashError))
        QTextStream(stderr) << "Flash module: " << flashError << '\n';

    QTemporaryDir work;
    const QString media = work.filePath(QStringLiteral("Holiday media"));
    const QString music = work.filePath(QStringLiteral("Music"));
    QDir().mkpath(media);
    QDir().mkpath(music);
    QStringList mediaFiles, musicFiles;
    // Nine kinds of twelve copies give 108 media files, handed over in this order. The rows in
    // mediaShots pick one from each block, e.g. row 26 = 2 × 12 + 2 lies among the Drawing copies
    // and row 100 among the Evening news copies. The four web items follow from row 108.
    const std::pair<const char*, const char*> mediaKinds[] = {
        {"media/photo.jpg", "Beach at dawn"},  {"pictures/quad.bmp", "Quadrants"}, {"pictures/drawing.wmf", "Drawing"},
        {"flash/colours.swf", "Colour cycle"}, {"media/movie.avi", "Boat trip"},   {"media/movie.mpg", "Harbour"},
        {"media/movie.wmv", "Market"},         {"media/movie.mov", "Old town"},    {"media/movie.rm", "Evening news"},
    };
    for (const auto& [fixture, stem] : mediaKinds)
        mediaFiles += Copies(fixtures.filePath(QLatin1String(fixture)), media, QLatin1String(stem));
    // Four audio kinds give 48 music files.
    for (const auto& [fixture, stem] :
         {std::pair{"media/song.mp3", "Song"}, std::pair{"media/song.wav", "Wave"},
          std::pair{"media/song.wma", "Windows audio"}, std::pair{"media/song.mid", "Tune"}})
        musicFiles += Copies(fixtures.filePath(QLatin1String(fixture)), music, QLatin1String(stem));

    DialogHooks().MessageBox = [](const QString& text, quint32) {
        QTextStream(stderr) << "message: " << text << '\n';
        return 1;
    };
    // Each call to OpenMediaFiles takes the next list: the first add gets the media files and the
    // second the music files. Any later call gets an empty list, so the order of the add triggers
    // below must match.
    std::deque<QStringList> answers{mediaFiles, musicFiles};
    DialogHooks().OpenMediaFiles = [&answers](const QString&, const QString&) {
        QStringList files = answers.empty() ? QStringList() : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return files;
    };
    std::deque<QString> addresses{QStringLiteral("https://example.com/pictures/sunset.jpg"),
                                  QStringLiteral("https://example.com/flash/intro.swf"),
                                  QStringLiteral("rtsp://example.com/channel.rm"),
                                  QStringLiteral("mms://example.com/channel")};
    // Each call hands out the next address, in the order of the four web actions triggered below.
    // After that it returns nullopt.
    DialogHooks().EnterURL = [&addresses](const QString&) -> std::optional<QString> {
        if (addresses.empty())
            return std::nullopt;
        QString address = addresses.front();
        addresses.pop_front();
        return address;
    };

    OpenRegistryKey()->setValue(QStringLiteral("ShowTips"), 0);  // no tip of the day
    TFormMain window;
    window.FormCreate(appFolder, {});
    window.show();
    // Both lists are emptied first, so they hold only the items added here, whatever the window
    // opened with.
    window.ActionMediaRemoveAll->trigger();
    window.ActionMusicRemoveAll->trigger();
    window.ActionMediaAdd->trigger();
    window.ActionMusicAdd->trigger();
    for (QAction* web : {window.ActionAddMediaImageFromWeb, window.ActionMediaAddFlashFromWeb,
                         window.ActionAddMediaRealFromWeb, window.ActionAddMediaMovieFromWeb})
        web->trigger();

    auto shoot = [&](QWidget& widget, const QString& name) {
        widget.grab().save(out.filePath(name + QStringLiteral(".png")));
    };
    auto select = [&](TTeListBoxFile* box, int row) {
        // After selecting and scrolling, OnChanged is called directly so the page reacts as it
        // would to a user's selection.
        box->SetItemIndex(row);
        box->scrollToItem(box->item(row));
        box->OnChanged(box);
    };
    window.TavRadioButton2->SetFocuse(true);
    window.TavRadioButton1Click(window.TavRadioButton2);
    const struct {
        int Row;
        const char* Name;
    } mediaShots[] = {{0, "Media-picture"}, {26, "Media-metafile"},     {40, "Media-flash"},       {50, "Media-movie"},
                      {100, "Media-real"},  {108, "Media-web-picture"}, {111, "Media-web-channel"}};
    for (const auto& shot : mediaShots) {
        // Rows past the end of the list are skipped, e.g. when fewer items were added than
        // planned.
        if (shot.Row >= window.ListBoxMedia->count())
            continue;
        select(window.ListBoxMedia, shot.Row);
        // Items whose CurrentKind is 3 or more also get the double-click handler. Kind 2 is given
        // 6000 ms to settle and every other kind 800 ms.
        if (window.MediaPlayer->CurrentKind >= 3)
            window.ListBoxMediaDblClick(window.ListBoxMedia);
        Settle(window.MediaPlayer->CurrentKind == 2 ? 6000 : 800);
        shoot(window, QLatin1String(shot.Name));
    }
    window.TavRadioButton3->SetFocuse(true);
    window.TavRadioButton1Click(window.TavRadioButton3);
    // The fourth music row is selected and double-clicked, then given 1.2 s to settle before the
    // shot.
    select(window.ListBoxMusic, 3);
    window.ListBoxMediaDblClick(window.ListBoxMusic);
    Settle(1200);
    shoot(window, QStringLiteral("Music"));

    TMediaOpenDialog dialog(&window);
    // The dialog is filtered to the media suffixes and opened on the media folder. Then the
    // picture and after it the movie are selected; a file that is not found is only reported, and
    // its shot is still taken.
    dialog.SetFilter(QStringLiteral("Media Files|*.jpg;*.bmp;*.avi;*.mpg;*.swf;*.wmf;*.mov;*.wmv;*.rm"));
    dialog.setDirectory(media);
    dialog.show();
    for (const auto& [file, name] :
         {std::pair{"Beach at dawn 01.jpg", "Open-picture"}, std::pair{"Boat trip 03.avi", "Open-movie"}}) {
        if (!Pick(dialog, QLatin1String(file)))
            QTextStream(stderr) << "not in the dialog: " << file << '\n';
        Settle(1200);
        shoot(dialog, QLatin1String(name));
    }
    dialog.reject();
    window.close();
    return 0;
}
