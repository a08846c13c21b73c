// Entry points of the Flash module. DllRegisterServer records the module in the per-user
// settings store; TavSwfReadHeader gives a C caller the facts of an SWF file.

#include "platform/TSwfHeader.h"
#include "system/UnitGlobe.h"

#include <QFileInfo>

#ifdef _WIN32
#include <windows.h>
#define TAV_EXPORT extern "C" __declspec(dllexport)
#else
#include <dlfcn.h>
#define TAV_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// Result codes in the platform's registration convention.
constexpr long kOk = 0;
constexpr long kFailed = static_cast<long>(0x80004005L);  // unspecified failure

QString ModulePath()
{
#ifdef _WIN32
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&ModulePath), &module))
        return QString();
    wchar_t buffer[32768];
    const DWORD length = GetModuleFileNameW(module, buffer, DWORD(std::size(buffer)));
    return QString::fromWCharArray(buffer, int(length));
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModulePath), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
#endif
}

}  // namespace

// Records that the module is registered: the settings value "FlashModule" names it.
TAV_EXPORT long DllRegisterServer()
{
    const QString path = ModulePath();
    if (path.isEmpty())
        return kFailed;
    auto key = OpenRegistryKey();
    key->setValue(QStringLiteral("FlashModule"), path);
    key->sync();
    return key->status() == QSettings::NoError ? kOk : kFailed;
}

// Removes the record DllRegisterServer wrote.
TAV_EXPORT long DllUnregisterServer()
{
    auto key = OpenRegistryKey();
    key->remove(QStringLiteral("FlashModule"));
    key->sync();
    return key->status() == QSettings::NoError ? kOk : kFailed;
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
