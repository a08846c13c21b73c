// Plays the bytes as a Windows metafile, with fonts available so text records are drawn.
#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "platform/TWmfPlayer.h"

#include <QImage>

void FuzzSetUp()
{
    StartGuiApplication();
}

int FuzzOneInput(const uint8_t* data, size_t size)
{
    const TByteView file(data, qint64(size));
    LooksLikeWmf(file);
    QString reason;
    const QImage image = ReadWmf(file, reason);
    CheckPictureOutcome(image, reason);
    return 0;
}
