// Theme menu, tip of the day, help and About of the main window.

#include "editor/TFormAbout.h"
#include "editor/TFormMain.h"
#include "editor/TProductInfo.h"
#include "editor/TdlgTipOfTheDay.h"
#include "platform/theme/TThemeEngine.h"
#include "system/UnitGlobe.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>

namespace {

// The main window's theme engine. The About window, the address dialog and the progress
// windows have none of their own: they follow whatever this engine applies.
TThemeEngine& MainThemeEngine()
{
    static TThemeEngine engine;
    return engine;
}

QString TipsFileName()
{
    return JoinPath(ProgramFolder, QString::fromLatin1(TProductInfo::TipsFile));
}

}  // namespace

void TFormMain::BuildThemeMenu()
{
    QString saved;
    ReadThemeName(saved);
    CurrentThemeItem = nullptr;
    const auto themes = RegisteredThemes();
    for (const TThemeClass& theme : themes) {
        auto* item = new QAction(theme.Name, Theme1);
        item->setObjectName(QStringLiteral("ThemeItem%1").arg(theme.Position));
        item->setData(theme.Position);  // the item's tag
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] { ThemeItemClick(item); });
        if (saved == theme.Name) {
            item->setChecked(true);
            CurrentThemeItem = item;
        }
        Theme1->addAction(item);
    }
    // No saved name matched: the design-time look stays in force.
    MainThemeEngine().ApplyTheme(CurrentThemeItem ? saved : QString::fromLatin1(DefaultThemeName));
}

void TFormMain::ThemeItemClick(QAction* item)
{
    if (!item)
        return;
    TThemeEngine& engine = MainThemeEngine();
    if (!engine.ApplyTheme(item->data().toInt()))
        return;
    if (CurrentThemeItem && CurrentThemeItem != item)
        CurrentThemeItem->setChecked(false);
    // A checkable item unchecks itself when the checked one is chosen again; it always
    // ends checked.
    item->setChecked(true);
    CurrentThemeItem = item;
    WriteThemeName(engine.CurrentTheme());
}

void TFormMain::ShowStartupTip()
{
    ShowTipOfTheDay(TipsFileName(), TTipShowMode::AtStartup);
}

void TFormMain::CustomItem1Click()
{
    ShowTipOfTheDay(TipsFileName(), TTipShowMode::Always);
}

void TFormMain::ActionHelpHelpExecute()
{
    const QString path = JoinPath(JoinPath(ProgramFolder, QString::fromLatin1(TProductInfo::HelpFolder)),
                                  QString::fromLatin1(TProductInfo::HelpIndex));
    if (!QFileInfo(path).isFile()) {
        ShowMessageBox(QStringLiteral("The help file %1 was not found. Please install Tavolin again.")
                           .arg(QDir::toNativeSeparators(path)),
                       QStringLiteral("Tavolin"), MB_OK | MB_ICONWARNING);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        ShowMessageBox(
            QStringLiteral("No program was found to open the help file %1.").arg(QDir::toNativeSeparators(path)),
            QStringLiteral("Tavolin"), MB_OK | MB_ICONWARNING);
}

void TFormMain::ActionHelpHomeExecute()
{
    OpenWebPage(QString::fromLatin1(TProductInfo::HomePage));
}

void TFormMain::ActionHelpAboutExecute()
{
    TFormAbout about;
    about.HomePageCommand = [this] { ActionHelpHomeExecute(); };
    about.exec();
}
