// The "Output" menu of the main window: the two previews, Create Screen Saver, the
// self-installing program and the stand-alone program, and the "Target" submenu that
// chooses whose player stubs the Create commands take.

#include "controls/TTavMediaPlayer.h"
#include "editor/TFormCreateProgress.h"
#include "editor/TFormInstall.h"
#include "editor/TFormMain.h"
#include "editor/TOutputShell.h"
#include "editor/TPagePublisher.h"
#include "model/TScreenSaverFile.h"
#include "output/BuildCopy.h"
#include "output/TCreateExeThread.h"
#include "output/TCreateInstallationThread.h"
#include "output/TOutputTarget.h"
#include "output/UnpackedScreenSaver.h"
#include "platform/theme/TThemeEngine.h"
#include "system/UnitGlobe.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMetaObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

const QString Caption = QStringLiteral("Tavolin");

// What a Windows output of the project will not show: its player has no engine for Flash
// animations and web items. Empty when there are none.
QString WindowsLeftOutNote(const TScreenSaverFile& project)
{
    for (const TItemRecord& item : project.MediaList().Items()) {
        if (item.Kind == KindFlash || item.Offset == OffsetWebAddress)
            return QStringLiteral("\n\r\n\rThe Windows player leaves out the Flash animations and web items of "
                                  "this show.");
    }
    return QString();
}
constexpr quint32 QuestionFlags = MB_YESNO | MB_ICONQUESTION;     // 0x24
constexpr quint32 SuccessFlags = MB_YESNO | MB_ICONINFORMATION;   // 0x44
constexpr quint32 ErrorFlags = MB_OK | MB_ICONERROR;              // 0x10
constexpr quint32 InformationFlags = MB_OK | MB_ICONINFORMATION;  // 0x40
// Settings value that LoadOutputTarget reads and ActionTargetExecute writes, holding the
// OutputTargetName text of the chosen target.
const QString OutputTargetKey = QStringLiteral("OutputTarget");

}  // namespace

int RunAndWait(const QString& program, const QStringList& arguments)
{
    // The child shares the editor's console, so its output and input pass straight through. The
    // preview caller ignores the returned code.
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return 0;
    process.waitForFinished(-1);
    return process.exitCode();
}

bool StartProgramDetached(const QString& program)
{
    return QProcess::startDetached(program, {}, QFileInfo(program).absolutePath());
}

// Bundles the editor's Bin, Output and Temp folders with the target whose stubs a build should
// take.
TBuildPaths TFormMain::EditorBuildPaths(TOutputTarget target) const
{
    return {BinFolder, OutputFolder, TempFolder, target};
}

TOutputTarget TFormMain::OutputTarget() const
{
    // Only the Windows action's check state is read; any other state counts as Linux.
    return ActionTargetWindows->isChecked() ? TOutputTarget::Windows : TOutputTarget::Linux;
}

void TFormMain::LoadOutputTarget()
{
    // Linux stays the choice when the settings key cannot be read, the value is missing or
    // ParseOutputTarget rejects it.
    TOutputTarget target = TOutputTarget::Linux;
    auto key = OpenRegistryKey();
    if (key->status() == QSettings::NoError)
        target = ParseOutputTarget(key->value(OutputTargetKey).toString()).value_or(TOutputTarget::Linux);
    (target == TOutputTarget::Windows ? ActionTargetWindows : ActionTargetLinux)->setChecked(true);
}

void TFormMain::ActionTargetExecute(QAction* Sender)
{
    // The sender is checked before OutputTarget() is read, so the stored name is that of the new
    // choice.
    Sender->setChecked(true);
    auto key = OpenRegistryKey();
    key->setValue(OutputTargetKey, OutputTargetName(OutputTarget()));
}

TBuildCopyProvider TFormMain::EditorBuildCopyProvider()
{
    // Called on the worker: the form belongs to this window's thread, so the copy is made
    // there while the worker waits.
    return [this]() -> std::unique_ptr<TScreenSaverFile> {
        std::unique_ptr<TScreenSaverFile> copy;
        auto make = [this, &copy] {
            copy = std::make_unique<TScreenSaverFile>();
            FormToProject(*copy);
            copy->ThemeName = CurrentThemeName();
        };
        // A blocking queued call to an object on the calling thread would deadlock, so on the
        // form's own thread the copy is made directly.
        if (QThread::currentThread() == thread())
            make();
        else
            QMetaObject::invokeMethod(this, make, Qt::BlockingQueuedConnection);
        return copy;
    };
}

void TFormMain::Output1BeforeDropDown()
{
    // Refreshes the enabled state of the output commands just before the menu opens.
    ActionPreviewScreensaverUpdate();
}

void TFormMain::ActionPreviewScreensaverUpdate()
{
    // A music list alone does not enable the commands; at least one media item is needed.
    const bool enabled = CurrentProject && CurrentProject->MediaList().Count() > 0;
    ActionPreviewScreensaver->setEnabled(enabled);
    for (QAction* action : {ActionPreviewDialog, ActionCreateScreensaver, ActionCreateInstallation, ActionCreateExe})
        action->setEnabled(enabled);
}

// Needs a non-null CurrentProject. The copy takes the form's settings through FormToProject, then
// a copy of every media and music item, so the live project stays untouched.
std::unique_ptr<TScreenSaverFile> TFormMain::MakeFormBuildCopy()
{
    auto copy = std::make_unique<TScreenSaverFile>();
    FormToProject(*copy);
    for (const TItemRecord& item : CurrentProject->MediaList().Items())
        copy->MediaList().Add() = item;
    for (const TItemRecord& item : CurrentProject->MusicList().Items())
        copy->MusicList().Add() = item;
    copy->ThemeName = CurrentThemeName();
    return copy;
}

void TFormMain::ActionPreviewScreensaverExecute(QAction* Sender)
{
    // The "~temp" pair lives in a folder of its own, so that two editors never meet.
    QTemporaryDir work(JoinPath(TempFolder, QStringLiteral("tavolin-preview-XXXXXX")));
    if (!work.isValid()) {
        ShowMessageBox(QStringLiteral("Cannot create a temporary folder in %1: %2")
                           .arg(QDir::toNativeSeparators(TempFolder), work.errorString()),
                       Caption, ErrorFlags);
        return;
    }
    const QString project = work.filePath(QStringLiteral("~temp.ssp"));
    const QString program = work.filePath(QStringLiteral("~temp.exe"));

    std::unique_ptr<TScreenSaverFile> copy = MakeFormBuildCopy();
    // The copy is closed and released before the preview runs, so the project file is complete and
    // not held open when the player reads it.
    const bool saved = copy->CreateNew(project) && copy->Save();
    copy->Close();
    copy.reset();
    if (!saved) {
        ShowMessageBox(QStringLiteral("Cannot write %1.").arg(QDir::toNativeSeparators(project)), Caption, ErrorFlags);
        return;
    }

    // The editor's players stop and the events are processed before the player starts, so they are
    // idle while it runs.
    StopPreviewPlayers();
    QCoreApplication::processEvents();

    QString error;
    if (!CopyStubFile(BinFilePath(BinFolder, QStringLiteral("Screensaver.bin")), program, &error)) {
        // On a failed stub copy only the project file needs removing; the temporary folder goes
        // when work leaves scope.
        QFile::remove(project);
        ShowMessageBox(error, Caption, ErrorFlags);
        ShowSelectionInPreviewPlayers();
        return;
    }
    // The argument follows the sender's Tag: 1 passes "z", anything else or no sender passes "v".
    // Both files are removed once the program exits.
    const int tag = Sender ? Sender->property("Tag").toInt() : 0;
    RunAndWait(program, {tag == 1 ? QStringLiteral("z") : QStringLiteral("v")});
    QFile::remove(program);
    QFile::remove(project);

    ShowSelectionInPreviewPlayers();
}

void TFormMain::ActionCreateScreensaverExecute()
{
    const TOutputTarget target = OutputTarget();
    const QString title = PagePublisher->EditTitle->text();
    // A Windows screen saver has no place among this system's screen savers: the pair goes
    // into the Output folder, to be carried to a Windows computer.
    const QString folder = target == TOutputTarget::Windows ? OutputFolder : GetSystemFolder();
    // An existing screen saver of the same title is replaced only when the user does not answer
    // No.
    const QString path = ScreenSaverPath(folder, title);
    if (PathExists(path)) {
        const QString question =
            QStringLiteral("The \"%1\" Screen Saver already exist.\r\nDo you want to replace them?").arg(title);
        if (ShowMessageBox(question, Caption, QuestionFlags) == IDNO)
            return;
    }

    std::unique_ptr<TScreenSaverFile> copy = MakeFormBuildCopy();
    const TUnpackedScreenSaver made =
        CreateUnpackedScreenSaver(*copy, EditorBuildPaths(target), folder, copy->ThemeName);
    // Read before the copy is released, since the note looks through the copy's media list.
    const QString leftOut = WindowsLeftOutNote(*copy);
    copy.reset();
    if (!made.Ok) {
        // Nothing to set as the screen saver: say why and stop.
        ShowMessageBox(made.Error, Caption, ErrorFlags);
        return;
    }
    // For Windows the result is only reported; offering to set it as this system's default is left
    // to the other targets.
    if (target == TOutputTarget::Windows) {
        // This form reads every item where it lies on this computer.
        ShowMessageBox(QStringLiteral("The Windows Screen Saver was successfully created to\n\r%1\n\r%2\n\r\n\r"
                                      "Keep both files together. The screen saver plays the media from where they "
                                      "are on this computer; to show it on another computer, create the "
                                      "Stand-Alone Playable EXE File.")
                               .arg(QDir::toNativeSeparators(made.ScrPath), QDir::toNativeSeparators(made.SspPath)) +
                           leftOut,
                       Caption, InformationFlags);
        return;
    }
    if (ShowMessageBox(QStringLiteral("Would you like to set as Windows default Screen Saver?"), Caption,
                       QuestionFlags) == IDYES)
        SetDefaultScreenSaver(made.ScrPath);
}

void TFormMain::ActionCreateInstallationExecute()
{
    // A target without an installer is refused before any file check or wizard.
    if (!TargetHasInstaller(OutputTarget())) {
        ShowMessageBox(InstallerUnavailableText() +
                           QStringLiteral("\r\nChoose Output > Target > Linux to create one for Linux."),
                       Caption, InformationFlags);
        return;
    }
    QCoreApplication::processEvents();
    const QString path = InstallerPath(OutputFolder, PagePublisher->EditTitle->text());
    const QString shown = QDir::toNativeSeparators(path);
    if (!MayReplaceOutput(path))
        return;

    int result = QDialog::Rejected;
    {
        // The wizard lives in its own scope, so it is gone before the result message appears.
        TFormInstall wizard(*this);
        result = wizard.exec();
    }
    if (result != QDialog::Accepted)
        return;
    const QString question = QStringLiteral("The Setup images were successfully created to\n\r") + shown +
        QStringLiteral("\n\r\n\r") + QStringLiteral("Would you like to test the installation now?");
    if (ShowMessageBox(question, Caption, SuccessFlags) == IDYES)
        OpenOutputProgram(path);
}

void TFormMain::ActionCreateExeExecute()
{
    QCoreApplication::processEvents();
    const QString path = ExePath(OutputFolder, PagePublisher->EditTitle->text());
    const QString shown = QDir::toNativeSeparators(path);
    if (!MayReplaceOutput(path))
        return;

    const TOutputTarget target = OutputTarget();
    // Unlike the preview and screen saver, which work on a copy, the EXE build writes the form
    // into the live project.
    FormToProject(*CurrentProject);
    int result = QDialog::Rejected;
    {
        // The progress dialog must outlive the worker, which is handed its address: declared
        // first, it is destroyed after the thread.
        TFormCreateProgress progress(this, [this](const QString& text, const QString& caption, quint32 flags) {
            return ShowMessageBox(text, caption, flags);
        });
        progress.setWindowTitle(Caption);
        TCreateExeThread thread(&progress, *CurrentProject, EditorBuildPaths(target), EditorBuildCopyProvider());
        thread.start();
        result = progress.exec();
        // Any result but Accepted asks the worker to stop; WaitForThreadEnd then runs in either
        // case, so the thread object is never destroyed while it runs.
        if (result != QDialog::Accepted)
            thread.Terminate();
        WaitForThreadEnd(thread);
    }
    if (result != QDialog::Accepted)
        return;
    if (target == TOutputTarget::Windows) {
        // A Windows program does not run here: say where it is and leave it.
        ShowMessageBox(QStringLiteral("The Windows EXE file was successfully created to\n\r") + shown +
                           QStringLiteral("\n\r\n\rCopy it to a Windows computer to play it.") +
                           WindowsLeftOutNote(*CurrentProject),
                       Caption, InformationFlags);
        return;
    }
    const QString question = QStringLiteral("The EXE file were successfully created to\n\r") + shown +
        QStringLiteral("\n\r\n\r") + QStringLiteral("Would you like to test the EXE file now?");
    if (ShowMessageBox(question, Caption, SuccessFlags) == IDYES)
        OpenOutputProgram(path);
}

bool TFormMain::MayReplaceOutput(const QString& path)
{
    // True when nothing is at the path yet, or the user answers anything but No to replacing it.
    return !PathExists(path) ||
        ShowMessageBox(
            QStringLiteral("%1 already exist.\r\nDo you want to replace them?").arg(QDir::toNativeSeparators(path)),
            Caption, QuestionFlags) != IDNO;
}

void TFormMain::OpenOutputProgram(const QString& path)
{
    if (!StartProgramDetached(path))
        ShowMessageBox(QStringLiteral("%1 could not be started.").arg(QDir::toNativeSeparators(path)), Caption,
                       ErrorFlags);
}

// Null players are skipped, so this may run before both players exist.
void TFormMain::StopPreviewPlayers()
{
    // An empty preview stops whatever a player was playing.
    for (TTavMediaPlayer* player : {MediaPlayer.get(), MusicPlayer.get()})
        if (player)
            player->PreviewFile(QString());
}

void TFormMain::ShowSelectionInPreviewPlayers()
{
    // Restores the previews that StopPreviewPlayers emptied.
    PreviewSelectedMedia();
    PreviewSelectedMusic();
}
