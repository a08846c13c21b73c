#include "media/PlaybackSupport.h"

#include "media/TMidiRenderer.h"
#include "platform/TMediaProbe.h"
#include "system/UnitGlobe.h"

#include <mpv/client.h>

#include <clocale>

namespace {

bool EngineStarts()
{
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle* handle = mpv_create();
    if (!handle)
        return false;
    mpv_set_option_string(handle, "config", "no");
    mpv_set_option_string(handle, "terminal", "no");
    mpv_set_option_string(handle, "idle", "yes");
    const bool started = mpv_initialize(handle) >= 0;
    mpv_terminate_destroy(handle);
    return started;
}

}  // namespace

TPlaybackSupport ProbePlaybackSupport()
{
    static const TPlaybackSupport support = [] {
        TPlaybackSupport found;
        found.Engine = EngineStarts();
        found.Movies = found.Engine && ProbeMediaPlayer();
        found.RealMedia = found.Engine && ProbeRealPlayer();
        found.Midi = found.Engine && MidiSynthAvailable();
        return found;
    }();
    return support;
}

void SetPlaybackFlags(const TPlaybackSupport& support)
{
    MediaPlayerAvailable = support.Movies;
    RealPlayerAvailable = support.RealMedia;
}
