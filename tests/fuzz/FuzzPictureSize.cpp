// Reads the bytes as a picture file twice: for its size the way the media list measures it
// (from the headers of JPEG and bitmap files) and whole with the picture loader. The size
// is a promise of what the loader shows: when both read, they must agree.
#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "media/PictureSize.h"
#include "platform/TPictureBytes.h"
#include "platform/TPictureLoader.h"

#include <QFile>

void FuzzSetUp()
{
    StartGuiApplication();
}

int FuzzOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzFolder() + QStringLiteral("/picture");
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            FuzzFail("cannot write the picture");
    }
    QString sizeError, loadError;
    const std::optional<QSize> measured = ReadPictureSize(path, &sizeError);
    const QImage image = LoadPicture(path, &loadError);
    CheckPictureOutcome(image, loadError);
    if (!measured) {
        if (sizeError.isEmpty() || sizeError.contains(QLatin1Char('\n')))
            FuzzFail("a reason that is not one line", sizeError);
        return 0;
    }
    if (!PictureSizeAllowed(measured->width(), measured->height()))
        FuzzFail("a measured size that is not allowed");
    if (!image.isNull() && image.size() != *measured)
        FuzzFail("the measured size is not the loaded one",
                 QStringLiteral("%1 x %2 measured, %3 x %4 loaded")
                     .arg(measured->width())
                     .arg(measured->height())
                     .arg(image.width())
                     .arg(image.height()));
    return 0;
}
