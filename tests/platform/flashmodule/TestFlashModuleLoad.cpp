// The Flash module is loaded on demand only: a process holds none of the web engine until
// it asks for the module, and no program links it. Loading faults are results with a
// reason. Each case runs in a process of its own.

#include "platform/TFlashModule.h"
#include "system/UnitGlobe.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString Mapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    EXPECT_TRUE(maps.open(QIODevice::ReadOnly));
    return QString::fromLocal8Bit(maps.readAll());
}

// A loaded module stays for the life of the process, so the cases that need none loaded
// can only run in a process of their own (as CTest runs them).
#define SKIP_WHEN_A_MODULE_IS_LOADED()                                                                                 \
    if (TFlashModule::IsLoaded())                                                                                      \
    GTEST_SKIP() << "an earlier case of this process loaded the module; run each case on its own (ctest "              \
                    "does)"

TEST(FlashModuleLoad, NothingOfTheEngineIsInTheProcessUntilLoaded)
{
    SKIP_WHEN_A_MODULE_IS_LOADED();
    TTempSettings settings;
    EXPECT_FALSE(Mapped().contains(QLatin1String("libQt6WebEngineCore")));
    EXPECT_FALSE(Mapped().contains(QLatin1String("flash.ocx")));
    EXPECT_FALSE(TFlashModule::IsLoaded());

    QString error;
    ASSERT_TRUE(TFlashModule::LoadFrom(QStringLiteral(TAVOLIN_FLASH_MODULE), &error)) << error.toStdString();
    EXPECT_TRUE(TFlashModule::IsLoaded());
    EXPECT_TRUE(Mapped().contains(QLatin1String("flash.ocx")));
    EXPECT_TRUE(Mapped().contains(QLatin1String("libQt6WebEngineCore")));
    // Loading again is a no-op; another module is refused.
    EXPECT_TRUE(TFlashModule::LoadFrom(QStringLiteral(TAVOLIN_FLASH_MODULE), &error));
    QTemporaryDir other;
    const QString copy = other.filePath(QStringLiteral("flash.ocx"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAVOLIN_FLASH_MODULE), copy));
    EXPECT_FALSE(TFlashModule::LoadFrom(copy, &error));
    EXPECT_TRUE(error.contains(QLatin1String("another Flash module is loaded already"))) << error.toStdString();
}

// The programs of the app folder (those built in this configuration) do not link the
// module or the web engine, so none of them loads it by starting.
TEST(FlashModuleLoad, NoProgramLinksTheModuleOrTheEngine)
{
    const QStringList programs{
        QStringLiteral("tavolin"),        QStringLiteral("tavolin-cli"),         QStringLiteral("tavolin-player"),
        QStringLiteral("tavolin-setup"),  QStringLiteral("Bin/Screensaver.bin"), QStringLiteral("Bin/Execute.bin"),
        QStringLiteral("Bin/Install.bin")};
    int checked = 0;
    for (const QString& name : programs) {
        const QString path = QDir(QStringLiteral(TAVOLIN_APP_DIR)).filePath(name);
        if (!QFileInfo(path).isExecutable())
            continue;
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {path});
        ASSERT_TRUE(ldd.waitForFinished(30000));
        const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
        EXPECT_TRUE(libraries.contains(QLatin1String("libQt6Core"))) << name.toStdString();
        EXPECT_FALSE(libraries.contains(QLatin1String("WebEngine"))) << name.toStdString();
        EXPECT_FALSE(libraries.contains(QLatin1String("flash.ocx"))) << name.toStdString();
        ++checked;
    }
    if (checked == 0)
        GTEST_SKIP() << "no program is built in this configuration";
}

struct TLoadCase {
    const char* Name;
    // Makes the file to load inside folder and returns its path.
    std::function<QString(const QTemporaryDir& folder)> Make;
    const char* ErrorPart;
};

void PrintTo(const TLoadCase& c, std::ostream* os)
{
    *os << c.Name;
}

class FlashModuleLoadFails : public ::testing::TestWithParam<TLoadCase> {};

TEST_P(FlashModuleLoadFails, WithAReason)
{
    SKIP_WHEN_A_MODULE_IS_LOADED();
    TTempSettings settings;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = GetParam().Make(folder);
    QString error;
    EXPECT_FALSE(TFlashModule::LoadFrom(path, &error));
    EXPECT_FALSE(TFlashModule::IsLoaded());
    EXPECT_TRUE(error.contains(QLatin1String(GetParam().ErrorPart))) << error.toStdString();
    EXPECT_FALSE(error.contains(QLatin1Char('\n')));
    EXPECT_EQ(TFlashModule::CreatePlayer(nullptr, &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("the Flash module is not loaded"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlashModuleLoadFails,
    ::testing::Values(TLoadCase{"Missing",
                                [](const QTemporaryDir& d) { return d.filePath(QStringLiteral("flash.ocx")); },
                                "flash.ocx: file not found"},
                      TLoadCase{"NotALibrary",
                                [](const QTemporaryDir& d) {
                                    const QString path = d.filePath(QStringLiteral("flash.ocx"));
                                    QFile file(path);
                                    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                                    file.write("MZ not a library at all");
                                    return path;
                                },
                                "cannot be loaded"},
                      TLoadCase{"OtherLibrary",
                                [](const QTemporaryDir&) {
                                    return QDir(QLibraryInfo::path(QLibraryInfo::LibrariesPath))
                                        .filePath(QStringLiteral("libQt6Core.so.6"));
                                },
                                "not a Flash module of this program"},
                      TLoadCase{"WithoutPlayerFiles",
                                [](const QTemporaryDir& d) {
                                    const QString path = d.filePath(QStringLiteral("flash.ocx"));
                                    EXPECT_TRUE(QFile::copy(QStringLiteral(TAVOLIN_FLASH_MODULE), path));
                                    return path;
                                },
                                "the Flash player folder is missing"}),
    [](const ::testing::TestParamInfo<TLoadCase>& info) { return std::string(info.param.Name); });

TEST(FlashModuleLoad, LooksBesideTheProgramThenAtTheRegisteredModule)
{
    SKIP_WHEN_A_MODULE_IS_LOADED();
    TTempSettings settings;
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("app"));
    EXPECT_EQ(TFlashModule::Candidates(program),
              (QStringList{program + QStringLiteral("/Bin/flash.ocx"), program + QStringLiteral("/flash.ocx")}));
    const QString registered = folder.filePath(QStringLiteral("elsewhere/flash.ocx"));
    OpenRegistryKey()->setValue(QStringLiteral("FlashModule"), registered);
    EXPECT_EQ(
        TFlashModule::Candidates(program),
        (QStringList{program + QStringLiteral("/Bin/flash.ocx"), program + QStringLiteral("/flash.ocx"), registered}));

    // The test program has no Bin/flash.ocx beside it and the registered file is missing.
    int argc = 1;
    char name[] = "flash_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QString error;
    EXPECT_FALSE(TFlashModule::Load(&error));
    EXPECT_TRUE(error.endsWith(QLatin1String("/Bin/flash.ocx: file not found"))) << error.toStdString();

    // A registered module that exists is found.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(registered).path()));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAVOLIN_FLASH_MODULE), registered));
    EXPECT_FALSE(TFlashModule::Load(&error));
    EXPECT_TRUE(error.contains(QLatin1String("elsewhere/ruffle: the Flash player folder is missing")))
        << error.toStdString();
}

}  // namespace
