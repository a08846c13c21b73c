#pragma once
// Every modal question the editor asks goes through these hooks. Unset hooks show the real
// dialogs; tests set them to answer without a screen.

#include <QString>

#include <functional>

class QWidget;

struct TDialogHooks {
    // Returns the Windows button id of the answer (1 OK, 2 Cancel, 6 Yes, 7 No).
    std::function<int(const QString& text, quint32 flags)> MessageBox;
    // Returns the chosen file, or an empty string for Cancel.
    std::function<QString(const QString& caption, const QString& folder, const QString& filter)> OpenFileName;
    std::function<QString(const QString& caption, const QString& proposed, const QString& filter)> SaveFileName;
    // Standard error box for an unexpected failure of a command.
    std::function<void(const QString& text)> ErrorBox;
    // Opens an address the user asked for (already checked to be http or https).
    std::function<bool(const QString& address)> OpenUrl;
};

TDialogHooks& DialogHooks();
