// One application, one web engine and one Flash player for every test of this program.
// Settings and data folders point into a private temporary folder.

#include "FlashTestSupport.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 2;
    setenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toLocal8Bit().constData(), 1);
    setenv("XDG_CACHE_HOME", folder.filePath(QStringLiteral("cache")).toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);

    QString error;
    if (!TFlashModule::LoadFrom(QStringLiteral(TAVOLIN_FLASH_MODULE), &error)) {
        fprintf(stderr, "the Flash module cannot be loaded: %s\n", qPrintable(error));
        return 1;
    }
    // Both pages start now; the second gets ready while the first tests run.
    SharedPlayer();
    SecondPlayer();
    const int result = RUN_ALL_TESTS();
    ReleaseSharedPlayer();
    return result;
}
