/*
 * Turns the composite that imaging::ReadPsdComposite decodes into a QImage. The image is 32-bit,
 * with an alpha channel only when the document has one, and the pixels are copied into it row by
 * row.
 */
#include "platform/TPsdReader.h"

#include "imaging/PsdComposite.h"

#include <cstring>

QImage ReadPsd(const TByteView& file, QString& reason)
{
    imaging::TPsdComposite composite;
    std::string why;
    if (!file.Data || file.Size <= 0 ||
        !imaging::ReadPsdComposite(file.Data, static_cast<std::size_t>(file.Size), composite, why)) {
        reason = QString::fromStdString(why.empty() ? std::string("damaged Photoshop picture (header)") : why);
        return QImage();
    }
    QImage image(composite.Width, composite.Height, composite.Alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        reason = QStringLiteral("not enough memory for the picture");
        return QImage();
    }
    // Each row of Width four-byte pixels is copied separately because QImage rows are reached
    // through scanLine.
    for (int y = 0; y < composite.Height; ++y)
        std::memcpy(image.scanLine(y), composite.Pixels.data() + static_cast<std::size_t>(y) * composite.Width,
                    static_cast<std::size_t>(composite.Width) * 4);
    return image;
}
