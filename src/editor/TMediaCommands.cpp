// The commands of the Media and Music pages (adding, removing, ordering, captions, drops)
// and the previews that follow the lists' selections.

#include "controls/TMediaOpenDialog.h"
#include "controls/TTavMediaPlayer.h"
#include "controls/TTeListBoxFile.h"
#include "editor/TAbort.h"
#include "editor/TDialogHooks.h"
#include "editor/TFormEnterURL.h"
#include "editor/TFormMain.h"
#include "editor/TFormProgress.h"
#include "editor/TPageMedia.h"
#include "media/MediaInspection.h"
#include "media/TLoadFileThread.h"
#include "model/TScreenSaverFile.h"
#include "system/UnitGlobe.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <vector>

namespace {

// Open-dialog filters by index: all media, images, Flash, movies, music.
const char* const MediaFilters[5] = {
    "Media Files(All Supported "
    "Types)|*.bmp;*.rle;*.dib;*.jpg;*.jpeg;*.wmf;*.emf;*.tiff;*.psd;*.gif;*.swf;*.mpg;*.mpeg;*.wmv;*.avi;*.asf;*."
    "mov;*.rm;*.ram",
    "Image Files(All Supported Image "
    "Types)|*.bmp;*.rle;*.dib;*.jpg;*.jpeg;*.wmf;*.emf;*.tiff;*.psd;*.gif|Bitmap "
    "Files(*.bmp;*.rle;*.dib)|*.bmp;*.rle;*.dib|JPEG Files(*.jpg;*.jpeg)|*.jpg;*.jpeg|Windows Meta "
    "Format(*.wmf)|*.wmf|Enhanced Metafile Format(*.emf)|*.emf|TIFF Files(*.tiff)|*.tiff|PHOTOSHOP "
    "Document(*.psd)|*.psd|GIF Files(*.gif)|*.gif",
    "Shockwave Flash Files(*.swf)|*.swf",
    "Movie Files|*.rm;*.ram;*.mpg;*.mpeg;*.wmv;*.avi;*.asf;*.mov|Real Media(*.rm;*.ram)|*.rm;*.ram|MPEG "
    "Movie(*.mpg,*.mpeg)|*.mpg;*.mpeg|AVI Movie(*.avi)|*.avi|Windows Movie(*.wmv)|*.wmv|QuickTime "
    "Movie(*.mov)|*.mov|Netshow Movie(*.asf)|*.asf",
    "Music Files|*.mp3;*.wav;*.mid;*.smi;*.wma|MP3(*.mp3)|*.mp3|Windows Media Audio(*.wma)|*.wma|MIDI(*.mid;*.smi)|*."
    "mid;*.smi|WAVE(*.wav)|*.wav",
};

// Tag 0 joins the filters at indices 0 to 3 into one list, so the music filter is not offered with
// it. Any other tag picks its own entry; the add command only passes tags 1 to 4 here.
QString FilterOfTag(int tag)
{
    if (tag == 0) {
        QStringList all;
        for (int i = 0; i < 4; ++i)
            all << QLatin1String(MediaFilters[i]);
        return all.join(QLatin1Char('|'));
    }
    return QLatin1String(MediaFilters[tag]);
}

// Tags 5 to 7 have their own titles; tag 8 and any other tag get the image title.
const char* WebTitle(int tag)
{
    switch (tag) {
    case 5:
        return "Add FLASH from web URL";
    case 6:
        return "Add Realplayer channel";
    case 7:
        return "Add Windows Media Player channel";
    default:
        return "Add Image From Web URL";
    }
}

// The tag is read from the action's dynamic property named Tag. A null action yields -1, which
// every tag check below rejects or ignores.
int TagOf(const QAction* action)
{
    return action ? action->property("Tag").toInt() : -1;
}

// The hourglass for a whole command, set back also when the command fails.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Leaves full screen on any key press, key release or double-click in the application;
// the event then goes on to its target.
class TMessageHook : public QObject {
public:
    explicit TMessageHook(TFormMain* form)
        : m_form(form)
    {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonDblClick:
            // Seen once per receiver on the event's way; leaving full screen twice is harmless.
            if (m_form->MediaPlayer)
                m_form->MediaPlayer->ExitFullScreen();
            break;
        default:
            break;
        }
        // Returning false lets every event reach its target unchanged.
        return false;
    }

private:
    TFormMain* m_form;
};

}  // namespace

void TFormMain::ConnectMediaCommands()
{
    // Every handler runs through Dispatch. Tagged actions pass themselves, so one handler can
    // serve both lists and all the add variants, which it tells apart by the tag.
    auto bindTagged = [this](QAction* action, void (TFormMain::*handler)(QAction*)) {
        connect(action, &QAction::triggered, this,
                [this, action, handler] { Dispatch([this, action, handler] { (this->*handler)(action); }); });
    };
    for (QAction* add : {ActionMediaAdd, ActionMediaAddAll, ActionMediaAddImage, ActionMediaAddFlash,
                         ActionMediaAddMovie, ActionMusicAdd, ActionMediaAddFlashFromWeb, ActionAddMediaRealFromWeb,
                         ActionAddMediaMovieFromWeb, ActionAddMediaImageFromWeb})
        bindTagged(add, &TFormMain::ActionMediaAddAllExecute);
    for (QAction* remove : {ActionMediaRemove, ActionMusicRemove})
        bindTagged(remove, &TFormMain::ActionMediaRemoveExecute);
    for (QAction* up : {ActionMediaUp, ActionMusicUp})
        bindTagged(up, &TFormMain::ActionMediaUpExecute);
    for (QAction* down : {ActionMediaDown, ActionMusicDown})
        bindTagged(down, &TFormMain::ActionMediaDownExecute);
    for (QAction* all : {ActionMediaRemoveAll, ActionMusicRemoveAll})
        bindTagged(all, &TFormMain::ActionMediaRemoveAllExecute);
    for (QAction* duplicate : {ActionMediaRemoveDuplicate, ActionMusicRemoveDuplicate})
        bindTagged(duplicate, &TFormMain::ActionMediaRemoveDuplicateExecute);
    connect(ActionFullScreen, &QAction::triggered, this, [this] { Dispatch([this] { ActionFullScreenExecute(); }); });

    ListBoxMedia->OnChanged = [this](TTeListBoxFile*) { Dispatch([this] { ListBoxMediaChanged(); }); };
    ListBoxMusic->OnChanged = [this](TTeListBoxFile*) { Dispatch([this] { ListBoxMusicChanged(); }); };
    for (TTeListBoxFile* box : {ListBoxMedia, ListBoxMusic}) {
        box->OnDblClick = [this](TTeListBoxFile* sender) {
            Dispatch([this, sender] { ListBoxMediaDblClick(sender); });
        };
        box->OnKeyUp = [this](TTeListBoxFile* sender, int key) {
            Dispatch([this, sender, key] { ListBoxMediaKeyUp(sender, key); });
        };
        // A drop is handled once the drag has ended: the add command runs a modal window.
        box->OnFilesDropped = [this](TTeListBoxFile* sender, const QStringList& paths) {
            // The guarded pointer becomes null if the box is freed before the deferred call runs,
            // and the drop is then skipped.
            QPointer<TTeListBoxFile> target(sender);
            QTimer::singleShot(0, this, [this, target, paths] {
                if (target)
                    Dispatch([this, target, paths] { ListBoxFilesDropped(target, paths); });
            });
        };
        box->OnRowMoved = [this](TTeListBoxFile* sender, int from, int to) {
            Dispatch([this, sender, from, to] { ListBoxRowMoved(sender, from, to); });
        };
        // A selection change and any row insert, removal or reset all re-evaluate the enabled
        // state of every list action.
        connect(box, &QListWidget::itemSelectionChanged, this, &TFormMain::UpdateMediaActions);
        connect(box->model(), &QAbstractItemModel::rowsInserted, this, &TFormMain::UpdateMediaActions);
        connect(box->model(), &QAbstractItemModel::rowsRemoved, this, &TFormMain::UpdateMediaActions);
        connect(box->model(), &QAbstractItemModel::modelReset, this, &TFormMain::UpdateMediaActions);
    }
    connect(PageMedia->EditCaption, &QLineEdit::textChanged, this,
            [this] { Dispatch([this] { EditCaptionChange(); }); });
    // Sets the initial enabled states before any change has been signalled.
    UpdateMediaActions();
}

void TFormMain::InstallMessageHook()
{
    // The hook is kept in m_messageHook and installed only once, so a second call does not add the
    // filter twice.
    if (m_messageHook)
        return;
    m_messageHook = std::make_unique<TMessageHook>(this);
    qApp->installEventFilter(m_messageHook.get());
}

// ---- adding --------------------------------------------------------------------------------

void TFormMain::ActionMediaAddAllExecute(QAction* Sender)
{
    // Tags 0 to 4 open local files, with 4 meaning music, and tags 5 to 8 ask for a web address.
    // Anything else, including -1 from a missing action, does nothing.
    const int tag = TagOf(Sender);
    if (tag < 0 || tag > 8)
        return;
    const TWaitCursor hourglass;
    if (tag >= 5) {
        std::optional<QString> address;
        // A hook set in DialogHooks replaces the dialog. A cancelled dialog leaves address empty,
        // and nothing is added.
        if (DialogHooks().EnterURL) {
            address = DialogHooks().EnterURL(QLatin1String(WebTitle(tag)));
        } else {
            TFormEnterURL dialog;
            dialog.setWindowTitle(QLatin1String(WebTitle(tag)));
            if (dialog.exec() == QDialog::Accepted)
                address = dialog.EditURL->text();
        }
        if (address) {
            AddWebItem(*address, tag);
            UpdateSummary(true);
        }
        return;
    }

    const bool music = tag == 4;
    // The music list and the media list each remember their own last folder.
    const QString folder = music ? LastMusicFolder : LastMediaFolder;
    const QString filter = FilterOfTag(tag);
    QStringList files;
    if (DialogHooks().OpenMediaFiles) {
        files = DialogHooks().OpenMediaFiles(folder, filter);
    } else {
        TMediaOpenDialog dialog(this);
        dialog.SetFilter(filter);
        if (!folder.isEmpty())
            dialog.setDirectory(folder);
        if (dialog.Execute())
            files = dialog.selectedFiles();
    }
    if (files.isEmpty())
        return;
    // The folder of the first chosen file is stored with a trailing slash for the next open dialog
    // of the same list; for example, C:/Pics/a.jpg stores C:/Pics/.
    const QString first = QFileInfo(files.first()).absolutePath() + QLatin1Char('/');
    (music ? LastMusicFolder : LastMediaFolder) = first;
    AddFiles(files, music ? ListBoxMusic : ListBoxMedia);
}

void TFormMain::AddFiles(const QStringList& Files, TTeListBoxFile* Target)
{
    if (!CurrentProject || !Target)
        return;
    const bool media = Target == ListBoxMedia;
    TItemList& list = media ? CurrentProject->MediaList() : CurrentProject->MusicList();
    QCoreApplication::processEvents();

    TFormProgress progress(this);
    // Each record the worker appends to the list adds one empty row to the box, so the box grows
    // in step with the list.
    progress.OnRecordAdded = [Target](int) { Target->AddEmptyRows(1); };
    TLoadFileThread worker(&progress, Files, list);
    worker.MediaMode = media;
    if (DialogHooks().ProgressWindow)
        DialogHooks().ProgressWindow(progress);
    bool ended = false;
    // ProgressState calls accept as it emits StateReceived. If that has already happened, exec is
    // skipped, because an accept that comes before exec would not end the dialog.
    connect(&progress, &TFormProgress::StateReceived, &progress, [&ended] { ended = true; });
    worker.start();
    // Any result other than Accepted means the user closed the window early.
    if (!ended && progress.exec() != QDialog::Accepted)
        worker.Cancel();  // closed early: stop after the current file
    // Records still on their way are handed over while the worker finishes.
    if (!worker.isFinished()) {
        // A local loop keeps delivering the worker's queued messages, while user input is held
        // back until the worker ends.
        QEventLoop wait;
        connect(&worker, &QThread::finished, &wait, &QEventLoop::quit);
        // This is checked again after connecting, because the thread may have finished before the
        // connection existed, and the loop would then wait for a signal that was already sent.
        if (!worker.isFinished())
            wait.exec(QEventLoop::ExcludeUserInputEvents);
    }

    // When the list had no selection, the first row is selected, and OnChanged is called by hand
    // so the preview follows the new selection.
    if (Target->ItemIndex() < 0) {
        Target->SetItemIndex(0);  // stays -1 on an empty list
        if (Target->OnChanged)
            Target->OnChanged(Target);
    }
    // This runs after a cancel as well, because the files added before the cancel stay in the
    // list.
    UpdateSummary(true);
}

bool TFormMain::AddWebItem(const QString& Address, int Tag)
{
    // The new record is reset to defaults before its fields are set. Offset OffsetWebAddress marks
    // it as a web item, which the preview and full-screen commands test for.
    TItemRecord& item = CurrentProject->MediaList().Add();
    item = TItemRecord{};
    item.FileName = Address;
    item.Offset = OffsetWebAddress;
    item.Size = 0;
    switch (Tag) {
    case 5:
        item.Kind = KindFlash;
        // Only Flash gets a fixed size of 400 by 300; the other kinds keep -1 for width and
        // height.
        item.Width = 400;
        item.Height = 300;
        break;
    case 6:
        item.Kind = KindReal;
        item.Width = -1;
        item.Height = -1;
        break;
    case 7:
        item.Kind = KindMovie;
        item.Width = -1;
        item.Height = -1;
        break;
    default:
        item.Kind = KindImage;
        item.Width = -1;
        item.Height = -1;
        break;
    }
    item.Length = -1;
    // Web items always go to the media list, and one empty row keeps the box in step with it.
    ListBoxMedia->AddEmptyRows(1);
    return true;
}

void TFormMain::ListBoxFilesDropped(TTeListBoxFile* Sender, const QStringList& Paths)
{
    const bool media = Sender == ListBoxMedia;
    // Only the paths that FilesForList returns for this list are added; an empty result ends the
    // drop.
    const QStringList files = FilesForList(Paths, media ? TListTarget::Media : TListTarget::Music);
    if (files.isEmpty())
        return;
    const TWaitCursor hourglass;
    AddFiles(files, Sender);
}

// ---- removing and ordering -----------------------------------------------------------------

namespace {

struct TListOf {
    TTeListBoxFile* Box;
    TItemList* List;
    bool Media;
};

}  // namespace

// Tags below 10 name the media box and list, and tags of 10 and above name the music ones.
// CurrentProject must be set, because it is dereferenced here.
static TListOf ListOfTag(TFormMain& form, int tag)
{
    const bool media = tag < 10;
    return {media ? form.ListBoxMedia : form.ListBoxMusic,
            media ? &form.CurrentProject->MediaList() : &form.CurrentProject->MusicList(), media};
}

void TFormMain::ActionMediaRemoveExecute(QAction* Sender)
{
    if (!CurrentProject)
        return;
    const TListOf target = ListOfTag(*this, TagOf(Sender));
    const int i = target.Box->ItemIndex();
    if (i < 0)
        return;
    target.List->Delete(i);
    delete target.Box->takeItem(i);
    const int n = target.Box->count();
    // The row that took the removed row's place is selected, or else the new last row. For
    // example, removing row 2 of 3 selects row 1, and removing the only row selects -1.
    target.Box->SetItemIndex(i < n ? i : n - 1);
    UpdateSummary(true);
    // The preview is refreshed only for the list that changed.
    if (target.Media)
        PreviewSelectedMedia();
    else
        PreviewSelectedMusic();
}

namespace {

// Moves the selected row of the list the action's tag names by step rows; true when it moved.
bool MoveSelected(TFormMain& form, QAction* sender, int step)
{
    const TListOf target = ListOfTag(form, TagOf(sender));
    const int i = target.Box->ItemIndex();
    // When Exchange reports no swap, the selection and the summary stay untouched.
    if (!target.List->Exchange(i, i + step))
        return false;
    target.Box->SetItemIndex(i + step);
    target.Box->viewport()->update();
    return true;
}

}  // namespace

void TFormMain::ActionMediaUpExecute(QAction* Sender)
{
    if (CurrentProject && MoveSelected(*this, Sender, -1))
        UpdateSummary(true);
}

void TFormMain::ActionMediaDownExecute(QAction* Sender)
{
    if (CurrentProject && MoveSelected(*this, Sender, 1))
        UpdateSummary(true);
}

void TFormMain::ActionMediaRemoveAllExecute(QAction* Sender)
{
    if (!CurrentProject)
        return;
    const TListOf target = ListOfTag(*this, TagOf(Sender));
    // The box and the list are both emptied, and OnChanged is called by hand so the preview shows
    // the empty selection.
    target.Box->clear();
    target.List->Clear();
    UpdateSummary(true);
    if (target.Box->OnChanged)
        target.Box->OnChanged(target.Box);
}

void TFormMain::ActionMediaRemoveDuplicateExecute(QAction* Sender)
{
    if (!CurrentProject)
        return;
    const TListOf target = ListOfTag(*this, TagOf(Sender));
    // Of each group of equal names (exact, case-sensitive) the first stays. One pass with
    // the names seen so far, rather than comparing every pair, so long lists stay quick.
    const int selected = target.Box->ItemIndex();
    QSet<QString> seen;
    std::vector<int> doomed;
    for (int i = 0; i < target.List->Count(); ++i) {
        const QString& name = target.List->At(i).FileName;
        if (seen.contains(name))
            doomed.push_back(i);
        else
            seen.insert(name);
    }
    const bool removed = !doomed.empty();
    // Rows are removed from the highest index down, so the indices still waiting stay valid. For
    // example, names A, B, A, C, B give doomed indices 2 and 4, and row 4 is removed before row 2.
    for (auto i = doomed.rbegin(); i != doomed.rend(); ++i) {
        delete target.Box->takeItem(*i);
        target.List->Delete(*i);
    }
    // The selection index stays as it was, where that row still exists.
    target.Box->SetItemIndex(selected < target.Box->count() ? selected : -1);
    // The summary is marked as changed only when something was removed.
    if (removed)
        UpdateSummary(true);
}

void TFormMain::ListBoxRowMoved(TTeListBoxFile* Sender, int From, int To)
{
    if (!CurrentProject)
        return;
    TItemList& list = Sender == ListBoxMedia ? CurrentProject->MediaList() : CurrentProject->MusicList();
    // Positions that are out of range or equal leave the list as it is.
    if (From < 0 || To < 0 || From >= list.Count() || To >= list.Count() || From == To)
        return;
    const int step = To > From ? 1 : -1;
    // Adjacent swaps carry the moved item along while the other items shift by one. For example,
    // From 1 and To 4 swap 1-2, 2-3 and 3-4, so item 1 ends at 4 and items 2 to 4 move up to 1 to
    // 3. Only the item list is reordered here.
    for (int i = From; i != To; i += step)
        list.Exchange(i, i + step);
    Sender->SetItemIndex(To);
    Sender->viewport()->update();
    UpdateSummary(true);
}

void TFormMain::ActionMediaRemoveUpdate(QAction* Sender)
{
    if (!Sender)
        return;
    const int tag = TagOf(Sender);
    TTeListBoxFile* box = tag < 10 ? ListBoxMedia : ListBoxMusic;
    const int s = box->ItemIndex();
    const int n = box->count();
    bool enabled = false;
    // The last digit of the tag picks the rule, and it is the same for both lists. Digit 1 needs a
    // selection, 2 needs a row above it and 3 a row below it, 6 and 8 need a non-empty list, and 4
    // and 5 need a selected record whose kind lies from KindFlash to KindAudio. Any other digit
    // leaves the action disabled.
    switch (tag % 10) {
    case 1:
        enabled = s != -1;
        break;
    case 2:
        enabled = s > 0;
        break;
    case 3:
        // For n = 3, rows 0 and 1 can move down, but row 2 cannot.
        enabled = s >= 0 && s < n - 1;
        break;
    case 6:
    case 8:
        enabled = n > 0;
        break;
    case 4:
    case 5: {
        enabled = false;
        if (s != -1 && CurrentProject) {
            const TItemList& list = tag < 10 ? CurrentProject->MediaList() : CurrentProject->MusicList();
            TItemRecord record;
            list.Get(s, record);
            enabled = record.Kind >= KindFlash && record.Kind <= KindAudio;
        }
        break;
    }
    default:
        break;
    }
    Sender->setEnabled(enabled);
    // Tag 1 also controls the caption editor. The editor is emptied without firing textChanged, so
    // EditCaptionChange does not run for the clear.
    if (tag == 1) {
        PageMedia->EditCaption->setEnabled(s != -1);
        if (s == -1 && !PageMedia->EditCaption->text().isEmpty()) {
            const QSignalBlocker quiet(PageMedia->EditCaption);
            PageMedia->EditCaption->clear();
        }
    }
}

void TFormMain::UpdateMediaActions()
{
    for (QAction* action :
         {ActionMediaRemove, ActionMediaUp, ActionMediaDown, ActionMediaPlay, ActionMediaStop, ActionMediaRemoveAll,
          ActionMediaRemoveDuplicate, ActionMusicRemove, ActionMusicUp, ActionMusicDown, ActionMusicPlay,
          ActionMusicStop, ActionMusicRemoveAll, ActionMusicRemoveDuplicate})
        ActionMediaRemoveUpdate(action);
    ActionFullScreenUpdate();
}

void TFormMain::ListBoxMediaKeyUp(TTeListBoxFile* Sender, int Key)
{
    if (Key != Qt::Key_Delete)
        return;
    QAction* remove = Sender == ListBoxMedia ? ActionMediaRemove : ActionMusicRemove;
    // The enabled state is recomputed first, so the Delete key acts only under the same rule as
    // the remove button.
    ActionMediaRemoveUpdate(remove);
    if (remove->isEnabled())
        ActionMediaRemoveExecute(remove);
}

void TFormMain::EditCaptionChange()
{
    if (!CurrentProject)
        return;
    const int i = ListBoxMedia->ItemIndex();
    TItemRecord record;
    CurrentProject->MediaList().Get(i, record);
    const QString text = PageMedia->EditCaption->text();
    // Unchanged text, such as the text the preview sets when a row is selected, writes nothing and
    // leaves the summary alone.
    if (text == record.Caption)
        return;
    if (i < 0)
        return;  // nothing to write the caption to
    record.Caption = text;
    CurrentProject->MediaList().Put(i, record);
    ListBoxMedia->viewport()->update();
    UpdateSummary(true);
}

// ---- preview -------------------------------------------------------------------------------

void TFormMain::ListBoxMediaChanged()
{
    PreviewSelectedMedia();
}

void TFormMain::ListBoxMusicChanged()
{
    PreviewSelectedMusic();
}

void TFormMain::PreviewSelectedMedia()
{
    if (!MediaPlayer || !CurrentProject)
        return;
    // User input waits while an item opens (the player's wait takes none), so the window
    // stays enabled and the list keeps the keyboard focus.
    const int i = ListBoxMedia->ItemIndex();
    bool shown = false;
    if (i < 0) {
        // The clear is hidden from textChanged, so EditCaptionChange does not run while nothing is
        // selected.
        const QSignalBlocker quiet(PageMedia->EditCaption);
        PageMedia->EditCaption->clear();
        PageMedia->EditCaption->setEnabled(false);
        shown = MediaPlayer->PreviewFile(QString());
    } else {
        TItemRecord record;
        CurrentProject->MediaList().Get(i, record);
        PageMedia->EditCaption->setEnabled(true);
        PageMedia->EditCaption->setText(record.Caption);  // equal to the record: nothing changes
        // Web items are previewed by their address and kind, and local items by their file name.
        shown = record.Offset == OffsetWebAddress ? MediaPlayer->PreviewWeb(record.FileName, record.Kind)
                                                  : MediaPlayer->PreviewFile(record.FileName);
    }
    // The error text is cleared before the message box, so each error is reported once; a failure
    // with no text shows nothing.
    if (!shown && !MediaPlayer->ErrorText.isEmpty()) {
        const QString text = MediaPlayer->ErrorText;
        MediaPlayer->ErrorText.clear();
        ShowMessageBox(text, QStringLiteral("Tavolin"), MB_ICONINFORMATION);
    }
}

void TFormMain::PreviewSelectedMusic()
{
    if (!MusicPlayer || !CurrentProject)
        return;
    const int i = ListBoxMusic->ItemIndex();
    if (i < 0) {
        MusicPlayer->PreviewFile(QString());
        return;
    }
    TItemRecord record;
    CurrentProject->MusicList().Get(i, record);
    // On failure, the player's own error text is discarded, and the message is built from the file
    // name and FileNotFoundText.
    if (!MusicPlayer->PreviewFile(record.FileName)) {
        MusicPlayer->ErrorText.clear();
        ShowMessageBox(record.FileName + QLatin1String(FileNotFoundText), QStringLiteral("Tavolin"),
                       MB_ICONINFORMATION);
    }
}

void TFormMain::ListBoxMediaDblClick(TTeListBoxFile* Sender)
{
    // A box with Tag 1 restarts the music player; any other box, or no sender, restarts the media
    // player.
    TTavMediaPlayer* player = Sender && Sender->Tag == 1 ? MusicPlayer.get() : MediaPlayer.get();
    if (player)
        player->Restart();
}

void TFormMain::ActionFullScreenUpdate()
{
    // Full screen depends only on the selection in the media list.
    ActionFullScreen->setEnabled(ListBoxMedia->ItemIndex() != -1);
}

void TFormMain::ActionFullScreenExecute()
{
    const int i = ListBoxMedia->ItemIndex();
    if (i < 0 || !CurrentProject || !MediaPlayer)
        return;
    TItemRecord record;
    CurrentProject->MediaList().Get(i, record);
    // A web image is never shown full screen. It opens in a browser, and only when its address
    // parses in strict mode, has a host and uses http or https; otherwise the command does
    // nothing.
    if (record.Offset == OffsetWebAddress && record.Kind == KindImage) {
        const QUrl address(record.FileName, QUrl::StrictMode);
        const QString scheme = address.scheme().toLower();
        if (address.isValid() && !address.host().isEmpty() &&
            (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
            // When a hook is set in DialogHooks, it receives the address instead of OpenWebPage.
            if (DialogHooks().OpenUrl)
                DialogHooks().OpenUrl(record.FileName);
            else
                OpenWebPage(record.FileName);
        }
        return;
    }
    MediaPlayer->FullScreen();
}
