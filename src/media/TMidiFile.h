#pragma once
// Reader of Standard MIDI Files (formats 0, 1 and 2; also inside a RIFF "RMID" file): the
// play time from the events and the tempo map, without playing anything.

#include <QByteArray>
#include <QString>

#include <optional>

struct TMidiInfo {
    int Format = 0;          // 0 one track, 1 simultaneous tracks, 2 independent sequences
    int TrackCount = 0;      // track chunks read
    qint64 Duration_us = 0;  // from the start to the last event (end-of-track events count)
};

// True when the bytes begin like a MIDI file (a "MThd" header, or a RIFF RMID file).
bool LooksLikeMidi(const QByteArray& head);

// The standard MIDI file inside bytes: the bytes themselves, or the data chunk of a RIFF
// RMID file. Empty when the bytes are neither.
QByteArray MidiFileBytes(const QByteArray& bytes);

// Reads every track. A track chunk that runs past the end of the file is read up to the
// end. Nothing, with error set to one line, when the header is missing or damaged, no
// track can be read, or an event is malformed.
std::optional<TMidiInfo> ReadMidi(const QByteArray& bytes, QString* error = nullptr);
