// Entry points of the Flash module Bin/flash.ocx. DllRegisterServer records the module in
// the per-user settings store and checks that its Flash player files are in place;
// TavFlashCreateView makes the views the programs show (platform/FlashModuleApi.h);
// TavSwfReadHeader gives a C caller the facts of an SWF file.

#include "platform/FlashModuleApi.h"
#include "platform/TSwfHeader.h"
#include "platform/flashmodule/TFlashEngine.h"
#include "platform/flashmodule/TWebFlashView.h"
#include "system/UnitGlobe.h"

#include <QApplication>

#include <algorithm>
#include <cstring>

#ifdef _WIN32
#define TAV_EXPORT extern "C" __declspec(dllexport)
#else
#define TAV_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// Result codes in the platform's registration convention.
constexpr long kOk = 0;
constexpr long kFailed = static_cast<long>(0x80004005L);  // unspecified failure

}  // namespace

// Records that the module is registered: the settings value "FlashModule" names it. The
// record is written even when the player files are missing (the result then says so), so
// that a program does not load the module again at every start to find the same fault.
TAV_EXPORT long DllRegisterServer()
{
    const QString path = TFlashEngine::ModuleFile();
    if (path.isEmpty())
        return kFailed;
    auto key = OpenRegistryKey();
    key->setValue(QStringLiteral("FlashModule"), path);
    key->sync();
    if (key->status() != QSettings::NoError)
        return kFailed;
    return TFlashEngine::MissingFiles() ? kFailed : kOk;
}

// Removes the record DllRegisterServer wrote.
TAV_EXPORT long DllUnregisterServer()
{
    auto key = OpenRegistryKey();
    key->remove(QStringLiteral("FlashModule"));
    key->sync();
    return key->status() == QSettings::NoError ? kOk : kFailed;
}

TAV_EXPORT int TavFlashApiVersion()
{
    return kFlashModuleApiVersion;
}

TAV_EXPORT int TavFlashCheck(char* reason, int reasonSize)
{
    const std::optional<QString> missing = TFlashEngine::MissingFiles();
    if (!missing)
        return 0;
    if (reason && reasonSize > 0) {
        const QByteArray text = missing->toUtf8();
        const size_t length = std::min<size_t>(size_t(text.size()), size_t(reasonSize) - 1);
        std::memcpy(reason, text.constData(), length);
        reason[length] = '\0';
    }
    return -1;
}

TAV_EXPORT TFlashView* TavFlashCreateView(QWidget* parent)
{
    // The web engine's views need the widget application object, and the player files.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || TFlashEngine::MissingFiles())
        return nullptr;
    return new TWebFlashView(parent);
}

// Reads the header of the SWF file at path (UTF-8). Returns 0 and fills every non-null
// output on success, -1 when the file is missing, not an SWF file or damaged.
TAV_EXPORT int TavSwfReadHeader(const char* path, int* version, int* width, int* height, double* frameRate,
                                int* frameCount)
{
    if (!path)
        return -1;
    const std::optional<TSwfInfo> info = ReadSwfHeader(QString::fromUtf8(path), nullptr);
    if (!info)
        return -1;
    if (version)
        *version = info->Version;
    if (width)
        *width = info->Width;
    if (height)
        *height = info->Height;
    if (frameRate)
        *frameRate = info->FrameRate;
    if (frameCount)
        *frameCount = info->FrameCount;
    return 0;
}
