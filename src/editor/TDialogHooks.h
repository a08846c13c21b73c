#pragma once
// Every modal question the editor asks goes through these hooks. Unset hooks show the real
// dialogs; tests set them to answer without a screen.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;
class TFormProgress;

struct TDialogHooks {
    // Returns the Windows button id of the answer (1 OK, 2 Cancel, 6 Yes, 7 No).
    std::function<int(const QString& text, quint32 flags)> MessageBox;
    // Returns the chosen file, or an empty string for Cancel.
    std::function<QString(const QString& caption, const QString& folder, const QString& filter)> OpenFileName;
    std::function<QString(const QString& caption, const QString& proposed, const QString& filter)> SaveFileName;
    // The media open dialog of the add commands: the chosen files, none for Cancel.
    std::function<QStringList(const QString& folder, const QString& filter)> OpenMediaFiles;
    // The address dialog: the text as typed, nothing for Cancel.
    std::function<std::optional<QString>(const QString& title)> EnterURL;
    // Told about each progress window of adding files before the worker starts.
    std::function<void(TFormProgress& window)> ProgressWindow;
    // Standard error box for an unexpected failure of a command.
    std::function<void(const QString& text)> ErrorBox;
    // Opens an address the user asked for (already checked to be http or https).
    std::function<bool(const QString& address)> OpenUrl;
};

TDialogHooks& DialogHooks();
