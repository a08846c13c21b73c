// Renders the editor window on each of its pages (and the effects tab) into PNG files, for
// looking at the layout: tavolin-editor-shots <app folder> <output folder> [project]

#include "controls/TTavRadioButton.h"
#include "editor/TDialogHooks.h"
#include "editor/TFormMain.h"
#include "editor/TPageOption.h"
#include "editor/TPageSettings.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTextStream>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tavolin"));
    QApplication::setApplicationName(QStringLiteral("Tavolin"));
    const QStringList args = QApplication::arguments();
    // Index 0 is the program itself, so fewer than three entries means a folder is missing; the
    // project at index 3 is optional.
    if (args.size() < 3) {
        QTextStream(stderr) << "usage: tavolin-editor-shots <app folder> <output folder> [project]\n";
        return 2;
    }
    // Message boxes go to stderr and are answered with 1, so no dialog stops the run.
    DialogHooks().MessageBox = [](const QString& text, quint32) {
        QTextStream(stderr) << "message: " << text << '\n';
        return 1;
    };
    QDir().mkpath(args[2]);
    TFormMain window;
    // A fourth argument is handed over as a one-item project list; without it the list is empty.
    window.FormCreate(args[1], args.size() > 3 ? QStringList{args[3]} : QStringList{});
    window.show();
    TTavRadioButton* buttons[] = {window.TavRadioButton1, window.TavRadioButton2, window.TavRadioButton3,
                                  window.TavRadioButton4, window.TavRadioButton5};
    auto shoot = [&](const QString& name) {
        // Pending layout and paint from the page switch are processed first, so the grab shows the
        // new page.
        QApplication::processEvents();
        window.grab().save(QDir(args[2]).filePath(name + QStringLiteral(".png")));
    };
    for (TTavRadioButton* button : buttons) {
        // Each button is focused and passed to the click handler as a user's click would be, and
        // its picture is named after its caption.
        button->SetFocuse(true);
        window.TavRadioButton1Click(button);
        shoot(button->Caption());
    }
    // The Option page is reopened so that its inner tabs can be stepped through, saved as
    // Option-0, Option-1 and so on.
    window.TavRadioButton4->SetFocuse(true);
    window.TavRadioButton1Click(window.TavRadioButton4);
    for (int tab = 0; tab < window.PageOption->OptionPageControl->count(); ++tab) {
        window.PageOption->OptionPageControl->setCurrentIndex(tab);
        shoot(QStringLiteral("Option-%1").arg(tab));
    }
    // The Settings tabs are stepped through in the same way, saved as Settings-0, Settings-1 and
    // so on.
    window.TavRadioButton5->SetFocuse(true);
    window.TavRadioButton1Click(window.TavRadioButton5);
    for (int tab = 0; tab < window.PageSettings->SettingPageControl->count(); ++tab) {
        window.PageSettings->SettingPageControl->setCurrentIndex(tab);
        shoot(QStringLiteral("Settings-%1").arg(tab));
    }
    return 0;
}
