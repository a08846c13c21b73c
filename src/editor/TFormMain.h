#pragma once
// The editor's main window: the page selector, the five pages, the menu bar, the action
// list, the summary labels and the modified state, and the project's life cycle.
//
// Names the theme, tip, help and About code uses (defined in TFormMainHelp.cpp):
//   BuildThemeMenu()            fills the "Theme" menu Theme1 (FormCreate, first step)
//   ThemeItemClick(QAction*)    click of a theme item; CurrentThemeItem holds the checked one
//   ShowStartupTip()            FormCreate's last step: offers the tip of the day
//   CustomItem1Click()          the "Tips of day..." item of the Help menu
//   ActionHelpHelpExecute()     action ActionHelpHelp  "Contents" (F1)
//   ActionHelpHomeExecute()     action ActionHelpHome  "Our home page"
//   ActionHelpAboutExecute()    action ActionHelpAbout "About..."
//
// Page area: every notebook page is 545 x 397 pixels (the window's client area is 685 x 407).

#include "output/TBuildPaths.h"
#include "output/TBuildThread.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class TFileList;
class TPageMedia;
class TPageOption;
class TPagePublisher;
class TPageSettings;
class TScreenSaverFile;
class TTavRadioButton;
class TTavMediaPlayer;
class TTeListBoxFile;

// Page captions by the selector buttons' Tag; index 4 ("Output") has no button.
extern const char* const PageNames[6];

// Windows message-box flags understood by ShowMessageBox, and the button ids it returns.
enum TMessageFlags : quint32 {
    MB_OK = 0x00,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum TMessageResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

class TFormMain : public QMainWindow {
    Q_OBJECT

public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // --- life cycle ---------------------------------------------------------------------
    // Creation steps of the window; arguments are the command-line arguments after the
    // program name. When the default project cannot be read, the reinstall message is
    // shown and TerminateRequested() becomes true: the caller ends the program.
    void FormCreate(const QString& programFolder, const QStringList& arguments);
    bool TerminateRequested() const { return m_terminateRequested; }
    void InitializeWorkspace(const QString& programFolder);
    void InitializeView();
    // Asks whether to save a modified project; throws TAbort when the user cancels.
    void QuerySaveChanges();
    void FreeWorkspace();

    // --- state ----------------------------------------------------------------------------
    void UpdateSummary(bool Modified);
    void EditTitleChange();
    bool IsModified() const;
    int ShowMessageBox(const QString& Text, const QString& Caption, quint32 Flags);
    // Runs one command: TAbort ends it silently, any other exception reaches the error box.
    void Dispatch(const std::function<void()>& command);

    // --- form binding ---------------------------------------------------------------------
    void FormToProject(TScreenSaverFile& Project);
    void ProjectToForm(const TScreenSaverFile& Project);

    // --- project commands -----------------------------------------------------------------
    void ActionProjectNewExecute();
    void ActionProjectOpenExecute();
    void ActionProjectSaveExecute();
    void ActionProjectSaveAsExecute();
    void ActionProjectSetDefaultExecute();
    void ActionProjectExitExecute();
    void ActionProjectMinimizeExecute();
    void OpenProjectFile(const QString& FileName);
    void Action1Update(QAction* action);
    void Action1Execute(QAction* action);
    void Project1BeforeDropDown();

    // --- output commands (TOutputCommands.cpp) --------------------------------------------
    void Output1BeforeDropDown();
    // The five output actions are enabled exactly when the media list holds an item.
    void ActionPreviewScreensaverUpdate();
    // Both previews; the action's Tag chooses the screen saver (1) or its settings (2).
    void ActionPreviewScreensaverExecute(QAction* Sender);
    void ActionCreateScreensaverExecute();
    void ActionCreateInstallationExecute();
    void ActionCreateExeExecute();
    // Makes the screen saver at Path the one the desktop shows.
    void SetDefaultScreenSaver(const QString& Path);
    // The process-wide folders, as the builders take them, with the stubs of target.
    TBuildPaths EditorBuildPaths(TOutputTarget target = TOutputTarget::Linux) const;
    // The system the Create commands make outputs for: the checked item of the "Target"
    // submenu, kept in the settings store as "OutputTarget" (Linux when nothing is kept).
    // The previews always run the Linux stubs.
    TOutputTarget OutputTarget() const;
    void LoadOutputTarget();
    void ActionTargetExecute(QAction* Sender);
    // The build copy a worker asks for: made from the form on this window's thread, with
    // the current theme name, while the worker waits.
    TBuildCopyProvider EditorBuildCopyProvider();

    // --- navigation and view --------------------------------------------------------------
    void TavRadioButton1Click(TTavRadioButton* Sender);
    void ActionViewPropertyExecute();
    void ActionViewMyScreensaverExecute();
    void ActionViewOutputExecute();
    // "Go" beside the Website box.
    void SpeedButton5Click();
    // Opens a web address typed by the user: http and https only, "http://" put in front
    // of a text without a scheme; anything else is refused with a message.
    bool OpenUserWebAddress(const QString& text);
    void ListBoxMediaGetValue(TTeListBoxFile* Sender, int Index, QString& Caption, QString& FileName, QString& FileInfo,
                              QString& FileSize);

    // --- media and music lists (TMediaCommands.cpp) ---------------------------------------
    // Every media command; the action's Tag says which list and what to do.
    void ActionMediaAddAllExecute(QAction* Sender);
    bool AddWebItem(const QString& Address, int Tag);
    // Inspects files on the worker behind the progress window and appends what the list
    // takes (the add commands and files dropped on a list).
    void AddFiles(const QStringList& Files, TTeListBoxFile* Target);
    void ActionMediaRemoveExecute(QAction* Sender);
    void ActionMediaUpExecute(QAction* Sender);
    void ActionMediaDownExecute(QAction* Sender);
    void ActionMediaRemoveAllExecute(QAction* Sender);
    void ActionMediaRemoveDuplicateExecute(QAction* Sender);
    void ActionMediaRemoveUpdate(QAction* Sender);
    // Runs the enabling rules of every media action and of "Full".
    void UpdateMediaActions();
    void ListBoxMediaKeyUp(TTeListBoxFile* Sender, int Key);
    void EditCaptionChange();
    void ListBoxFilesDropped(TTeListBoxFile* Sender, const QStringList& Paths);
    void ListBoxRowMoved(TTeListBoxFile* Sender, int From, int To);
    // Folders of the first file of the last media add and music add (with the separator).
    QString LastMediaFolder;
    QString LastMusicFolder;

    // --- preview (TMediaCommands.cpp) ----------------------------------------------------
    void PreviewSelectedMedia();
    void PreviewSelectedMusic();
    void ListBoxMediaChanged();
    void ListBoxMusicChanged();
    void ListBoxMediaDblClick(TTeListBoxFile* Sender);
    void ActionFullScreenExecute();
    void ActionFullScreenUpdate();
    std::unique_ptr<TTavMediaPlayer> MediaPlayer;
    std::unique_ptr<TTavMediaPlayer> MusicPlayer;

    // --- themes, tips, help (TFormMainHelp.cpp) -------------------------------------------
    void BuildThemeMenu();
    void ThemeItemClick(QAction* item);
    void ShowStartupTip();
    void CustomItem1Click();
    void ActionHelpHelpExecute();
    void ActionHelpHomeExecute();
    void ActionHelpAboutExecute();
    QAction* CurrentThemeItem = nullptr;

    // --- work objects ---------------------------------------------------------------------
    std::unique_ptr<TScreenSaverFile> CurrentProject;
    std::unique_ptr<TFileList> RecentFiles;

    // --- controls -------------------------------------------------------------------------
    TTavRadioButton* TavRadioButton1 = nullptr;
    TTavRadioButton* TavRadioButton2 = nullptr;
    TTavRadioButton* TavRadioButton3 = nullptr;
    TTavRadioButton* TavRadioButton4 = nullptr;
    TTavRadioButton* TavRadioButton5 = nullptr;
    QStackedWidget* Notebook1 = nullptr;
    TPagePublisher* PagePublisher = nullptr;
    TPageMedia* PageMedia = nullptr;
    TPageMedia* PageMusic = nullptr;
    TPageOption* PageOption = nullptr;
    TPageSettings* PageSettings = nullptr;
    TTeListBoxFile* ListBoxMedia = nullptr;
    TTeListBoxFile* ListBoxMusic = nullptr;

    QMenu* Project1 = nullptr;
    QMenu* RecentProjects1 = nullptr;
    QMenu* Output1 = nullptr;
    QMenu* Target1 = nullptr;
    QMenu* View1 = nullptr;
    QMenu* Theme1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* TipsOfDay1 = nullptr;

    // Action list (the category of each action is its "category" property).
    QAction* ActionProjectNew = nullptr;
    QAction* ActionProjectOpen = nullptr;
    QAction* ActionProjectSave = nullptr;
    QAction* ActionProjectSaveAs = nullptr;
    QAction* ActionProjectSetDefault = nullptr;
    QAction* ActionProjectExit = nullptr;
    QAction* ActionProjectMinimize = nullptr;
    QAction* Action1 = nullptr;
    QAction* Action2 = nullptr;
    QAction* Action3 = nullptr;
    QAction* Action4 = nullptr;
    QAction* Action5 = nullptr;
    QAction* Action6 = nullptr;
    QAction* Action7 = nullptr;
    QAction* Action8 = nullptr;
    QAction* ActionPreviewScreensaver = nullptr;
    QAction* ActionPreviewDialog = nullptr;
    QAction* ActionCreateScreensaver = nullptr;
    QAction* ActionCreateInstallation = nullptr;
    QAction* ActionCreateExe = nullptr;
    QAction* ActionCreateInstallationExe = nullptr;
    QAction* ActionTargetLinux = nullptr;
    QAction* ActionTargetWindows = nullptr;
    QAction* ActionViewProperty = nullptr;
    QAction* ActionViewMyScreensaver = nullptr;
    QAction* ActionViewOutput = nullptr;
    QAction* ActionFullScreen = nullptr;
    QAction* ActionMediaAdd = nullptr;
    QAction* ActionMediaAddAll = nullptr;
    QAction* ActionMediaAddImage = nullptr;
    QAction* ActionMediaAddFlash = nullptr;
    QAction* ActionMediaAddMovie = nullptr;
    QAction* ActionAddMediaImageFromWeb = nullptr;
    QAction* ActionMediaAddFlashFromWeb = nullptr;
    QAction* ActionAddMediaRealFromWeb = nullptr;
    QAction* ActionAddMediaMovieFromWeb = nullptr;
    QAction* ActionMediaRemove = nullptr;
    QAction* ActionMediaRemoveAll = nullptr;
    QAction* ActionMediaRemoveDuplicate = nullptr;
    QAction* ActionMediaUp = nullptr;
    QAction* ActionMediaDown = nullptr;
    QAction* ActionMediaPlay = nullptr;
    QAction* ActionMediaStop = nullptr;
    QAction* ActionMusicAdd = nullptr;
    QAction* ActionMusicRemove = nullptr;
    QAction* ActionMusicRemoveAll = nullptr;
    QAction* ActionMusicRemoveDuplicate = nullptr;
    QAction* ActionMusicUp = nullptr;
    QAction* ActionMusicDown = nullptr;
    QAction* ActionMusicPlay = nullptr;
    QAction* ActionMusicStop = nullptr;
    QAction* ActionHelpHelp = nullptr;
    QAction* ActionHelpHome = nullptr;
    QAction* ActionHelpAbout = nullptr;
    QList<QAction*> ActionList;

    QLabel* Label34 = nullptr;  // number of media
    QLabel* Label36 = nullptr;  // total size of media
    QLabel* Label51 = nullptr;  // number of music
    QLabel* Label52 = nullptr;  // total size of music

    // The "Tavolin <version> - ..." title the window shows.
    QString Title() const { return windowTitle(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreatePages();
    void ConnectChangeHandlers();
    void ConnectMediaCommands();
    void InstallMessageHook();
    QAction* NewAction(const char* name, const QString& category, const QString& caption, const QString& hint = {},
                       const QKeySequence& shortcut = {}, int tag = 0);
    void FormClose();
    void ClearListBoxes();
    void FillListBoxes();
    QString ProgramFile(const QString& name) const;
    // A build copy from the form with a copy of every item of both lists and the theme name.
    std::unique_ptr<TScreenSaverFile> MakeFormBuildCopy();
    void StopPreviewPlayers();
    void ShowSelectionInPreviewPlayers();
    // Runs a finished output on its own; a message when it cannot start.
    void OpenOutputProgram(const QString& path);
    // True when nothing is at path or the user lets the output there be replaced.
    bool MayReplaceOutput(const QString& path);

    QString m_programFolder;
    bool m_terminateRequested = false;
    bool m_closing = false;
    QString m_saveDlgFolder;
    QString m_saveDlgFileName;
    std::unique_ptr<QObject> m_messageHook;
};
