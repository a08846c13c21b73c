/*
 * Works out a MIDI file's play time without playing it. MidiFileBytes unwraps a RIFF RMID
 * container, and ReadMidi checks the header and the time division. ReadTrack walks each track
 * chunk to find its last tick and its tempo changes, and TicksToMicroseconds turns ticks into time
 * by going through the tempo map stretch by stretch. SMPTE divisions ignore tempo changes and use
 * a fixed number of ticks a second. Format 2 tracks are timed one after another; formats 0 and 1
 * share one merged tempo map and end at their latest track.
 */
#include "media/TMidiFile.h"

#include "platform/TPictureBytes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t kDefaultTempo_us = 500000;  // 120 quarter notes a minute

struct TTempoChange {
    int64_t Tick = 0;
    uint32_t Tempo_us = kDefaultTempo_us;  // microseconds per quarter note
};

struct TTrack {
    int64_t EndTick = 0;
    std::vector<TTempoChange> Tempos;
};

// Reads a variable-length quantity (at most four bytes) at pos; false when malformed.
bool ReadVarLen(const TByteView& data, qint64& pos, uint32_t& value)
{
    // Each byte gives seven bits, most significant first, and a set top bit means another byte
    // follows. For example, bytes 0x81 0x00 give 1, then 1 << 7 = 128. A fourth byte that still
    // has its top bit set fails.
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (!data.Has(pos, 1))
            return false;
        const uint8_t byte = data.U8(pos++);
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

// Walks the events of one track chunk.
bool ReadTrack(const TByteView& data, TTrack& track, QString& error)
{
    qint64 pos = 0;
    int64_t tick = 0;
    uint8_t running = 0;
    // pos counts from the start of the track chunk. tick adds up the delta times and becomes
    // EndTick, including the delta of a trailing end-of-track event.
    while (pos < data.Size) {
        uint32_t delta = 0;
        if (!ReadVarLen(data, pos, delta)) {
            error = QStringLiteral("damaged event time");
            return false;
        }
        tick += delta;
        if (!data.Has(pos, 1))
            break;  // a time without its event at the very end: the track ends there
        uint8_t status = data.U8(pos);
        if (status & 0x80) {
            ++pos;
        } else if (running) {
            status = running;
        } else {
            error = QStringLiteral("event data without a status byte");
            return false;
        }
        // Channel messages: 0xC0 to 0xDF (program change and channel pressure) take one data byte,
        // and the others take two. A message cut off by the end of the chunk ends the track
        // instead of failing it.
        if (status < 0xF0) {
            running = status;
            const qint64 bytes = (status & 0xE0) == 0xC0 ? 1 : 2;
            if (!data.Has(pos, bytes)) {
                pos = data.Size;
                break;
            }
            pos += bytes;
        } else if (status == 0xFF) {
            // Meta events and system exclusive events clear running status, so a data byte
            // straight after one of them is an error.
            running = 0;
            if (!data.Has(pos, 1)) {
                error = QStringLiteral("meta event without its type");
                return false;
            }
            const uint8_t type = data.U8(pos++);
            uint32_t length = 0;
            if (!ReadVarLen(data, pos, length) || !data.Has(pos, length)) {
                error = QStringLiteral("meta event longer than its track");
                return false;
            }
            // A tempo meta event holds three big-endian bytes of microseconds per quarter note. A
            // zero tempo is skipped, so the previous tempo stays in force.
            if (type == 0x51 && length == 3) {
                const uint32_t tempo =
                    (uint32_t(data.U8(pos)) << 16) | (uint32_t(data.U8(pos + 1)) << 8) | uint32_t(data.U8(pos + 2));
                if (tempo > 0)
                    track.Tempos.push_back({tick, tempo});
            }
            pos += length;
            if (type == 0x2F)
                break;  // end of track
        } else if (status == 0xF0 || status == 0xF7) {
            running = 0;
            uint32_t length = 0;
            if (!ReadVarLen(data, pos, length) || !data.Has(pos, length)) {
                error = QStringLiteral("system exclusive event longer than its track");
                return false;
            }
            pos += length;
        } else {
            // Other system status bytes are refused, and the whole read fails with the byte shown
            // in hex.
            error = QStringLiteral("unexpected status byte 0x%1").arg(status, 2, 16, QLatin1Char('0'));
            return false;
        }
    }
    track.EndTick = tick;
    return true;
}

// Microseconds from tick 0 to endTick under a tempo map sorted by tick.
double TicksToMicroseconds(int64_t endTick, const std::vector<TTempoChange>& tempos, int ticksPerQuarter)
{
    // Adds up each stretch between tempo changes at the tempo in force over it. For example, with
    // 480 ticks per quarter and one change to 250000 µs at tick 480, endTick 960 gives
    // 480·500000/480 + 480·250000/480 = 750000 µs. Changes at or after endTick are ignored.
    double total = 0;
    int64_t at = 0;
    uint32_t tempo = kDefaultTempo_us;
    for (const TTempoChange& change : tempos) {
        if (change.Tick >= endTick)
            break;
        total += double(change.Tick - at) * tempo / ticksPerQuarter;
        at = change.Tick;
        tempo = change.Tempo_us;
    }
    return total + double(endTick - at) * tempo / ticksPerQuarter;
}

std::optional<TMidiInfo> Fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return std::nullopt;
}

}  // namespace

bool LooksLikeMidi(const QByteArray& head)
{
    // mid(8, 4) is the RIFF form type, which comes after the four-byte tag and the four-byte size.
    return head.startsWith("MThd") || (head.startsWith("RIFF") && head.mid(8, 4) == "RMID");
}

QByteArray MidiFileBytes(const QByteArray& bytes)
{
    if (bytes.startsWith("MThd"))
        return bytes;
    if (!bytes.startsWith("RIFF") || bytes.mid(8, 4) != "RMID")
        return QByteArray();
    const TByteView view(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    qint64 pos = 12;
    // Walks the RIFF chunks from offset 12. Each chunk has a four-byte tag and a length, and an
    // odd length is followed by one pad byte. A data chunk that claims more bytes than remain is
    // cut to what is there.
    while (view.Has(pos, 8)) {
        const uint32_t length = view.U32(pos + 4);
        if (view.StartsWith("data", pos)) {
            const qint64 available = std::min<qint64>(length, view.Size - pos - 8);
            return bytes.mid(qsizetype(pos + 8), qsizetype(available));
        }
        pos += 8 + qint64(length) + (length & 1);
    }
    return QByteArray();
}

std::optional<TMidiInfo> ReadMidi(const QByteArray& bytes, QString* error)
{
    const QByteArray smf = MidiFileBytes(bytes);
    const TByteView view(reinterpret_cast<const uchar*>(smf.constData()), smf.size());
    // The header chunk's length must be at least 6, and 14 header bytes must be present: format,
    // track count and division at offsets 8, 10 and 12.
    if (!view.StartsWith("MThd") || !view.Has(0, 14) || view.BeU32(4) < 6)
        return Fail(error, QStringLiteral("not a MIDI file"));
    TMidiInfo info;
    info.Format = view.BeU16(8);
    const int declaredTracks = view.BeU16(10);
    const uint16_t division = view.BeU16(12);
    if (info.Format > 2)
        return Fail(error, QStringLiteral("unknown MIDI file format %1").arg(info.Format));
    double ticksPerSecond = 0;  // SMPTE time: a fixed number of ticks a second
    int ticksPerQuarter = 0;
    // With the top bit set the division is SMPTE: the high byte is a negated frame rate and the
    // low byte is ticks per frame. For example, -25 frames with 40 ticks per frame gives 1000
    // ticks a second. A rate of 29 is taken as 29.97.
    if (division & 0x8000) {
        const int framesPerSecond = -int(int8_t(division >> 8));
        const int ticksPerFrame = division & 0xFF;
        if (framesPerSecond <= 0 || ticksPerFrame == 0)
            return Fail(error, QStringLiteral("damaged MIDI time division"));
        ticksPerSecond = (framesPerSecond == 29 ? 29.97 : framesPerSecond) * ticksPerFrame;
    } else {
        ticksPerQuarter = division;
        if (ticksPerQuarter == 0)
            return Fail(error, QStringLiteral("damaged MIDI time division"));
    }

    std::vector<TTrack> tracks;
    // Tracks start after the header chunk, using its stated length, so a longer header is skipped.
    // Chunks other than MTrk are skipped. At most the declared number of tracks (at least one) is
    // read, and a chunk that runs past the data is cut off at its end.
    qint64 pos = 8 + qint64(view.BeU32(4));
    while (view.Has(pos, 8) && int(tracks.size()) < std::max(declaredTracks, 1)) {
        const qint64 length = std::min<qint64>(view.BeU32(pos + 4), view.Size - pos - 8);
        if (view.StartsWith("MTrk", pos)) {
            TTrack track;
            QString reason;
            if (!ReadTrack(view.Sub(pos + 8, length), track, reason))
                return Fail(error, QStringLiteral("damaged MIDI track %1: %2").arg(tracks.size() + 1).arg(reason));
            tracks.push_back(std::move(track));
        }
        pos += 8 + length;
    }
    if (tracks.empty())
        return Fail(error, QStringLiteral("MIDI file without tracks"));
    info.TrackCount = int(tracks.size());

    double duration_us = 0;
    // SMPTE timing ignores the tempo map. The end ticks are summed for format 2, and the largest
    // is taken otherwise.
    if (ticksPerSecond > 0) {
        int64_t endTick = 0;
        for (const TTrack& track : tracks)
            endTick = info.Format == 2 ? endTick + track.EndTick : std::max(endTick, track.EndTick);
        duration_us = double(endTick) * 1e6 / ticksPerSecond;
    } else if (info.Format == 2) {
        // Independent sequences play one after the other, each with its own tempo map.
        for (const TTrack& track : tracks)
            duration_us += TicksToMicroseconds(track.EndTick, track.Tempos, ticksPerQuarter);
    } else {
        // One tempo map for all tracks; at equal ticks the later track's change wins.
        std::vector<TTempoChange> tempos;
        int64_t endTick = 0;
        for (const TTrack& track : tracks) {
            tempos.insert(tempos.end(), track.Tempos.begin(), track.Tempos.end());
            endTick = std::max(endTick, track.EndTick);
        }
        // stable_sort keeps track order among changes at the same tick. TicksToMicroseconds
        // applies them in that order, so the last one applied sets the tempo.
        std::stable_sort(tempos.begin(), tempos.end(),
                         [](const TTempoChange& a, const TTempoChange& b) { return a.Tick < b.Tick; });
        duration_us = TicksToMicroseconds(endTick, tempos, ticksPerQuarter);
    }
    // The duration is capped below the qint64 limit so that a huge tick count cannot overflow the
    // conversion.
    info.Duration_us = qint64(std::min(duration_us, 9.0e18));
    if (error)
        error->clear();
    return info;
}
