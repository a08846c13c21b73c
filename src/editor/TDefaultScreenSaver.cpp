// Making a created screen saver the one the desktop shows. Where XScreenSaver is
// installed, the screen saver joins the user's XScreenSaver programs as the only one shown,
// and XScreenSaver's settings program opens on it; elsewhere the desktop's own screen saver
// settings open, as for Screen Saver Properties.

#include "editor/TFormMain.h"
#include "editor/TPagePublisher.h"
#include "system/TXScreenSaverConfig.h"
#include "system/UnitGlobe.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>

namespace {

// A link to path in the screen saver folder's "links" folder, named after path's file name
// with every character but letters, digits, '.', '_' and '-' made '-'; empty when it cannot
// be made. Only a link of that name is ever replaced, never another file.
QString BlankFreeLink(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    for (QChar& c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'_' && c != u'-')
            c = u'-';
    const QString folder = JoinPath(GetSystemFolder(), QStringLiteral("links"));
    if (GetSystemFolder().isEmpty() || !QDir().mkpath(folder))
        return QString();
    const QString link = JoinPath(folder, name);
    const QFileInfo existing(link);
    if (existing.isSymLink()) {
        if (existing.symLinkTarget() == QFileInfo(path).absoluteFilePath())
            return link;
        if (!QFile::remove(link))
            return QString();
    } else if (existing.exists()) {
        return QString();
    }
    return QFile::link(QFileInfo(path).absoluteFilePath(), link) ? link : QString();
}

}  // namespace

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
    std::optional<QString> command = TXScreenSaverConfig::CommandLine(Path, {QStringLiteral("--root")});
    if (!command) {
        // XScreenSaver's settings program breaks its lines at blanks, so a path with blanks
        // (a title such as "Sea Life") is registered through a link without them.
        const QString link = BlankFreeLink(Path);
        if (!link.isEmpty())
            command = TXScreenSaverConfig::CommandLine(link, {QStringLiteral("--root")});
    }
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
