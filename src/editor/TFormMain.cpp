/*
 * Builds and runs the editor's main window: a fixed-size client area with a painted selector
 * column of five radio buttons on the left and a stack of five pages on the right, plus the menus,
 * tool bars and actions that drive them. Each command action is connected through Dispatch, which
 * swallows TAbort silently and shows any other std::exception as an error box. The window treats
 * the enabled state of the Save action as its single "modified" flag: UpdateSummary sets it,
 * IsModified and QuerySaveChanges read it. The constructor builds the widgets; FormCreate then
 * creates the project, recent-file list and players, loads a project, and shows the window;
 * closeEvent asks about saving and then FormClose and FreeWorkspace tear the workspace down.
 */
#include "editor/TFormMain.h"

#include "controls/TTavMediaPlayer.h"
#include "controls/TTavRadioButton.h"
#include "controls/TTeListBoxFile.h"
#include "editor/TAbort.h"
#include "editor/TDialogHooks.h"
#include "editor/TFormSplash.h"
#include "editor/TMediaRowText.h"
#include "editor/TPageMedia.h"
#include "editor/TPageOption.h"
#include "editor/TPagePublisher.h"
#include "editor/TPageSettings.h"
#include "editor/TProductInfo.h"
#include "editor/TWebAddress.h"
#include "media/TBackground.h"
#include "model/TFileList.h"
#include "model/TScreenSaverFile.h"
#include "system/UnitGlobe.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

// Indexed by a selector button's Tag, and compared with the object names given to the pages. Index
// 4, "Output", names no page in Notebook1, and no selector button carries that tag.
const char* const PageNames[6] = {"Publisher", "Media", "Music", "Option", "Output", "Settings"};

// One hook set for the whole program, built on first use. Where its MessageBox, ErrorBox or
// OpenUrl member is set, ShowMessageBox, Dispatch, closeEvent and OpenUserWebAddress call it
// instead of showing their own dialog or opening the page themselves.
TDialogHooks& DialogHooks()
{
    static TDialogHooks hooks;
    return hooks;
}

namespace {

// The fixed size of the central widget; the selector column (136 wide) and Notebook1 (from x 140)
// are placed inside it by absolute geometry.
constexpr int ClientWidth = 685;
constexpr int ClientHeight = 407;

// The left column behind the page selector: a soft vertical gradient with the product name.
class TSelectorPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Paints a top-to-bottom gradient, a one-pixel line down the right edge, then the product name
    // and version right-aligned with a 12-pixel margin. The name sits in the band 62 to 36 pixels
    // above the bottom and the version in the band 36 to 18 pixels above it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0.0, QColor(0xF4, 0xF7, 0xFB));
        gradient.setColorAt(1.0, QColor(0xD9, 0xE3, 0xEF));
        painter.fillRect(rect(), gradient);
        painter.setPen(QColor(0xB8, 0xC6, 0xD8));
        painter.drawLine(width() - 1, 0, width() - 1, height());
        QFont font = painter.font();
        font.setPixelSize(20);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(0x2A, 0x4D, 0x7A));
        painter.drawText(QRect(0, height() - 62, width() - 12, 26), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Tavolin"));
        font.setPixelSize(12);
        font.setBold(false);
        painter.setFont(font);
        painter.setPen(QColor(0x5A, 0x6E, 0x88));
        painter.drawText(QRect(0, height() - 36, width() - 12, 18), Qt::AlignRight | Qt::AlignVCenter,
                         QString::fromLatin1(TProductInfo::Version));
    }
};

}  // namespace

// "Tavolin <version>": what the window title starts with.
static QString ProductTitle()
{
    // For example ProductName "Tavolin" and Version "<version>" give "Tavolin <version>";
    // UpdateSummary appends " - " and the project name to this.
    return QStringLiteral("%1 %2").arg(QLatin1String(TProductInfo::ProductName), QLatin1String(TProductInfo::Version));
}

// Kept in a plain static function because Q_INIT_RESOURCE has to be used outside any namespace.
static void InitEditorResources()
{
    // The pictures are compiled into a static library: make sure the linker keeps them.
    Q_INIT_RESOURCE(editor);
}

TFormMain::TFormMain(QWidget* parent)
    : QMainWindow(parent)
{
    // Runs first so the arrow images that the tool-button style sheets in CreatePages load from
    // the resource paths are available.
    InitEditorResources();
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(ProductTitle());
    // The window has no maximise button because the client area and, at the end of CreatePages,
    // the window itself get a fixed size.
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    QFont windowFont = font();
    windowFont.setPixelSize(12);
    setFont(windowFont);

    // Order matters: CreateMenus and CreatePages put the actions made by CreateActions into menus
    // and tool bars, and the change handlers need the pages to exist.
    CreateActions();
    CreateMenus();
    CreatePages();
    ConnectChangeHandlers();
    ConnectMediaCommands();

    // A fresh window starts unmodified; Save doubles as the modified flag.
    ActionProjectSave->setEnabled(false);
}

// FreeWorkspace is skipped when FormClose has already released the project and recent list.
TFormMain::~TFormMain()
{
    // The lists go after the actions: their last signals must not reach the enabling rules.
    for (TTeListBoxFile* box : {ListBoxMedia, ListBoxMusic}) {
        // Both the list model's connections to this window and the box's own connections are
        // dropped, so neither can reach a handler while the window is being destroyed.
        box->model()->disconnect(this);
        box->disconnect(this);
    }
    if (CurrentProject || RecentFiles)
        FreeWorkspace();
}

// Every action is also added to the window itself, so its shortcut works with the WindowShortcut
// context even when the action sits in no visible menu. The category and Tag values are stored as
// dynamic properties; ActionList keeps every action in creation order.
QAction* TFormMain::NewAction(const char* name, const QString& category, const QString& caption, const QString& hint,
                              const QKeySequence& shortcut, int tag)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    action->setProperty("category", category);
    action->setProperty("Tag", tag);
    // An empty hint leaves the tool tip and status tip unset, and an empty key sequence leaves the
    // action without a shortcut.
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    ActionList.append(action);
    addAction(action);
    return action;
}

void TFormMain::CreateActions()
{
    const QString project = QStringLiteral("Project");
    ActionProjectNew = NewAction("ActionProjectNew", project, QStringLiteral("New"),
                                 QStringLiteral("Create a new project"), QKeySequence(QStringLiteral("Ctrl+N")));
    ActionProjectOpen = NewAction("ActionProjectOpen", project, QStringLiteral("Open..."),
                                  QStringLiteral("Open an exists project"), QKeySequence(QStringLiteral("Ctrl+O")));
    ActionProjectSave = NewAction("ActionProjectSave", project, QStringLiteral("Save"),
                                  QStringLiteral("Save changes to project"), QKeySequence(QStringLiteral("Ctrl+S")));
    ActionProjectSaveAs =
        NewAction("ActionProjectSaveAs", project, QStringLiteral("Save As..."), QStringLiteral("Save project to"));
    ActionProjectSetDefault = NewAction("ActionProjectSetDefault", project, QStringLiteral("Save as Default Project"));
    ActionProjectExit = NewAction("ActionProjectExit", project, QStringLiteral("Exit"),
                                  QStringLiteral("Exit to program"), QKeySequence(QStringLiteral("Alt+F4")));
    ActionProjectMinimize = NewAction("ActionProjectMinimize", project, QStringLiteral("Minimize"));

    const QString recent = QStringLiteral("Recent");
    // Eight recent-project slots named Action1 to Action8 with tags 0 to 7; they start hidden, and
    // all of them are handled by Action1Execute, which receives the triggering action.
    QAction** recentSlots[] = {&Action1, &Action2, &Action3, &Action4, &Action5, &Action6, &Action7, &Action8};
    for (int tag = 0; tag < 8; ++tag) {
        const QByteArray name = "Action" + QByteArray::number(tag + 1);
        QAction* action = NewAction(name.constData(), recent, QStringLiteral("Action%1").arg(tag + 1), {}, {}, tag);
        action->setVisible(false);
        *recentSlots[tag] = action;
    }

    const QString output = QStringLiteral("Output");
    ActionPreviewScreensaver = NewAction("ActionPreviewScreensaver", output, QStringLiteral("Preview Screen Saver"),
                                         QStringLiteral("Preview Screen Saver"), {}, 1);
    ActionPreviewDialog =
        NewAction("ActionPreviewDialog", output, QStringLiteral("Preview Settings Dialog Box"), {}, {}, 2);
    ActionCreateScreensaver = NewAction("ActionCreateScreensaver", output, QStringLiteral("Create Screen Saver"),
                                        QStringLiteral("Create Screen Saver"));
    ActionCreateInstallation = NewAction("ActionCreateInstallation", output,
                                         QStringLiteral("Create Self-Installing Program for Screen Saver"));
    ActionCreateExe = NewAction("ActionCreateExe", output, QStringLiteral("Create Stand-Alone Playable EXE File"));
    ActionCreateInstallationExe =
        NewAction("ActionCreateInstallationExe", output, QStringLiteral("Create Self-Installing Program for EXE"));
    ActionCreateInstallationExe->setVisible(false);
    ActionTargetLinux = NewAction("ActionTargetLinux", output, QStringLiteral("Linux"),
                                  QStringLiteral("Create screen savers and programs for Linux"), {}, 0);
    ActionTargetWindows = NewAction(
        "ActionTargetWindows", output, QStringLiteral("Windows"),
        QStringLiteral("Create screen savers and programs for Windows (its player skips Flash and web items)"), {}, 1);
    // A QActionGroup is exclusive by default, so exactly one target stays checked; Linux is
    // checked here, before FormCreate calls LoadOutputTarget.
    auto* targets = new QActionGroup(this);
    for (QAction* target : {ActionTargetLinux, ActionTargetWindows}) {
        target->setCheckable(true);
        targets->addAction(target);
    }
    ActionTargetLinux->setChecked(true);

    const QString view = QStringLiteral("view");
    ActionViewProperty = NewAction("ActionViewProperty", view, QStringLiteral("Screen Saver Properties"));
    ActionViewMyScreensaver = NewAction("ActionViewMyScreensaver", view, QStringLiteral("My Screen Saver project"));
    ActionViewOutput = NewAction("ActionViewOutput", view, QStringLiteral("Output Folder"));
    ActionFullScreen = NewAction("ActionFullScreen", view, QStringLiteral("Full"), QStringLiteral("Full Screen"));

    const QString media = QStringLiteral("Media");
    ActionMediaAdd = NewAction("ActionMediaAdd", media, QStringLiteral("Add..."), QStringLiteral("Add files"), {}, 0);
    ActionMediaAddAll = NewAction("ActionMediaAddAll", media, QStringLiteral("Add General Medias..."),
                                  QStringLiteral("Add general files to media list"), {}, 0);
    ActionMediaAddImage = NewAction("ActionMediaAddImage", media, QStringLiteral("Add Image..."),
                                    QStringLiteral("Add image to media list"), {}, 1);
    ActionMediaAddFlash = NewAction("ActionMediaAddFlash", media, QStringLiteral("Add Flash..."),
                                    QStringLiteral("Add flash to media list"), {}, 2);
    ActionMediaAddMovie = NewAction("ActionMediaAddMovie", media, QStringLiteral("Add Movie..."),
                                    QStringLiteral("Add movie to media list"), {}, 3);
    ActionMediaAddFlashFromWeb =
        NewAction("ActionMediaAddFlashFromWeb", media, QStringLiteral("Add Flash From Web URL..."), {}, {}, 5);
    ActionAddMediaRealFromWeb =
        NewAction("ActionAddMediaRealFromWeb", media, QStringLiteral("Add Realplayer Channel..."), {}, {}, 6);
    ActionAddMediaMovieFromWeb = NewAction("ActionAddMediaMovieFromWeb", media,
                                           QStringLiteral("Add Windows Media Player Channel..."), {}, {}, 7);
    ActionAddMediaImageFromWeb =
        NewAction("ActionAddMediaImageFromWeb", media, QStringLiteral("Add Image From Web URL..."), {}, {}, 8);
    ActionMediaRemove =
        NewAction("ActionMediaRemove", media, QStringLiteral("Remove"), QStringLiteral("Remove selected"), {}, 1);
    ActionMediaUp = NewAction("ActionMediaUp", media, QStringLiteral("Up"), QStringLiteral("Move up"), {}, 2);
    ActionMediaDown = NewAction("ActionMediaDown", media, QStringLiteral("Down"), QStringLiteral("Move down"), {}, 3);
    ActionMediaPlay = NewAction("ActionMediaPlay", media, QStringLiteral("Play"), QStringLiteral("Play movie"), {}, 4);
    ActionMediaStop = NewAction("ActionMediaStop", media, QStringLiteral("Stop"), {}, {}, 5);
    ActionMediaRemoveAll =
        NewAction("ActionMediaRemoveAll", media, QStringLiteral("Remove all"), QStringLiteral("Remove all"), {}, 6);
    ActionMediaRemoveDuplicate =
        NewAction("ActionMediaRemoveDuplicate", media, QStringLiteral("Remove duplicate"), {}, {}, 8);

    const QString music = QStringLiteral("Music");
    ActionMusicAdd =
        NewAction("ActionMusicAdd", music, QStringLiteral("Add..."), QStringLiteral("Add files to music list"), {}, 4);
    ActionMusicRemove =
        NewAction("ActionMusicRemove", music, QStringLiteral("Remove"), QStringLiteral("Remove selected"), {}, 11);
    ActionMusicUp = NewAction("ActionMusicUp", music, QStringLiteral("Up"), QStringLiteral("Move up"), {}, 12);
    ActionMusicDown = NewAction("ActionMusicDown", music, QStringLiteral("Down"), QStringLiteral("Move down"), {}, 13);
    ActionMusicPlay = NewAction("ActionMusicPlay", music, QStringLiteral("Play"), QStringLiteral("Play music"), {}, 14);
    ActionMusicStop = NewAction("ActionMusicStop", music, QStringLiteral("Stop"), {}, {}, 15);
    ActionMusicRemoveAll =
        NewAction("ActionMusicRemoveAll", music, QStringLiteral("Remove all"), QStringLiteral("Remove all"), {}, 16);
    ActionMusicRemoveDuplicate =
        NewAction("ActionMusicRemoveDuplicate", music, QStringLiteral("Remove duplicate"), {}, {}, 18);

    const QString help = QStringLiteral("Help");
    ActionHelpHelp = NewAction("ActionHelpHelp", help, QStringLiteral("Contents"), {}, QKeySequence(Qt::Key_F1));
    ActionHelpHome = NewAction("ActionHelpHome", help, QStringLiteral("Our home page"));
    ActionHelpAbout = NewAction("ActionHelpAbout", help, QStringLiteral("About..."));

    // Commands that later parts of the editor provide: shown, but not usable yet.
    ActionCreateInstallationExe->setEnabled(false);

    // Wraps a member handler so the triggered signal runs it inside Dispatch: a TAbort thrown by
    // the handler ends the command quietly and any other std::exception becomes an error box.
    auto bind = [this](QAction* action, void (TFormMain::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { Dispatch([this, handler] { (this->*handler)(); }); });
    };
    bind(ActionProjectNew, &TFormMain::ActionProjectNewExecute);
    bind(ActionProjectOpen, &TFormMain::ActionProjectOpenExecute);
    bind(ActionProjectSave, &TFormMain::ActionProjectSaveExecute);
    bind(ActionProjectSaveAs, &TFormMain::ActionProjectSaveAsExecute);
    bind(ActionProjectSetDefault, &TFormMain::ActionProjectSetDefaultExecute);
    bind(ActionProjectExit, &TFormMain::ActionProjectExitExecute);
    bind(ActionProjectMinimize, &TFormMain::ActionProjectMinimizeExecute);
    bind(ActionCreateScreensaver, &TFormMain::ActionCreateScreensaverExecute);
    bind(ActionCreateInstallation, &TFormMain::ActionCreateInstallationExecute);
    bind(ActionCreateExe, &TFormMain::ActionCreateExeExecute);
    // The target actions call ActionTargetExecute directly, without Dispatch, and pass the action
    // so the handler knows which target was picked.
    for (QAction* target : {ActionTargetLinux, ActionTargetWindows})
        connect(target, &QAction::triggered, this, [this, target] { ActionTargetExecute(target); });
    // Both preview actions share one handler, which receives the triggering action; their tags are
    // 1 and 2.
    for (QAction* preview : {ActionPreviewScreensaver, ActionPreviewDialog})
        connect(preview, &QAction::triggered, this,
                [this, preview] { Dispatch([this, preview] { ActionPreviewScreensaverExecute(preview); }); });
    bind(ActionViewProperty, &TFormMain::ActionViewPropertyExecute);
    bind(ActionViewMyScreensaver, &TFormMain::ActionViewMyScreensaverExecute);
    bind(ActionViewOutput, &TFormMain::ActionViewOutputExecute);
    bind(ActionHelpHelp, &TFormMain::ActionHelpHelpExecute);
    bind(ActionHelpHome, &TFormMain::ActionHelpHomeExecute);
    bind(ActionHelpAbout, &TFormMain::ActionHelpAboutExecute);
    for (QAction* action : {Action1, Action2, Action3, Action4, Action5, Action6, Action7, Action8})
        connect(action, &QAction::triggered, this,
                [this, action] { Dispatch([this, action] { Action1Execute(action); }); });
}

void TFormMain::CreateMenus()
{
    QMenuBar* bar = menuBar();
    Project1 = bar->addMenu(QStringLiteral("&Project"));
    Project1->setObjectName(QStringLiteral("Project1"));
    Project1->addAction(ActionProjectNew);
    Project1->addAction(ActionProjectOpen);
    Project1->addSeparator();
    Project1->addAction(ActionProjectSave);
    Project1->addAction(ActionProjectSaveAs);
    Project1->addAction(ActionProjectSetDefault);
    Project1->addSeparator();
    RecentProjects1 = Project1->addMenu(QStringLiteral("Recent Projects"));
    RecentProjects1->setObjectName(QStringLiteral("RecentProjects1"));
    for (QAction* action : {Action1, Action2, Action3, Action4, Action5, Action6, Action7, Action8})
        RecentProjects1->addAction(action);
    Project1->addSeparator();
    Project1->addAction(ActionProjectExit);
    // aboutToShow runs the BeforeDropDown handler each time just before the menu opens.
    connect(Project1, &QMenu::aboutToShow, this, &TFormMain::Project1BeforeDropDown);

    Output1 = bar->addMenu(QStringLiteral("&Output"));
    Output1->setObjectName(QStringLiteral("Output1"));
    Output1->addAction(ActionPreviewScreensaver);
    Output1->addAction(ActionPreviewDialog);
    Output1->addSeparator();
    Output1->addAction(ActionCreateScreensaver);
    Output1->addAction(ActionCreateInstallation);
    Output1->addAction(ActionCreateExe);
    Output1->addAction(ActionCreateInstallationExe);
    Output1->addSeparator();
    Target1 = Output1->addMenu(QStringLiteral("Target"));
    Target1->setObjectName(QStringLiteral("Target1"));
    Target1->addActions({ActionTargetLinux, ActionTargetWindows});
    connect(Output1, &QMenu::aboutToShow, this, &TFormMain::Output1BeforeDropDown);

    View1 = bar->addMenu(QStringLiteral("&View"));
    View1->setObjectName(QStringLiteral("View1"));
    View1->addAction(ActionViewProperty);
    View1->addSeparator();
    View1->addAction(ActionViewMyScreensaver);
    View1->addAction(ActionViewOutput);

    Theme1 = bar->addMenu(QStringLiteral("&Theme"));
    Theme1->setObjectName(QStringLiteral("Theme1"));

    Help1 = bar->addMenu(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Help1->addAction(ActionHelpHelp);
    // Tips of day is a plain menu action, not one of the ActionList entries, so it is connected on
    // its own.
    TipsOfDay1 = Help1->addAction(QStringLiteral("Tips of day..."));
    TipsOfDay1->setObjectName(QStringLiteral("TipsOfDay1"));
    connect(TipsOfDay1, &QAction::triggered, this, [this] { Dispatch([this] { CustomItem1Click(); }); });
    Help1->addSeparator();
    Help1->addAction(ActionHelpHome);
    Help1->addSeparator();
    Help1->addAction(ActionHelpAbout);
}

void TFormMain::CreatePages()
{
    // All children below are placed with absolute geometry inside this fixed 685 by 407 area.
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client);

    auto* selector = new TSelectorPanel(client);
    selector->setGeometry(0, 0, 136, ClientHeight);

    QFont buttonFont = font();
    buttonFont.setBold(true);
    buttonFont.setPixelSize(16);
    // Tags 0, 1, 2, 3 and 5 point into PageNames and skip "Output". With y starting at 16, heights
    // 33, 33, 35, 33, 33 and 8-pixel gaps, the buttons land at y 16, 57, 98, 141 and 182.
    TTavRadioButton** buttons[] = {&TavRadioButton1, &TavRadioButton2, &TavRadioButton3, &TavRadioButton4,
                                   &TavRadioButton5};
    const char* captions[] = {"Publisher", "Media", "Music", "Option", "Settings"};
    const int tags[] = {0, 1, 2, 3, 5};
    int y = 16;
    for (int i = 0; i < 5; ++i) {
        auto* button = new TTavRadioButton(selector);
        button->setObjectName(QStringLiteral("TavRadioButton%1").arg(i + 1));
        button->SetCaption(QLatin1String(captions[i]));
        button->Tag = tags[i];
        button->GroupIndex = 1;
        button->SetLedSize(11);
        button->SetButtonFont(buttonFont);
        button->SetActiveColor(Qt::red);
        button->SetNormalColor(palette().color(QPalette::Dark));
        const int height = i == 2 ? 35 : 33;
        button->setGeometry(8, y, 120, height);
        y += height + 8;
        connect(button, &TTavButton::Click, this,
                [this, button] { Dispatch([this, button] { TavRadioButton1Click(button); }); });
        *buttons[i] = button;
    }
    // The first button starts highlighted; InitializeView sets it again and shows its page.
    TavRadioButton1->SetFocuse(true);

    Notebook1 = new QStackedWidget(client);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    // At y 5 and 397 high, the page stack ends at 402, within the 407 client height.
    Notebook1->setGeometry(140, 5, 545 - 4, 397);

    PagePublisher = new TPagePublisher(Notebook1);
    PagePublisher->setObjectName(QStringLiteral("Publisher"));
    PageMedia = new TPageMedia(TPageMedia::Kind::Media, Notebook1);
    PageMedia->setObjectName(QStringLiteral("Media"));
    PageMusic = new TPageMedia(TPageMedia::Kind::Music, Notebook1);
    PageMusic->setObjectName(QStringLiteral("Music"));
    PageOption = new TPageOption(Notebook1);
    PageOption->setObjectName(QStringLiteral("Option"));
    PageSettings = new TPageSettings(Notebook1);
    PageSettings->setObjectName(QStringLiteral("Settings"));
    // The pages are added in selector order, but TavRadioButton1Click finds a page by its object
    // name, not by its position in the stack.
    for (QWidget* page : std::initializer_list<QWidget*>{PagePublisher, PageMedia, PageMusic, PageOption, PageSettings})
        Notebook1->addWidget(page);

    // The window's list and label fields are aliases to widgets owned by the pages; the window
    // does not own them.
    ListBoxMedia = PageMedia->ListBox;
    ListBoxMusic = PageMusic->ListBox;
    Label34 = PageMedia->CountLabel;
    Label36 = PageMedia->SizeLabel;
    Label51 = PageMusic->CountLabel;
    Label52 = PageMusic->SizeLabel;

    // Media tool bar: Add (with its menu), Remove (with its menu), Up, Down, Full.
    auto addMenuButton = [](QToolBar* bar, QAction* action, QMenu* menu) {
        auto* button = new QToolButton(bar);
        button->setDefaultAction(action);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // Room for the caption beside the menu arrow.
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(action->text()) + 34);
        button->setStyleSheet(
            QStringLiteral("QToolButton::menu-button { border: none; background: transparent; width: 14px; }"
                           "QToolButton::menu-arrow { image: url(:/editor/arrow-down.png); }"
                           "QToolButton::menu-arrow:disabled { image: url(:/editor/arrow-down-disabled.png); }"));
        bar->addWidget(button);
    };
    auto* addMenu = new QMenu(this);
    // A separate menu entry that stands in for ActionMediaAddAll. It copies the action's enabled
    // state once now and then follows it through enabledChanged, and triggering it triggers that
    // action.
    QAction* addGeneral = addMenu->addAction(QStringLiteral("Add general media..."));
    addGeneral->setEnabled(ActionMediaAddAll->isEnabled());
    connect(addGeneral, &QAction::triggered, ActionMediaAddAll, &QAction::trigger);
    connect(ActionMediaAddAll, &QAction::enabledChanged, addGeneral, &QAction::setEnabled);
    addMenu->addSeparator();
    addMenu->addActions({ActionMediaAddImage, ActionMediaAddFlash, ActionMediaAddMovie});
    addMenu->addSeparator();
    addMenu->addActions({ActionAddMediaImageFromWeb, ActionMediaAddFlashFromWeb, ActionAddMediaRealFromWeb,
                         ActionAddMediaMovieFromWeb});
    auto* removeMenu = new QMenu(this);
    removeMenu->addActions({ActionMediaRemove, ActionMediaRemoveAll});
    removeMenu->addSeparator();
    removeMenu->addAction(ActionMediaRemoveDuplicate);
    addMenuButton(PageMedia->ToolBar, ActionMediaAdd, addMenu);
    addMenuButton(PageMedia->ToolBar, ActionMediaRemove, removeMenu);
    PageMedia->ToolBar->addSeparator();
    PageMedia->ToolBar->addAction(ActionMediaUp);
    PageMedia->ToolBar->addAction(ActionMediaDown);
    PageMedia->ToolBar->addSeparator();
    PageMedia->ToolBar->addAction(ActionFullScreen);

    auto* musicRemoveMenu = new QMenu(this);
    musicRemoveMenu->addActions({ActionMusicRemove, ActionMusicRemoveAll});
    musicRemoveMenu->addSeparator();
    musicRemoveMenu->addAction(ActionMusicRemoveDuplicate);
    PageMusic->ToolBar->addAction(ActionMusicAdd);
    addMenuButton(PageMusic->ToolBar, ActionMusicRemove, musicRemoveMenu);
    PageMusic->ToolBar->addSeparator();
    PageMusic->ToolBar->addAction(ActionMusicUp);
    PageMusic->ToolBar->addAction(ActionMusicDown);

    // One callback serves both boxes; ListBoxMediaGetValue tells them apart by the sender's Tag.
    auto getValue = [this](TTeListBoxFile* sender, int index, QString& caption, QString& fileName, QString& fileInfo,
                           QString& fileSize) {
        ListBoxMediaGetValue(sender, index, caption, fileName, fileInfo, fileSize);
    };
    ListBoxMedia->OnGetValue = getValue;
    ListBoxMusic->OnGetValue = getValue;

    // Run last, after every child exists, so the fixed window size covers the menu bar and the
    // whole client area.
    setFixedSize(sizeHint());
}

void TFormMain::ConnectChangeHandlers()
{
    // Every edit on the publisher, option and settings pages goes through EditTitleChange, which
    // marks the project modified and enables Save.
    auto changed = [this] { EditTitleChange(); };
    for (QLineEdit* edit : {PagePublisher->EditTitle, PagePublisher->EditAuthorName, PagePublisher->EditCopyright,
                            PagePublisher->EditWebSite, PagePublisher->EditEMail})
        connect(edit, &QLineEdit::textChanged, this, changed);
    connect(PagePublisher->SpeedButton5, &QPushButton::clicked, this,
            [this] { Dispatch([this] { SpeedButton5Click(); }); });
    connect(PageOption, &TPageOption::Changed, this, changed);
    connect(PageSettings, &TPageSettings::Changed, this, changed);
    // The option and settings pages report notices through this window so they use ShowMessageBox
    // and its dialog hooks.
    connect(PageOption, &TPageOption::Message, this, [this](const QString& text) {
        ShowMessageBox(text, QStringLiteral("Tavolin"), MB_OK | MB_ICONINFORMATION);
    });
    connect(PageSettings, &TPageSettings::Message, this, [this](const QString& text) {
        ShowMessageBox(text, QStringLiteral("Tavolin"), MB_OK | MB_ICONINFORMATION);
    });
}

// ---- life cycle ----------------------------------------------------------------------------

void TFormMain::FormCreate(const QString& programFolder, const QStringList& arguments)
{
    // InitializeWorkspace creates CurrentProject here, so a project always exists before the
    // argument check below replaces it.
    BuildThemeMenu();
    LoadOutputTarget();
    WriteExeName(QCoreApplication::applicationFilePath());
    InitializeWorkspace(programFolder);

    // Only a non-empty first argument naming an existing path is tried as a project.
    if (!arguments.isEmpty() && !arguments.first().isEmpty() && PathExists(arguments.first())) {
        // A project named on the command line opens attached; a file that is not a
        // readable project leaves the default project in the window instead.
        auto candidate = std::make_unique<TScreenSaverFile>();
        // The project is replaced only when Open succeeds; on failure CurrentProject stays the
        // empty one made by InitializeWorkspace, and the message shows the path with native
        // separators followed by the read error text.
        if (candidate->Open(arguments.first(), true)) {
            CurrentProject = std::move(candidate);
            PageOption->SetProject(CurrentProject.get());
        } else {
            ShowMessageBox(QStringLiteral("%1 %2").arg(QDir::toNativeSeparators(arguments.first()),
                                                       ReadErrorText(candidate->LastReadError())),
                           QStringLiteral("Tavolin"), MB_OK | MB_ICONINFORMATION);
        }
    }
    // Either no project came from the command line or it did not open attached: the default
    // project from the program folder is loaded.
    if (!CurrentProject->IsAttached()) {
        try {
            CurrentProject->LoadFromFile(ProgramFile(QStringLiteral("default.dfp")));
        } catch (const TProjectFileError&) {
            ShowMessageBox(QStringLiteral("Processing halted, Please install the Tavolin again."),
                           QStringLiteral("Tavolin"), MB_OK | MB_ICONINFORMATION);
            // A missing or unreadable default project marks the run for termination. The lists,
            // view and message hook are still set up below, but the window is never shown.
            m_terminateRequested = true;
        }
    }
    FillListBoxes();

    ProjectToForm(*CurrentProject);
    InitializeView();
    UpdateSummary(false);
    InstallMessageHook();
    if (m_terminateRequested)
        return;
    // Centres the window on the primary screen's available area by moving it by the difference
    // between the two centres.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    // Lets the shown window paint before the start-up tip dialog opens.
    QCoreApplication::processEvents();
    ShowStartupTip();
}

void TFormMain::InitializeWorkspace(const QString& programFolder)
{
    CurrentProject = std::make_unique<TScreenSaverFile>();
    RecentFiles = std::make_unique<TFileList>(QString::fromLatin1(RegistryKey));
    // The trailing slash lets ProgramFile join names by plain concatenation: "/opt/tav" with
    // "default.dfp" gives "/opt/tav/default.dfp".
    m_programFolder = programFolder.endsWith(QLatin1Char('/')) ? programFolder : programFolder + QLatin1Char('/');
    InitializeFolders(m_programFolder);
    // The option page keeps a pointer to the current project; FreeWorkspace clears it before the
    // project is destroyed.
    PageOption->SetProject(CurrentProject.get());
    const QColor color = palette().color(QPalette::Window);
    // Each player fills its page panel with a one-pixel inset, 3 pixels smaller than the panel in
    // each direction, on the window's background colour.
    for (auto [player, panel] : {std::pair{&MediaPlayer, PageMedia->Panel}, std::pair{&MusicPlayer, PageMusic->Panel}})
        *player = std::make_unique<TTavMediaPlayer>(panel, color, 1, 1, panel->width() - 3, panel->height() - 3);
}

void TFormMain::InitializeView()
{
    TavRadioButton1->SetFocuse(true);
    // Calling the click handler directly shows the Publisher page without waiting for a click.
    TavRadioButton1Click(TavRadioButton1);
    PageOption->OptionPageControl->setCurrentIndex(0);
    PageSettings->SettingPageControl->setCurrentIndex(0);
    setWindowTitle(ProductTitle());
    PageOption->SelectBackgroundChoice(PageOption->Background->Mode());
    const QString banner = CurrentProject ? CurrentProject->BannerFileName : QString();
    // When the project names no banner or preview picture, the fields show the pictures in the
    // program's Images folder.
    PageSettings->EditBannerFileName->setText(banner.isEmpty() ? ProgramFile(QStringLiteral("Images/banner.jpg"))
                                                               : banner);
    const QString preview = CurrentProject ? CurrentProject->StaticName : QString();
    PageSettings->EditStaticName->setText(preview.isEmpty() ? ProgramFile(QStringLiteral("Images/preview.jpg"))
                                                            : preview);
}

// Asks only when the project is modified. Cancel throws TAbort, which closeEvent and Dispatch
// treat as a quiet stop; No goes on without saving; Yes saves first, and an exception from saving
// stops the caller.
void TFormMain::QuerySaveChanges()
{
    if (!ActionProjectSave->isEnabled())
        return;
    const int answer = ShowMessageBox(QStringLiteral("Save changes to current project?"), QStringLiteral("Tavolin"),
                                      MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        throw TAbort();
    if (answer == IDYES)
        ActionProjectSaveExecute();
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    // Once the save question has been answered and FormClose has run, any later close is accepted
    // without asking again.
    if (m_closing) {
        event->accept();
        return;
    }
    try {
        QuerySaveChanges();
    } catch (const TAbort&) {
        event->ignore();
        return;
    } catch (const std::exception& error) {
        event->ignore();
        if (DialogHooks().ErrorBox)
            DialogHooks().ErrorBox(QString::fromUtf8(error.what()));
        else
            QMessageBox::critical(this, QStringLiteral("Tavolin"), QString::fromUtf8(error.what()));
        return;
    }
    // Set before FormClose so that a close arriving during the teardown is accepted at once.
    m_closing = true;
    FormClose();
    event->accept();
}

void TFormMain::FormClose()
{
    // The list callbacks are removed first, so nothing done to the boxes during teardown reaches
    // project data that is about to be freed.
    ListBoxMedia->OnChanged = nullptr;
    ListBoxMedia->OnGetValue = nullptr;
    ListBoxMusic->OnChanged = nullptr;
    ListBoxMusic->OnGetValue = nullptr;
    // Each player is handed an empty file name before FreeWorkspace destroys it.
    if (MediaPlayer)
        MediaPlayer->PreviewFile(QString());
    if (MusicPlayer)
        MusicPlayer->PreviewFile(QString());
    FreeWorkspace();
}

// The players go first, and the option page forgets the project before the project is destroyed,
// so neither keeps a pointer to a freed object.
void TFormMain::FreeWorkspace()
{
    MediaPlayer.reset();
    MusicPlayer.reset();
    PageOption->SetProject(nullptr);
    CurrentProject.reset();
    RecentFiles.reset();
}

QString TFormMain::ProgramFile(const QString& name) const
{
    return m_programFolder + name;
}

// ---- state ---------------------------------------------------------------------------------

void TFormMain::UpdateSummary(bool Modified)
{
    // Counts come from the list boxes and byte totals from the project lists; without a project
    // the totals are 0.
    const QLocale locale;
    const qint64 mediaBytes = CurrentProject ? TotalSize(CurrentProject->MediaList()) : 0;
    const qint64 musicBytes = CurrentProject ? TotalSize(CurrentProject->MusicList()) : 0;
    Label34->setText(QString::number(ListBoxMedia->count()));
    Label36->setText(FormatMegabytes(mediaBytes, locale));
    Label51->setText(QString::number(ListBoxMusic->count()));
    Label52->setText(FormatMegabytes(musicBytes, locale));
    // Only an unmodified state rewrites the title, for example "Tavolin <version> - Untitled" when
    // the project has no file name yet; an edit keeps the title as it is.
    if (!Modified) {
        const QString name = CurrentProject ? CurrentProject->ProjectFileName : QString();
        setWindowTitle(ProductTitle() + QStringLiteral(" - ") +
                       (name.isEmpty() ? QStringLiteral("Untitled") : QDir::toNativeSeparators(name)));
    }
    // This is the single modified flag: IsModified and QuerySaveChanges read it back from the Save
    // action.
    ActionProjectSave->setEnabled(Modified);
    ActionPreviewScreensaverUpdate();
}

void TFormMain::EditTitleChange()
{
    UpdateSummary(true);
}

bool TFormMain::IsModified() const
{
    return ActionProjectSave->isEnabled();
}

int TFormMain::ShowMessageBox(const QString& Text, const QString& Caption, quint32 Flags)
{
    Q_UNUSED(Caption);               // the dialog shows the title of its kind
    const TSplashAside splashAside;  // a start-up message must not sit under the splash
    if (DialogHooks().MessageBox)
        return DialogHooks().MessageBox(Text, Flags);

    // The low four bits of Flags choose the buttons and the next four the icon; only the question
    // icon gives a "Confirm" box.
    const bool confirmation = (Flags & 0xF0) == MB_ICONQUESTION;
    // Texts carry the line breaks of the other platform ("\r\n", and "\n\r" in some
    // questions): show each as one break.
    QString shown = Text;
    // Order matters for mixed breaks: "x\r\n\ry" becomes "x\n\ry" after the first replace and
    // "x\ny" after the second, and a lone "\r" left over becomes "\n".
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1String("\n\r"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(confirmation ? QMessageBox::Question : QMessageBox::Information,
                    confirmation ? QStringLiteral("Confirm") : QStringLiteral("Information"), shown,
                    QMessageBox::NoButton,
                    isVisible() ? this : nullptr);  // centred on the screen while the window is not shown
    // Any button choice other than yes/no/cancel and yes/no gets a single OK button.
    switch (Flags & 0x0F) {
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        // A result that is no button, such as the box being closed, counts as Cancel for a
        // yes/no/cancel question and as OK otherwise.
        return (Flags & 0x0F) == MB_YESNOCANCEL ? IDCANCEL : IDOK;
    }
}

// All menu, tool-bar and selector commands funnel through here, so a command that throws never
// leaves the event loop with an exception.
void TFormMain::Dispatch(const std::function<void()>& command)
{
    try {
        command();
    } catch (const TAbort&) {
        // The user cancelled: the command ends without a word.
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        if (DialogHooks().ErrorBox)
            DialogHooks().ErrorBox(text);
        else
            QMessageBox::critical(this, QStringLiteral("Tavolin"), text);
    }
}

// ---- navigation and view -------------------------------------------------------------------

void TFormMain::TavRadioButton1Click(TTavRadioButton* Sender)
{
    // The tag must index PageNames, which has six entries. For example the Settings button has Tag
    // 5, which gives "Settings", and the page with that object name sits at position 4 of the
    // stack.
    if (!Sender || Sender->Tag < 0 || Sender->Tag > 5)
        return;
    const QString name = QLatin1String(PageNames[Sender->Tag]);
    // The option tabs are refreshed from what the project's lists contain before the Option page
    // is shown.
    if (name == QLatin1String("Option") && CurrentProject) {
        PageOption->UpdateOptionTabs(CurrentProject->MediaList().HasImage(), CurrentProject->MediaList().HasMovie(),
                                     CurrentProject->MediaList().HasFlash(), CurrentProject->MusicList().Count());
    }
    // A tag whose name matches no page, such as 4 for "Output", leaves the current page showing.
    for (int i = 0; i < Notebook1->count(); ++i) {
        if (Notebook1->widget(i)->objectName() == name) {
            Notebook1->setCurrentIndex(i);
            break;
        }
    }
}

void TFormMain::ActionViewPropertyExecute()
{
    // The desktop's own screen saver settings, where one of the known programs is installed.
    for (const char* program : {"xscreensaver-settings", "xscreensaver-demo", "mate-screensaver-preferences",
                                "xfce4-screensaver-preferences", "cinnamon-settings"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(program));
        if (path.isEmpty())
            continue;
        QStringList arguments;
        // Only cinnamon-settings needs the panel name as an argument to open on its screen saver
        // section.
        if (QLatin1String(program) == QLatin1String("cinnamon-settings"))
            arguments << QStringLiteral("screensaver");
        if (QProcess::startDetached(path, arguments))
            return;
    }
    // Reached only when no listed program was found or none of them started.
    ShowMessageBox(QStringLiteral("No screen saver settings program was found on this desktop."),
                   QStringLiteral("Tavolin"), MB_OK | MB_ICONINFORMATION);
}

void TFormMain::ActionViewMyScreensaverExecute()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(ProjectFolder));
}

void TFormMain::ActionViewOutputExecute()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(OutputFolder));
}

void TFormMain::SpeedButton5Click()
{
    OpenUserWebAddress(PagePublisher->EditWebSite->text());
}

// Returns true only when the page was opened. WebAddressWithScheme gives no address for unusable
// text, and then its reason is shown; an empty reason means no message at all. If the address
// exists but opening fails, that failure becomes the reason shown.
bool TFormMain::OpenUserWebAddress(const QString& text)
{
    QString reason;
    const std::optional<QString> address = WebAddressWithScheme(text, &reason);
    if (address) {
        const bool opened = DialogHooks().OpenUrl ? DialogHooks().OpenUrl(*address) : OpenWebPage(*address);
        if (opened)
            return true;
        reason = QStringLiteral("The web page %1 could not be opened.").arg(*address);
    }
    if (!reason.isEmpty())
        ShowMessageBox(reason, QStringLiteral("Tavolin"), MB_OK | MB_ICONINFORMATION);
    return false;
}

void TFormMain::ListBoxMediaGetValue(TTeListBoxFile* Sender, int Index, QString& Caption, QString& FileName,
                                     QString& FileInfo, QString& FileSize)
{
    // With no project, a negative index or no sender, the output strings are left as the caller
    // passed them.
    if (!CurrentProject || Index < 0 || !Sender)
        return;
    // Tag 0 selects the media list; any other tag reads the music list.
    const TItemList& list = Sender->Tag == 0 ? CurrentProject->MediaList() : CurrentProject->MusicList();
    TItemRecord record;
    list.Get(Index, record);
    Caption = record.Caption;
    FileName = record.FileName;
    MediaRowTexts(record, QLocale(), FileInfo, FileSize);
}

void TFormMain::ClearListBoxes()
{
    // clear does not call OnChanged, so it is called by hand for each box; after FormClose the
    // callbacks are null and nothing is notified.
    ListBoxMedia->clear();
    if (ListBoxMedia->OnChanged)
        ListBoxMedia->OnChanged(ListBoxMedia);
    ListBoxMusic->clear();
    if (ListBoxMusic->OnChanged)
        ListBoxMusic->OnChanged(ListBoxMusic);
}

// Only the row counts are set here; each row's caption, file name and info texts come from the
// OnGetValue callback installed in CreatePages, which reads them from CurrentProject, so a project
// must exist when this runs.
void TFormMain::FillListBoxes()
{
    ListBoxMedia->AddEmptyRows(CurrentProject->MediaList().Count());
    ListBoxMusic->AddEmptyRows(CurrentProject->MusicList().Count());
}
