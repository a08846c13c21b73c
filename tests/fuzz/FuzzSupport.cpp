/*
 * Gives the fuzz targets one private temporary folder per process, a once-only offscreen GUI
 * application, an abort that prints its reason, and a check of a picture reader's outcome. Folder
 * creates the directory on first use and keeps it in a function-local static, so FuzzFolder and
 * StartGuiApplication share it. StartGuiApplication points the XDG settings, data and cache
 * variables into that folder before the application exists, so it must run before anything reads
 * them.
 */
#include "FuzzSupport.h"

#include "platform/TPictureBytes.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

QTemporaryDir& Folder()
{
    // Created on the first call and removed at exit; an invalid folder stops the run at once.
    static QTemporaryDir folder;
    if (!folder.isValid())
        FuzzFail("no private temporary folder", folder.errorString());
    return folder;
}

}  // namespace

QString FuzzFolder()
{
    return Folder().path();
}

void StartGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    // A platform the caller already chose is kept; offscreen needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        // Each variable gets a lower-cased subfolder, e.g. XDG_CACHE_HOME becomes
        // <folder>/xdg_cache_home.
        const QString path = Folder().filePath(QString::fromLatin1(name).toLower());
        QDir().mkpath(path);
        qputenv(name, path.toLocal8Bit());
    }
    // Static because QGuiApplication requires argc and argv to stay valid for its whole lifetime.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    // Held in a static, so the application lives until exit and later calls return at the instance
    // check.
    static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(argc, argv);
}

void FuzzFail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "fuzz target: %s%s%s\n", what, detail.isEmpty() ? "" : ": ", qPrintable(detail));
    std::abort();
}

void CheckPictureOutcome(const QImage& image, const QString& reason)
{
    if (image.isNull()) {
        if (reason.isEmpty())
            FuzzFail("no picture and no reason");
        if (reason.contains(QLatin1Char('\n')))
            FuzzFail("a reason of more than one line", reason);
        return;
    }
    if (!reason.isEmpty())
        FuzzFail("a picture and a reason", reason);
    if (!PictureSizeAllowed(image.width(), image.height()))
        FuzzFail("a picture of a size that is not allowed");
}
