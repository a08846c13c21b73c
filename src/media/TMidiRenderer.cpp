/*
 * Renders MIDI into an in-memory WAV file. ReadMidi first gives the play time. Then the settings,
 * synthesiser, sound font and player are set up in that order, each held by a unique_ptr whose
 * deleter calls back into the loaded library, so every early return frees whatever has been made.
 * Blocks of up to 1024 stereo frames are synthesised and appended after a 44-byte header, whose
 * sizes are filled in at the end.
 */
#include "media/TMidiRenderer.h"

#include "media/EngineLibraries.h"
#include "media/TMidiFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace {

void SilenceSynthLog(const TFluidLibrary& fluid)
{
    // The synthesiser's log handlers are set to null once per process, even if several renders
    // start at the same time. Only the first caller's library reference is used.
    static std::once_flag once;
    std::call_once(once, [&fluid] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid.fluid_set_log_function(level, nullptr, nullptr);
    });
}

struct TSettingsDeleter {
    const TFluidLibrary* Fluid;
    void operator()(fluid_settings_t* settings) const { Fluid->delete_fluid_settings(settings); }
};
struct TSynthDeleter {
    const TFluidLibrary* Fluid;
    void operator()(fluid_synth_t* synth) const { Fluid->delete_fluid_synth(synth); }
};
struct TPlayerDeleter {
    const TFluidLibrary* Fluid;
    void operator()(fluid_player_t* player) const { Fluid->delete_fluid_player(player); }
};

void PutLe(QByteArray& out, qsizetype at, uint32_t value, int bytes)
{
    // Writes the low bytes of value, least significant first. out must already hold at + bytes
    // bytes.
    for (int i = 0; i < bytes; ++i)
        out[at + i] = char((value >> (8 * i)) & 0xFF);
}

// A 44-byte WAV header for 16-bit stereo PCM.
QByteArray WavHeader(int sampleRate, uint32_t dataBytes)
{
    QByteArray header(44, '\0');
    header.replace(0, 4, "RIFF");
    // The RIFF size counts everything after the first eight bytes: the 36 remaining header bytes
    // plus the samples.
    PutLe(header, 4, 36 + dataBytes, 4);
    header.replace(8, 8, "WAVEfmt ");
    PutLe(header, 16, 16, 4);
    PutLe(header, 20, 1, 2);  // PCM
    PutLe(header, 22, 2, 2);  // channels
    PutLe(header, 24, uint32_t(sampleRate), 4);
    // The byte rate is 2 channels × 2 bytes × the sample rate, so 22050 Hz gives 88200.
    PutLe(header, 28, uint32_t(sampleRate) * 4, 4);
    PutLe(header, 32, 4, 2);   // bytes per frame
    PutLe(header, 34, 16, 2);  // bits per sample
    header.replace(36, 4, "data");
    PutLe(header, 40, dataBytes, 4);
    return header;
}

QByteArray Fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return QByteArray();
}

}  // namespace

QString DefaultSoundFontPath()
{
    for (const char* path : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"}) {
        const QString name = QString::fromLatin1(path);
        if (QFileInfo(name).isFile())
            return name;
    }
    return QString();
}

bool MidiSynthAvailable()
{
    // Worked out on the first call only, as a function-local static. A sound font installed or
    // removed later is not noticed.
    static const bool available = [] {
        const QString path = DefaultSoundFontPath();
        if (path.isEmpty())
            return false;
        const TFluidLibrary* fluid = FluidLibrary();
        return fluid && fluid->fluid_is_soundfont(QFile::encodeName(path).constData());
    }();
    return available;
}

QByteArray RenderMidiToWav(const QByteArray& midi, const QString& soundFont, const TMidiRenderLimits& limits,
                           const std::atomic<bool>* cancel, QString* error)
{
    QString reason;
    const auto info = ReadMidi(midi, &reason);
    if (!info)
        return Fail(error, reason);
    const TFluidLibrary* fluid = FluidLibrary(&reason);
    if (!fluid)
        return Fail(error, reason);
    SilenceSynthLog(*fluid);
    const QByteArray smf = MidiFileBytes(midi);

    std::unique_ptr<fluid_settings_t, TSettingsDeleter> settings(fluid->new_fluid_settings(), TSettingsDeleter{fluid});
    if (!settings)
        return Fail(error, QStringLiteral("the synthesiser cannot be started"));
    fluid->fluid_settings_setnum(settings.get(), "synth.sample-rate", limits.SampleRate_hz);
    fluid->fluid_settings_setint(settings.get(), "synth.lock-memory", 0);
    // Timing the player by rendered samples rather than wall-clock time lets the loop below render
    // the song as fast as it pulls samples.
    fluid->fluid_settings_setstr(settings.get(), "player.timing-source", "sample");
    std::unique_ptr<fluid_synth_t, TSynthDeleter> synth(fluid->new_fluid_synth(settings.get()), TSynthDeleter{fluid});
    if (!synth)
        return Fail(error, QStringLiteral("the synthesiser cannot be started"));
    if (fluid->fluid_synth_sfload(synth.get(), QFile::encodeName(soundFont).constData(), 1) == FLUID_FAILED)
        return Fail(error, QStringLiteral("the sound font %1 cannot be loaded").arg(soundFont));
    std::unique_ptr<fluid_player_t, TPlayerDeleter> player(fluid->new_fluid_player(synth.get()), TPlayerDeleter{fluid});
    if (!player || fluid->fluid_player_add_mem(player.get(), smf.constData(), size_t(smf.size())) != FLUID_OK ||
        fluid->fluid_player_play(player.get()) != FLUID_OK)
        return Fail(error, QStringLiteral("the MIDI file cannot be played"));

    constexpr int kBlockFrames = 1024;
    // Example at 22050 Hz: a 60 s song gives 1,323,000 frames. With the 1000 ms tail the cap is
    // 1,345,050 frames, well under the 26,460,000 frames of the 20-minute limit.
    const qint64 songFrames = info->Duration_us * limits.SampleRate_hz / 1'000'000;
    const qint64 maxFrames = std::min<qint64>(songFrames + qint64(limits.Tail_ms) * limits.SampleRate_hz / 1000,
                                              qint64(limits.MaxLength_s) * limits.SampleRate_hz);
    const qint64 tailFrames = qint64(limits.Tail_ms) * limits.SampleRate_hz / 1000;
    QByteArray wav = WavHeader(limits.SampleRate_hz, 0);
    wav.reserve(qsizetype(44 + std::max<qint64>(maxFrames, 0) * 4));
    std::vector<int16_t> block(kBlockFrames * 2);
    qint64 frames = 0;
    qint64 afterEnd = 0;
    // Stops at the frame cap, or once a full tail's worth of frames has been rendered after the
    // player left its playing state, whichever comes first.
    while (frames < maxFrames && afterEnd < tailFrames) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return Fail(error, QStringLiteral("cancelled"));
        const int count = int(std::min<qint64>(kBlockFrames, maxFrames - frames));
        // Left and right samples are interleaved in one buffer: both start at block, one value
        // apart, each with a step of two.
        if (fluid->fluid_synth_write_s16(synth.get(), count, block.data(), 0, 2, block.data(), 1, 2) != FLUID_OK)
            return Fail(error, QStringLiteral("the synthesiser failed"));
        wav.append(reinterpret_cast<const char*>(block.data()), qsizetype(count) * 4);
        frames += count;
        if (fluid->fluid_player_get_status(player.get()) != FLUID_PLAYER_PLAYING)
            afterEnd += count;
    }
    // The sizes are written now that the frame count is known; the header was built with zero data
    // bytes.
    PutLe(wav, 4, uint32_t(36 + frames * 4), 4);
    PutLe(wav, 40, uint32_t(frames * 4), 4);
    if (error)
        error->clear();
    return wav;
}
