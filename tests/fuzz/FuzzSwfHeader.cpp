// Reads the bytes as the header of a Flash file, decompressing the body as far as the
// header declares.
#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "platform/TSwfHeader.h"

#include <QBuffer>

void FuzzSetUp() {}

int FuzzOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QString error;
    const std::optional<TSwfInfo> info = ReadSwfHeader(buffer, QStringLiteral("fuzz.swf"), &error);
    if (!info) {
        if (!error.startsWith(QLatin1String("fuzz.swf: ")) || error.contains(QLatin1Char('\n')))
            FuzzFail("a reason that is not one line about the file", error);
        return 0;
    }
    if (!error.isEmpty())
        FuzzFail("a header and a reason", error);
    if (info->Width < 0 || info->Height < 0 || info->FrameRate < 0 || info->FrameCount < 0 || info->Version < 0)
        FuzzFail("a negative header field");
    return 0;
}
