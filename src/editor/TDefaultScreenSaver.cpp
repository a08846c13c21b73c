// Making a created screen saver the one the desktop shows.

#include "editor/TFormMain.h"

void TFormMain::SetDefaultScreenSaver(const QString& Path)
{
    Q_UNUSED(Path);
    ActionViewPropertyExecute();
}
