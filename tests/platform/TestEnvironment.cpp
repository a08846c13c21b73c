// Points the settings store and the data folder at temporary folders before any test of
// this program runs, so nothing touches the user's own settings, and creates the GUI
// application object that text in metafiles needs.

#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

class TPlatformTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        Folder = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(Folder->isValid());
        const QByteArray config = Folder->filePath(QStringLiteral("config")).toLocal8Bit();
        const QByteArray data = Folder->filePath(QStringLiteral("data")).toLocal8Bit();
        setenv("XDG_CONFIG_HOME", config.constData(), 1);
        setenv("XDG_DATA_HOME", data.constData(), 1);
        App = std::make_unique<QGuiApplication>(Argc, Argv);
    }
    void TearDown() override
    {
        App.reset();
        Folder.reset();
    }

private:
    int Argc = 1;
    char Name[16] = "platform_tests";
    char* Argv[2] = {Name, nullptr};
    std::unique_ptr<QGuiApplication> App;
    std::unique_ptr<QTemporaryDir> Folder;
};

[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TPlatformTestEnvironment);

}  // namespace
