/*
 * Checks ReadMidi, LooksLikeMidi and MidiFileBytes against standard MIDI files built in memory, so
 * each case states its exact tempo, division and event timing. Small builders encode numbers as
 * variable-length quantities or big-endian fields, wrap events in MTrk chunks and put an MThd
 * header in front. Play times are compared in microseconds, worked out from ticks, the division
 * and the tempo map. Damaged inputs must return no result and fill the error string, and the
 * fixture song is also read wrapped in a RIFF RMID container.
 */
#include "media/TMidiFile.h"

#include "MediaTestSupport.h"

#include <vector>

using namespace media_test;

namespace {

// Builds standard MIDI files event by event.
QByteArray VarLen(quint32 value)
{
    // The low seven bits go last and each earlier group gets the 0x80 continuation bit: 384
    // becomes 0x83 0x00, and 0 a single zero byte.
    QByteArray out(1, char(value & 0x7F));
    for (value >>= 7; value; value >>= 7)
        out.prepend(char(0x80 | (value & 0x7F)));
    return out;
}

QByteArray Be(quint32 value, int bytes)
{
    QByteArray out;
    // Most significant byte first, so Be(6, 4) gives 00 00 00 06; bits above the chosen width are
    // dropped.
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
    return out;
}

struct TEvent {
    quint32 Delta;
    QByteArray Bytes;
};

QByteArray Track(const std::vector<TEvent>& events)
{
    QByteArray data;
    for (const TEvent& e : events)
        data += VarLen(e.Delta) + e.Bytes;
    // The chunk length counts only the event bytes after it, not the eight-byte tag and length.
    return "MTrk" + Be(quint32(data.size()), 4) + data;
}

QByteArray Smf(int format, quint16 division, const std::vector<QByteArray>& tracks)
{
    // The header body is six bytes: format, a track count taken from the vector, and division; the
    // tracks follow with nothing between them.
    QByteArray out = "MThd" + Be(6, 4) + Be(quint32(format), 2) + Be(quint32(tracks.size()), 2) + Be(division, 2);
    for (const QByteArray& t : tracks)
        out += t;
    return out;
}

QByteArray Tempo(quint32 us)
{
    // Set Tempo meta event with three bytes of microseconds per beat, so 500000 is 120 beats a
    // minute.
    return QByteArray("\xFF\x51\x03", 3) + Be(us, 3);
}
// End of Track meta event with a zero length.
const QByteArray End("\xFF\x2F\x00", 3);
QByteArray Channel(int status, int key, int velocity)
{
    QByteArray out;
    out.append(char(status)).append(char(key)).append(char(velocity));
    return out;
}
// Note-on with velocity 100 on channel 0; Off below is the matching note-off with velocity 0.
QByteArray On(int key)
{
    return Channel(0x90, key, 100);
}
QByteArray Off(int key)
{
    return Channel(0x80, key, 0);
}

struct TDurationCase {
    const char* Name;
    QByteArray File;
    qint64 Duration_us;
};

TEST(MidiFile, PlayTimeFollowsTheTempoMap)
{
    // In the running-status case, 960 + 480 ticks at 480 a beat is three beats, 1.5 s at the
    // default tempo. In the conductor case track two spans 288 ticks: 96 at 0.5 s a beat, then 192
    // at 1 s a beat. In format 2 the second sequence does not inherit the first's 1 s beat, so the
    // total is 1 s plus 0.5 s.
    const TDurationCase cases[] = {
        // 96 ticks a beat at the default 120 beats a minute: 4 beats = 2 s.
        {"DefaultTempo", Smf(0, 96, {Track({{0, On(60)}, {384, Off(60)}, {0, End}})}), 2'000'000},
        // One beat at 120 (0.5 s), then two at 60 (2 s), tempo in the first track.
        {"TempoChangeInConductorTrack",
         Smf(1, 96,
             {Track({{0, Tempo(500000)}, {96, Tempo(1000000)}, {0, End}}),
              Track({{0, On(60)}, {96, Off(60)}, {0, On(62)}, {192, Off(62)}, {0, End}})}),
         2'500'000},
        // Running status: the second note-off has no status byte.
        {"RunningStatus",
         Smf(0, 480,
             {Track({{0, On(60)},
                     {0, QByteArray("\x40\x64", 2)},
                     {960, Off(60)},
                     {480, QByteArray("\x40\x00", 2)},
                     {0, End}})}),
         1'500'000},
        // 25 frames a second, 40 ticks a frame: 1,000 ticks a second.
        {"SmpteDivision", Smf(0, quint16(0xE728), {Track({{0, On(60)}, {2500, Off(60)}, {0, End}})}), 2'500'000},
        // Independent sequences play one after the other, each with its tempo.
        {"Format2SumsSequences",
         Smf(2, 96, {Track({{0, Tempo(1000000)}, {96, End}}), Track({{0, On(60)}, {96, Off(60)}, {0, End}})}),
         1'500'000},
        // Long events: a system exclusive message and a text meta event.
        {"SysExAndText",
         Smf(0, 96,
             {Track({{0, QByteArray("\xF0\x05\x7E\x7F\x09\x01\xF7", 7)},
                     {0, QByteArray("\xFF\x01\x04name", 7)},
                     {192, End}})}),
         1'000'000},
    };
    for (const TDurationCase& c : cases) {
        QString error;
        // ReadMidi gives an empty result on failure and puts the cause in the error text it is
        // handed.
        const auto info = ReadMidi(c.File, &error);
        ASSERT_TRUE(info) << c.Name << ": " << error.toStdString();
        EXPECT_EQ(info->Duration_us, c.Duration_us) << c.Name;
    }
}

TEST(MidiFile, FixtureSongLastsTwoAndAHalfSeconds)
{
    const auto info = ReadMidi(ReadAll(Fixture(QStringLiteral("media/song.mid"))));
    ASSERT_TRUE(info);
    // The fixture is format 1 with two tracks and a 2.5 s play time.
    EXPECT_EQ(info->Format, 1);
    EXPECT_EQ(info->TrackCount, 2);
    EXPECT_EQ(info->Duration_us, 2'500'000);
}

TEST(MidiFile, RiffWrappedSongIsRead)
{
    const QByteArray smf = ReadAll(Fixture(QStringLiteral("media/song.mid")));
    // An RMID file is a RIFF form whose data chunk holds the standard MIDI bytes. Only the low two
    // bytes of the little-endian chunk size are written here, so this works for fixtures under 64
    // KiB.
    QByteArray data = "data";
    data += char(smf.size() & 0xFF);
    data += char((smf.size() >> 8) & 0xFF);
    data += QByteArray(2, '\0');
    data += smf;
    // RIFF chunks are padded to an even length, and the pad byte is not counted in the chunk size.
    if (smf.size() & 1)
        data += '\0';
    QByteArray riff = "RIFF" + QByteArray(4, '\0') + "RMID" + data;
    // The RIFF size counts everything after its own eight-byte tag and size field.
    PutLe32(riff, 4, quint32(riff.size() - 8));
    EXPECT_TRUE(LooksLikeMidi(riff));
    // MidiFileBytes strips the wrapper and gives back exactly the standard MIDI bytes.
    EXPECT_EQ(MidiFileBytes(riff), smf);
    const auto info = ReadMidi(riff);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Duration_us, 2'500'000);
}

TEST(MidiFile, TrackCutShortIsReadToTheEnd)
{
    const QByteArray whole = Smf(0, 96, {Track({{0, On(60)}, {96, Off(60)}, {96, On(62)}, {96, Off(62)}, {0, End}})});
    // Cut in the middle of the last note-off: the events before it still count.
    const auto info = ReadMidi(whole.left(whole.size() - 5));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Duration_us, 1'500'000);
}

TEST(MidiFile, DamagedFilesAreRefused)
{
    struct TCase {
        const char* Name;
        QByteArray File;
    };
    // Each case breaks one rule; VarLenTooLong spends five bytes on one delta, one more than a
    // variable-length quantity may use.
    const TCase cases[] = {
        {"Empty", QByteArray()},
        {"NotMidi", QByteArray("RIFF\0\0\0\0WAVEfmt ", 16)},
        {"ShortHeader", QByteArray("MThd\0\0\0\x06\0\0", 10)},
        {"ZeroDivision", Smf(0, 0, {Track({{0, End}})})},
        {"UnknownFormat", Smf(3, 96, {Track({{0, End}})})},
        {"NoTracks", Smf(0, 96, {})},
        {"DataWithoutStatus", Smf(0, 96, {Track({{0, QByteArray("\x3C\x64", 2)}, {0, End}})})},
        {"MetaLongerThanTrack", Smf(0, 96, {Track({{0, QByteArray("\xFF\x01\x7F", 3)}})})},
        {"UnknownStatus", Smf(0, 96, {Track({{0, QByteArray("\xF4", 1)}, {0, End}})})},
        {"VarLenTooLong", Smf(0, 96, {"MTrk" + Be(6, 4) + QByteArray("\x81\x81\x81\x81\x01\x90", 6)})},
    };
    for (const TCase& c : cases) {
        QString error;
        EXPECT_FALSE(ReadMidi(c.File, &error)) << c.Name;
        EXPECT_FALSE(error.isEmpty()) << c.Name;
    }
}

}  // namespace
