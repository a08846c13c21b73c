// The editor program: splash, the playback engine probe, the Flash module check, then the main
// window until it closes.

#include "editor/TFormMain.h"
#include "editor/TFormSplash.h"
#include "media/PlaybackSupport.h"
#include "platform/TMediaProbe.h"
#include "system/UnitGlobe.h"

#include <QApplication>
#include <QMessageBox>

#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tavolin"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavolin"));

    auto splash = std::make_unique<TFormSplash>();
    splash->ShowNow();

    const QString programFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    RealPlayerAvailable = false;
    MediaPlayerAvailable = false;
    QString startupError;

    // Both flags say whether the playback engine can play that kind of item.
    const TPlaybackSupport playback = ProbePlaybackSupport();
    RealPlayerAvailable = playback.RealMedia;
    if (!FlashModuleRegistered()) {
        QString detail;
        if (!RegisterFlashModule(programFolder + QStringLiteral("Bin"), &detail))
            startupError = QStringLiteral("Processing halted, Please install application again.");
    }
    MediaPlayerAvailable = playback.Movies;

    if (!startupError.isEmpty()) {
        splash.reset();
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Tavolin"), startupError, QMessageBox::Ok);
        box.exec();
        return 1;
    }

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    TFormMain formMain;
    formMain.FormCreate(programFolder, arguments);
    splash.reset();
    if (formMain.TerminateRequested())
        return 1;
    return app.exec();
}
