#pragma once
// What the playback engine can play on this machine, decided once at start-up: the
// engine itself must start, and each kind needs its decoders (or, for MIDI, a sound font).

struct TPlaybackSupport {
    bool Engine = false;     // the engine starts
    bool Movies = false;     // MPEG, Windows Media, AVI, QuickTime movies and sound files
    bool RealMedia = false;  // RealMedia clips
    bool Midi = false;       // MIDI music, through the synthesiser
};

// Starts and stops an engine instance once to find out; the result is kept for the
// process. Sets LC_NUMERIC to "C", as the engine requires.
TPlaybackSupport ProbePlaybackSupport();

// Sets the process-wide MediaPlayerAvailable and RealPlayerAvailable from support.
void SetPlaybackFlags(const TPlaybackSupport& support);
