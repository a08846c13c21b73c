/*
 * Writes and reads the byte layout of an output file: integers of IntSize bytes through StoreInt
 * and LoadInt, booleans as the integers 1 or 0, and text as its stored bytes preceded by their
 * count. The install header is a fixed sequence of these fields, so ReadInstallHeader must read
 * them in exactly the order EncodeInstallHeader writes them. TOutputReader keeps its first error,
 * and after a failure each read returns 0 or an empty string without touching the device, so a
 * caller can read a whole header and check Failed once.
 */
#include "model/OutputFormat.h"

#include "model/ProjectText.h"

#include <QIODevice>

QByteArray EncodeInt(qint32 value)
{
    QByteArray bytes(IntSize, Qt::Uninitialized);
    StoreInt(bytes.data(), value);
    return bytes;
}

QByteArray EncodeBool(bool value)
{
    return EncodeInt(value ? 1 : 0);
}

QByteArray EncodeStr(const QString& text)
{
    const QByteArray bytes = EncodeStoredText(text);
    // The count is of stored bytes, not characters: text whose stored form takes 5 bytes becomes
    // the integer 5 followed by those 5 bytes.
    return EncodeInt(static_cast<qint32>(bytes.size())) + bytes;
}

QByteArray EncodeTrailer(qint32 start)
{
    // The start comes first and the magic second; DecodeTrailer relies on this order.
    return EncodeInt(start) + EncodeInt(static_cast<qint32>(TrailerMagic));
}

std::optional<qint32> DecodeTrailer(const QByteArray& lastBytes)
{
    // The start is returned only when the buffer has exactly TrailerSize bytes and its second
    // integer, compared as unsigned, equals TrailerMagic.
    if (lastBytes.size() != TrailerSize ||
        static_cast<quint32>(LoadInt(lastBytes.constData() + IntSize)) != TrailerMagic)
        return std::nullopt;
    return LoadInt(lastBytes.constData());
}

QByteArray EncodeInstallHeader(const TInstallData& h)
{
    QByteArray out;
    out += EncodeStr(h.Title);
    out += EncodeStr(h.Copyright);
    out += EncodeStr(h.WebSite);
    out += EncodeStr(h.LicenseFile);
    out += EncodeStr(h.BeforeFile);
    out += EncodeStr(h.AfterFile);
    out += EncodeInt(h.BeginColor);
    out += EncodeInt(h.EndColor);
    out += EncodeInt(h.GradientDirection);
    out += EncodeBool(h.UseBackground);
    out += EncodeBool(h.StartMenuGroup);
    out += EncodeBool(h.InternetShortcut);
    out += EncodeBool(h.UninstallIcon);
    out += EncodeBool(h.ConfigureShortcut);
    out += EncodeBool(h.RunShortcut);
    out += EncodeBool(h.DesktopIcon);
    out += EncodeStr(h.DesktopTitle);
    out += EncodeStr(h.IconFile);
    out += EncodeStr(h.BackgroundPicture);
    out += EncodeBool(h.UsePicture);
    out += EncodeBool(h.ReadmeShortcut);
    out += EncodeBool(h.ReadmeIsBefore);
    out += EncodeStr(h.ThemeName);
    return out;
}

void ReadInstallHeader(TOutputReader& in, TInstallData& h)
{
    h.Title = in.Str("the title");
    h.Copyright = in.Str("the copyright");
    h.WebSite = in.Str("the web site");
    h.LicenseFile = in.Str("the licence name");
    h.BeforeFile = in.Str("the before-installation name");
    h.AfterFile = in.Str("the after-installation name");
    h.BeginColor = in.Int("the begin colour");
    h.EndColor = in.Int("the end colour");
    h.GradientDirection = in.Int("the gradient direction");
    // All flag reads share one description, so a message about a cut-off flag does not say which
    // flag.
    h.UseBackground = in.Bool("the header");
    h.StartMenuGroup = in.Bool("the header");
    h.InternetShortcut = in.Bool("the header");
    h.UninstallIcon = in.Bool("the header");
    h.ConfigureShortcut = in.Bool("the header");
    h.RunShortcut = in.Bool("the header");
    h.DesktopIcon = in.Bool("the header");
    h.DesktopTitle = in.Str("the desktop title");
    h.IconFile = in.Str("the icon name");
    h.BackgroundPicture = in.Str("the background picture name");
    h.UsePicture = in.Bool("the header");
    h.ReadmeShortcut = in.Bool("the header");
    h.ReadmeIsBefore = in.Bool("the header");
    h.ThemeName = in.Str("the theme name");
}

void TOutputReader::Fail(const QString& error)
{
    // The first failure is the one reported; later ones are dropped.
    if (m_error.isEmpty())
        m_error = error;
}

qint64 TOutputReader::Pos() const
{
    return m_device.pos();
}

qint32 TOutputReader::Int(const char* what)
{
    if (Failed())
        return 0;
    char bytes[IntSize] = {};
    // Checking Left first turns a short remainder into a clear message instead of a partial read.
    if (Left() < IntSize || m_device.read(bytes, IntSize) != IntSize) {
        Fail(QStringLiteral("the file ends inside %1").arg(QLatin1String(what)));
        return 0;
    }
    return LoadInt(bytes);
}

QString TOutputReader::StrOfLength(qint32 length, const char* what)
{
    if (Failed())
        return QString();
    // A negative length or one larger than the remaining bytes fails before anything is read.
    if (length < 0 || length > Left()) {
        Fail(QStringLiteral("the length of %1 (%2) lies outside the file").arg(QLatin1String(what)).arg(length));
        return QString();
    }
    const QByteArray bytes = m_device.read(length);
    if (bytes.size() != length) {
        Fail(QStringLiteral("cannot read %1").arg(QLatin1String(what)));
        return QString();
    }
    return DecodeStoredText(bytes);
}

TBlockSpan TOutputReader::Block(const char* what)
{
    TBlockSpan span;
    const qint32 size = Int(what);
    if (Failed())
        return span;
    if (size < 0 || size > Left()) {
        Fail(QStringLiteral("the size of %1 (%2) lies outside the file").arg(QLatin1String(what)).arg(size));
        return span;
    }
    // The block's bytes are not read: if Pos is 120 after the size and size is 30, the span is
    // offset 120, size 30, and the next read starts at 150.
    span.Offset = Pos();
    span.Size = size;
    m_device.seek(span.Offset + size);
    return span;
}
