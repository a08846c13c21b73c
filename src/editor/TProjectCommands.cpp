// The "Project" menu commands of the main window and the recent-project actions.

#include "controls/TTeListBoxFile.h"
#include "editor/TAbort.h"
#include "editor/TDialogHooks.h"
#include "editor/TFormMain.h"
#include "editor/TPageOption.h"
#include "model/TFileList.h"
#include "model/TScreenSaverFile.h"
#include "system/UnitGlobe.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// One filter, already written in the form the Qt file dialog and the dialog hooks take.
const QString ProjectFilter = QStringLiteral("Tavolin Project(*.ssp)");

// Picks the first matching reason, in order: missing folder, read-only file, a new file in a
// folder that refuses new files, and otherwise full disk or file in use. For example, an existing
// read-only project gives "The file is read-only."
QString WriteFailureText(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QFileInfo folder(info.absolutePath());
    QString reason;
    if (!folder.exists())
        reason = QStringLiteral("The folder does not exist.");
    else if (FileIsReadOnly(fileName))
        reason = QStringLiteral("The file is read-only.");
    else if (!info.exists() && !FolderAcceptsNewFiles(folder.absoluteFilePath()))
        reason = QStringLiteral("The folder cannot be written to.");
    else
        reason = QStringLiteral("The disk may be full or the file is in use.");
    return QStringLiteral("The project could not be saved to %1. %2").arg(QDir::toNativeSeparators(fileName), reason);
}

// When a DialogHooks open function is set, it replaces the Qt dialog entirely. Either way, ""
// means Cancel.
QString RunOpenDialog(QWidget* parent, const QString& folder)
{
    if (DialogHooks().OpenFileName)
        return DialogHooks().OpenFileName(QStringLiteral("Open"), folder, ProjectFilter);
    QFileDialog dialog(parent, QStringLiteral("Open"), folder, ProjectFilter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

// The hook gets the proposed file name, or the folder when there is none. The Qt dialog opens in
// the folder with the proposed name preselected.
QString RunSaveDialog(QWidget* parent, const QString& folder, const QString& proposed)
{
    const QString start = proposed.isEmpty() ? folder : proposed;
    if (DialogHooks().SaveFileName)
        return DialogHooks().SaveFileName(QStringLiteral("Save As"), start, ProjectFilter);
    QFileDialog dialog(parent, QStringLiteral("Save As"), folder, ProjectFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("ssp"));
    if (!proposed.isEmpty())
        dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

// Adds ".ssp" only when the name has no suffix at all: "demo" becomes "demo.ssp", while "demo.txt"
// is kept. This covers hook results, which do not get the Qt dialog's default suffix.
QString WithProjectSuffix(const QString& fileName)
{
    return QFileInfo(fileName).suffix().isEmpty() ? fileName + QStringLiteral(".ssp") : fileName;
}

}  // namespace

// A new project is the default.dfp in the program folder, loaded into the current project.
// UpdateSummary(false) then shows it as unmodified.
void TFormMain::ActionProjectNewExecute()
{
    QuerySaveChanges();
    CurrentProject->Close();
    ClearListBoxes();
    CurrentProject->LoadFromFile(ProgramFile(QStringLiteral("default.dfp")));
    FillListBoxes();
    ProjectToForm(*CurrentProject);
    InitializeView();
    UpdateSummary(false);
}

// QuerySaveChanges runs before the dialog opens. Cancelling the dialog keeps the current project,
// which may have just been saved.
void TFormMain::ActionProjectOpenExecute()
{
    QuerySaveChanges();
    const QString fileName = RunOpenDialog(this, ProjectFolder);
    if (!fileName.isEmpty())
        OpenProjectFile(fileName);
}

// A path that does not exist is ignored silently, with no message.
void TFormMain::OpenProjectFile(const QString& FileName)
{
    if (!PathExists(FileName))
        return;
    // Read the file into a project of its own first: a file that is not a readable
    // project leaves the window's project as it was.
    auto candidate = std::make_unique<TScreenSaverFile>();
    if (!candidate->Open(FileName, true)) {
        ShowMessageBox(
            QStringLiteral("%1 %2").arg(QDir::toNativeSeparators(FileName), ReadErrorText(candidate->LastReadError())),
            QStringLiteral("Tavolin"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // From here the old project is dropped. The list boxes are cleared before the swap and
    // refilled from the new project after it.
    CurrentProject->Close();
    ClearListBoxes();
    CurrentProject = std::move(candidate);
    // PageOption is pointed at the new object, because the one it was given has just been
    // replaced.
    PageOption->SetProject(CurrentProject.get());
    FillListBoxes();
    ProjectToForm(*CurrentProject);
    InitializeView();
    UpdateSummary(false);
    // The recent list is updated only after a successful load.
    RecentFiles->MoveToFront(FileName);
}

// Three paths. An attached project is saved in place. An attached file that cannot be written
// either raises an error, or, when it is read-only, moves to Save As with a proposed name. An
// unattached project asks for a name first. Cancel and every failure throw TAbort, so whatever
// called the command stops.
void TFormMain::ActionProjectSaveExecute()
{
    FormToProject(*CurrentProject);
    if (CurrentProject->IsAttached()) {
        if (CurrentProject->Save()) {
            UpdateSummary(false);
            return;
        }
        const QString attached = CurrentProject->ProjectFileName;
        if (!CurrentProject->IsReadOnly()) {
            ShowMessageBox(WriteFailureText(attached), QStringLiteral("Tavolin"), MB_OK | MB_ICONERROR);
            throw TAbort();
        }
        // A project opened from a file that may not be written is saved under a new name,
        // proposed as for a new project.
        ShowMessageBox(QStringLiteral("The project cannot be saved to %1 because the file is read-only. "
                                      "Please save it under another name.")
                           .arg(QDir::toNativeSeparators(attached)),
                       QStringLiteral("Tavolin"), MB_OK | MB_ICONWARNING);
        // The proposed name is the title passed through SafeFileName plus ".ssp", in
        // ProjectFolder. ActionProjectSaveAsExecute reads these two members for its dialog.
        m_saveDlgFolder = ProjectFolder;
        m_saveDlgFileName = JoinPath(ProjectFolder, SafeFileName(CurrentProject->Title) + QStringLiteral(".ssp"));
        ActionProjectSaveAsExecute();
        return;
    }

    m_saveDlgFolder = ProjectFolder;
    m_saveDlgFileName = JoinPath(ProjectFolder, SafeFileName(CurrentProject->Title) + QStringLiteral(".ssp"));
    const QString chosen = RunSaveDialog(this, m_saveDlgFolder, m_saveDlgFileName);
    if (chosen.isEmpty())
        throw TAbort();
    const QString fileName = WithProjectSuffix(chosen);
    // Remembering the chosen name and folder lets a later Save As start where this save went.
    m_saveDlgFileName = fileName;
    m_saveDlgFolder = QFileInfo(fileName).absolutePath();
    // CreateNew attaches the project to the new file before Save writes it. A failure in either
    // step gives the same message.
    if (!CurrentProject->CreateNew(fileName) || !CurrentProject->Save()) {
        ShowMessageBox(WriteFailureText(fileName), QStringLiteral("Tavolin"), MB_OK | MB_ICONERROR);
        throw TAbort();
    }
    UpdateSummary(false);
    RecentFiles->MoveToFront(fileName);
    UpdateSummary(false);
}

// Uses m_saveDlgFolder and m_saveDlgFileName as left by the previous save, or as set by the
// read-only branch above.
void TFormMain::ActionProjectSaveAsExecute()
{
    FormToProject(*CurrentProject);
    const QString chosen = RunSaveDialog(this, m_saveDlgFolder, m_saveDlgFileName);
    if (chosen.isEmpty())
        throw TAbort();
    const QString fileName = WithProjectSuffix(chosen);
    m_saveDlgFileName = fileName;
    m_saveDlgFolder = QFileInfo(fileName).absolutePath();
    if (!CurrentProject->SaveAs(fileName)) {
        ShowMessageBox(WriteFailureText(fileName), QStringLiteral("Tavolin"), MB_OK | MB_ICONERROR);
        throw TAbort();
    }
    UpdateSummary(false);
    RecentFiles->MoveToFront(fileName);
    UpdateSummary(false);
}

// Starts from the current default.dfp, puts the form's content over it, and resets the title to
// "Untitled" before writing it back. New projects built from this file therefore start untitled.
void TFormMain::ActionProjectSetDefaultExecute()
{
    const QString defaultFile = ProgramFile(QStringLiteral("default.dfp"));
    TScreenSaverFile defaults;
    defaults.LoadFromFile(defaultFile);
    FormToProject(defaults);
    defaults.Title = QStringLiteral("Untitled");
    if (!defaults.SaveAs(defaultFile)) {
        ShowMessageBox(WriteFailureText(defaultFile), QStringLiteral("Tavolin"), MB_OK | MB_ICONERROR);
        throw TAbort();
    }
}

void TFormMain::ActionProjectExitExecute()
{
    close();
}

// Minimizes every visible top-level window of the application, not only this one.
void TFormMain::ActionProjectMinimizeExecute()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->showMinimized();
}

// The action's "Tag" property is its index in the recent list. Actions past the list's count are
// hidden.
void TFormMain::Action1Update(QAction* action)
{
    const int tag = action->property("Tag").toInt();
    const bool visible = RecentFiles && tag < RecentFiles->Count();
    action->setVisible(visible);
    if (visible)
        action->setText(QString(RecentFiles->Entry(tag).ShortName).replace(QLatin1Char('&'), QStringLiteral("&&")));
}

void TFormMain::Action1Execute(QAction* action)
{
    // QuerySaveChanges runs before the index check, so it runs even when the tag is past the list.
    QuerySaveChanges();
    const int tag = action->property("Tag").toInt();
    if (!RecentFiles || tag >= RecentFiles->Count())
        return;
    OpenProjectFile(RecentFiles->Entry(tag).FullName);
}

// The eight recent-file actions are refreshed each time the menu is about to open.
void TFormMain::Project1BeforeDropDown()
{
    for (QAction* action : {Action1, Action2, Action3, Action4, Action5, Action6, Action7, Action8})
        Action1Update(action);
}
