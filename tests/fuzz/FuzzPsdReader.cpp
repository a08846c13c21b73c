// Reads the bytes as the composite image of a Photoshop document.
#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "platform/TPsdReader.h"

#include <QImage>

void FuzzSetUp() {}

int FuzzOneInput(const uint8_t* data, size_t size)
{
    QString reason;
    const QImage image = ReadPsd(TByteView(data, qint64(size)), reason);
    CheckPictureOutcome(image, reason);
    return 0;
}
