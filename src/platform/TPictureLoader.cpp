#include "platform/TPictureLoader.h"

#include <QImageReader>

QImage LoadPicture(const QString& path, QString* error)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = QStringLiteral("%1: %2").arg(path, reader.errorString());
    return image;
}
