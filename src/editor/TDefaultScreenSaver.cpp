// Making a created screen saver the one the desktop shows. Where XScreenSaver is
// installed, the screen saver joins the user's XScreenSaver programs as the only one shown,
// and XScreenSaver's settings program opens on it; elsewhere the desktop's own screen saver
// settings open, as for Screen Saver Properties.

#include "editor/TFormMain.h"
#include "editor/TPagePublisher.h"
#include "system/TXScreenSaverConfig.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>

void TFormMain::SetDefaultScreenSaver(const QString& Path)
{
    if (!TXScreenSaverConfig::IsInstalled()) {
        ActionViewPropertyExecute();
        return;
    }
    auto fail = [this](const QString& reason) {
        ShowMessageBox(QStringLiteral("The screen saver could not be set for XScreenSaver: %1").arg(reason),
                       QStringLiteral("Tavolin"), MB_OK | MB_ICONERROR);
    };
    // The player takes XScreenSaver's own option for drawing on the whole screen.
    const std::optional<QString> command = TXScreenSaverConfig::CommandLine(Path, {QStringLiteral("--root")});
    if (!command) {
        fail(QStringLiteral("its path %1 holds characters XScreenSaver cannot keep.")
                 .arg(QDir::toNativeSeparators(Path)));
        return;
    }
    TXScreenSaverConfig config;
    if (!config.Load()) {
        fail(config.ErrorString());
        return;
    }
    const QString label = PagePublisher->EditTitle->text().simplified().remove(QLatin1Char('"'));
    const int index = config.AddProgram(*command, label);
    if (index < 0 || !config.Select(index) || !config.Save()) {
        fail(config.ErrorString());
        return;
    }
    for (const char* program : {"xscreensaver-settings", "xscreensaver-demo"}) {
        const QString found = QStandardPaths::findExecutable(QLatin1String(program));
        if (!found.isEmpty() && QProcess::startDetached(found, {}))
            return;
    }
}
