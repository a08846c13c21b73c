// Theme menu, tip of the day, help and About of the main window.

#include "editor/TFormMain.h"

#include <QAction>
#include <QMenu>

void TFormMain::BuildThemeMenu()
{
}

void TFormMain::ThemeItemClick(QAction* item)
{
    Q_UNUSED(item);
}

void TFormMain::ShowStartupTip()
{
}

void TFormMain::CustomItem1Click()
{
}

void TFormMain::ActionHelpHelpExecute()
{
}

void TFormMain::ActionHelpHomeExecute()
{
}

void TFormMain::ActionHelpAboutExecute()
{
}
