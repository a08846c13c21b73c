#pragma once
// MIDI music turned into sound: a software synthesiser (FluidSynth) with a General MIDI
// sound font renders a MIDI file into 16-bit stereo PCM, held in memory as a WAV file that
// the playback engine plays like any other sound.

#include <QByteArray>
#include <QString>

#include <atomic>

// The sound font used for MIDI: TimGM6mb where installed, else the system's default
// General MIDI font; empty when neither exists.
QString DefaultSoundFontPath();

// True when a usable sound font is installed (checked once per process).
bool MidiSynthAvailable();

struct TMidiRenderLimits {
    int SampleRate_hz = 22050;
    int MaxLength_s = 20 * 60;  // longer songs are cut here
    int Tail_ms = 1000;         // rendered after the last event, for notes to fade
};

// Renders the MIDI file held in midi (a standard MIDI file, or a RIFF RMID file) with the
// sound font at soundFont. Returns a complete WAV file, or nothing with error set when the
// file cannot be read, the sound font cannot be loaded, or cancel (may be null) was set.
QByteArray RenderMidiToWav(const QByteArray& midi, const QString& soundFont, const TMidiRenderLimits& limits,
                           const std::atomic<bool>* cancel, QString* error);
