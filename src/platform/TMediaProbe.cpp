/*
 * Probes the linked FFmpeg libraries for the demuxers and decoders that each movie kind needs, and
 * reads or performs the Flash module's registration in the settings store. HasMediaSupport answers
 * the codec questions for both probe functions.
 */
#include "platform/TMediaProbe.h"

#include "system/UnitGlobe.h"

#include <QFileInfo>
#include <QLibrary>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <array>

// Every name must be found; the first one missing gives false, and two empty lists give true.
bool HasMediaSupport(std::span<const char* const> demuxers, std::span<const char* const> decoders)
{
    for (const char* name : demuxers) {
        if (!av_find_input_format(name))
            return false;
    }
    for (const char* name : decoders) {
        if (!avcodec_find_decoder_by_name(name))
            return false;
    }
    return true;
}

bool ProbeMediaPlayer()
{
    // MPEG program streams, ASF (WMV), AVI and QuickTime, with their usual video and audio
    // decoders.
    static constexpr std::array<const char*, 4> demuxers{"mpeg", "asf", "avi", "mov"};
    static constexpr std::array<const char*, 11> decoders{"mpeg1video", "mpeg2video", "msmpeg4", "wmv1", "wmv2", "wmv3",
                                                          "mpeg4",      "h264",       "mp2",     "mp3",  "wmav2"};
    return HasMediaSupport(demuxers, decoders);
}

bool ProbeRealPlayer()
{
    static constexpr std::array<const char*, 1> demuxers{"rm"};
    static constexpr std::array<const char*, 5> decoders{"rv10", "rv20", "rv30", "rv40", "cook"};
    return HasMediaSupport(demuxers, decoders);
}

bool FlashModuleRegistered()
{
    auto key = OpenRegistryKey();
    const QString path = key->value(QStringLiteral("FlashModule")).toString();
    // This is the same settings value that TFlashModule::Candidates offers as its last candidate.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool RegisterFlashModule(const QString& binFolder, QString* error)
{
    const QString path = QFileInfo(JoinPath(binFolder, QStringLiteral("flash.ocx"))).absoluteFilePath();
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("%1: file not found").arg(path);
        return false;
    }
    QLibrary module(path);
    if (!module.load()) {
        if (error)
            *error = QStringLiteral("%1: cannot be loaded (%2)").arg(path, module.errorString());
        return false;
    }
    using RegisterEntry = long (*)();
    // A module without this entry still counts as registered, and the entry's result is ignored.
    if (auto entry = reinterpret_cast<RegisterEntry>(module.resolve("DllRegisterServer")))
        entry();
    // The module is unloaded again right away; registration needs no code of it to stay loaded.
    module.unload();
    return true;
}
