/*
 * Decides once per process what can be played: ProbePlaybackSupport first starts a throwaway mpv
 * instance, and only when that works does it ask the player probes and the MIDI synthesiser.
 * SetPlaybackFlags copies two of the results into process-wide flags.
 */
#include "media/PlaybackSupport.h"

#include "media/EngineLibraries.h"
#include "media/TMidiRenderer.h"
#include "platform/TMediaProbe.h"
#include "system/UnitGlobe.h"

#include <clocale>

namespace {

bool EngineStarts()
{
    // mpv requires the C numeric locale; it is set before mpv_create.
    std::setlocale(LC_NUMERIC, "C");
    const TMpvLibrary* mpv = MpvLibrary();
    if (!mpv)
        return false;
    mpv_handle* handle = mpv->mpv_create();
    if (!handle)
        return false;
    // Keeps the test instance from reading user configuration or using the terminal, and lets it
    // start without a file.
    mpv->mpv_set_option_string(handle, "config", "no");
    mpv->mpv_set_option_string(handle, "terminal", "no");
    mpv->mpv_set_option_string(handle, "idle", "yes");
    const bool started = mpv->mpv_initialize(handle) >= 0;
    // The instance is destroyed at once; only whether mpv_initialize succeeded is kept.
    mpv->mpv_terminate_destroy(handle);
    return started;
}

}  // namespace

TPlaybackSupport ProbePlaybackSupport()
{
    // A function-local static, so the lambda runs once and later calls return the same result.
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
