#pragma once
// The main() of the editor's test programs: one application object, offscreen unless a
// platform is chosen, with settings, data and cache folders of its own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <functional>

struct TEditorTestSetup {
    // A home and a temporary folder of their own too (commands that write there).
    bool OwnHomeAndTemp = false;
    // Numbers written the same way whatever the machine's locale.
    bool CLocale = true;
    // Runs once the application exists, before the first test.
    std::function<void()> BeforeTests;
};

inline int RunEditorTests(int argc, char** argv, const TEditorTestSetup& setup = {})
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    if (setup.OwnHomeAndTemp) {
        for (const char* sub : {"config", "data", "cache", "tmp"})
            QDir(home.path()).mkpath(QLatin1String(sub));
        qputenv("HOME", home.path().toUtf8());
        qputenv("TMPDIR", (home.path() + QStringLiteral("/tmp")).toUtf8());
    }
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (setup.CLocale)
        QLocale::setDefault(QLocale::c());
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tavolin"));
    QApplication::setApplicationName(QStringLiteral("Tavolin"));
    if (setup.BeforeTests)
        setup.BeforeTests();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
