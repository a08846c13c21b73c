/*
 * Tests the media-support probes and the registration of the Flash module. HasMediaSupport needs
 * every listed demuxer and decoder to be known. The registration tests share the settings key that
 * OpenRegistryKey opens, so each first removes the FlashModule entry and does not depend on test
 * order. RegisterFlashModule takes a folder and records the path of the flash.ocx found there.
 * FlashModuleRegistered then holds only while that recorded file exists.
 */
#include "platform/TMediaProbe.h"
#include "system/UnitGlobe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>

namespace {

// Registering this folder finds the built module, because it is the folder of
// TAVOLIN_FLASH_MODULE.
QString ModuleFolder()
{
    return QFileInfo(QStringLiteral(TAVOLIN_FLASH_MODULE)).absolutePath();
}

void ClearRegistration()
{
    auto key = OpenRegistryKey();
    key->remove(QStringLiteral("FlashModule"));
    // sync writes the removal out before the next step reads the key.
    key->sync();
}

TEST(MediaProbe, InstalledDecodersCoverMoviesAndRealMedia)
{
    // scripts/install-deps installs Debian's FFmpeg, which carries all of these.
    EXPECT_TRUE(ProbeMediaPlayer());
    EXPECT_TRUE(ProbeRealPlayer());
}

TEST(MediaProbe, AnUnknownDemuxerOrDecoderFailsTheProbe)
{
    // "avi" is paired with an unknown demuxer: one unknown name in either list fails the probe.
    const std::array<const char*, 2> demuxers{"avi", "no-such-demuxer"};
    const std::array<const char*, 1> decoders{"mpeg1video"};
    const std::array<const char*, 2> badDecoders{"mpeg1video", "no-such-decoder"};
    const std::array<const char*, 1> goodDemuxers{"rm"};
    EXPECT_FALSE(HasMediaSupport(demuxers, decoders));
    EXPECT_FALSE(HasMediaSupport(goodDemuxers, badDecoders));
    EXPECT_TRUE(HasMediaSupport(goodDemuxers, decoders));
}

TEST(FlashModule, RegistrationRecordsTheModulePath)
{
    ClearRegistration();
    EXPECT_FALSE(FlashModuleRegistered());

    QString error;
    // Success also leaves the error string empty.
    ASSERT_TRUE(RegisterFlashModule(ModuleFolder(), &error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(FlashModuleRegistered());
    auto key = OpenRegistryKey();
    // Paths are compared in canonical form, since the stored path may be spelled differently from
    // the macro's.
    EXPECT_EQ(QFileInfo(key->value(QStringLiteral("FlashModule")).toString()).canonicalFilePath(),
              QFileInfo(QStringLiteral(TAVOLIN_FLASH_MODULE)).canonicalFilePath());
    // The settings file lives in the test's own folder.
    EXPECT_TRUE(key->fileName().startsWith(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))))
        << key->fileName().toStdString();
}

TEST(FlashModule, RegistrationOfAMovedModuleNamesTheNewPlace)
{
    ClearRegistration();
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString copy = bin.filePath(QStringLiteral("flash.ocx"));
    // The copy must be named flash.ocx for registration of this folder to find it.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAVOLIN_FLASH_MODULE), copy));
    QString error;
    ASSERT_TRUE(RegisterFlashModule(bin.path(), &error)) << error.toStdString();
    auto key = OpenRegistryKey();
    EXPECT_EQ(QFileInfo(key->value(QStringLiteral("FlashModule")).toString()).canonicalFilePath(),
              QFileInfo(copy).canonicalFilePath());
    // Once the module is gone the record no longer counts.
    ASSERT_TRUE(QFile::remove(copy));
    EXPECT_FALSE(FlashModuleRegistered());
}

TEST(FlashModule, MissingModuleFails)
{
    ClearRegistration();
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    QString error;
    EXPECT_FALSE(RegisterFlashModule(bin.path(), &error));
    EXPECT_TRUE(error.contains(QLatin1String("flash.ocx: file not found"))) << error.toStdString();
    EXPECT_FALSE(FlashModuleRegistered());
}

TEST(FlashModule, ModuleThatCannotBeLoadedFails)
{
    ClearRegistration();
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    QFile fake(bin.filePath(QStringLiteral("flash.ocx")));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    // The file exists but is not a loadable library, so the failure comes from loading, not from
    // the lookup.
    fake.write("MZ not a library at all");
    fake.close();
    QString error;
    EXPECT_FALSE(RegisterFlashModule(bin.path(), &error));
    EXPECT_TRUE(error.contains(QLatin1String("cannot be loaded"))) << error.toStdString();
    EXPECT_FALSE(FlashModuleRegistered());
}

}  // namespace
