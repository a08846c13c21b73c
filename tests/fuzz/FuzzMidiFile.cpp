// Reads the bytes as a MIDI file (plain or inside a RIFF file) for its play time.
#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "media/TMidiFile.h"

void FuzzSetUp() {}

int FuzzOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    LooksLikeMidi(bytes.left(64));
    QString error;
    const std::optional<TMidiInfo> info = ReadMidi(bytes, &error);
    if (!info) {
        if (error.isEmpty() || error.contains(QLatin1Char('\n')))
            FuzzFail("a reason that is not one line", error);
        return 0;
    }
    if (!error.isEmpty())
        FuzzFail("a play time and a reason", error);
    if (info->Format < 0 || info->Format > 2 || info->TrackCount < 1 || info->Duration_us < 0)
        FuzzFail("impossible MIDI file fields");
    return 0;
}
