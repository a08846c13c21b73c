// Plays the bytes as an enhanced metafile, with fonts available so text records are drawn.
#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "platform/TEmfPlayer.h"

#include <QImage>

void FuzzSetUp()
{
    StartGuiApplication();
}

int FuzzOneInput(const uint8_t* data, size_t size)
{
    const TByteView file(data, qint64(size));
    LooksLikeEmf(file);
    QString reason;
    const QImage image = ReadEmf(file, reason);
    CheckPictureOutcome(image, reason);
    return 0;
}
