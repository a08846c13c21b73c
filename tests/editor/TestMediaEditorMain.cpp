// Runs the tests of the Media and Music pages inside one application object, offscreen,
// with settings and data folders of their own. Movies and sound play without a sound
// device; the playback engines start once and serve every test.

#include "controls/TMovieView.h"
#include "media/PlaybackSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale::c());
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tavolin"));
    QApplication::setApplicationName(QStringLiteral("Tavolin"));
    SetPlaybackFlags(ProbePlaybackSupport());
    TMovieView::AudioOutput = TPlaybackEngine::TAudioOutput::Null;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
