/*
 * Builds the two texts a media or music row shows for one record, and the size figures of a list
 * summary. MediaRowTexts picks the information line by the record's Kind and builds the size line
 * from Size; web items get fixed texts instead. TotalSize feeds FormatMegabytes for the summary.
 */
#include "editor/TMediaRowText.h"

#include <QLocale>

#include <cmath>

namespace {

// A locale copy with every number option cleared, so the group separator is never omitted: 1235
// prints as "1,235" in an English locale.
QLocale Grouping(const QLocale& locale)
{
    QLocale grouped = locale;
    grouped.setNumberOptions(QLocale::DefaultNumberOptions);
    return grouped;
}

// Widening to 64 bits before std::abs keeps the most negative qint32 from overflowing; -5 gives
// "-05", 125 gives "125".
QString TwoDigits(qint32 value)
{
    // "%.2d": at least two digits, zero-filled; the sign stays in front.
    const QString digits = QString::number(std::abs(static_cast<qint64>(value))).rightJustified(2, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

}  // namespace

void MediaRowTexts(const TItemRecord& record, const QLocale& locale, QString& FileInfo, QString& FileSize)
{
    // Web items carry no file: three kinds get a fixed text, any other kind leaves FileInfo as
    // passed in, and the size is always 0 KB.
    if (record.Offset == OffsetWebAddress) {
        switch (record.Kind) {
        case KindFlash:
            FileInfo = QStringLiteral("Sockwave Flash");
            break;
        case KindMovie:
            FileInfo = QStringLiteral("Windows Media Player Channel");
            break;
        case KindReal:
            FileInfo = QStringLiteral("Realplayer Channel");
            break;
        default:
            break;
        }
        FileSize = QStringLiteral("Size: 0 KB");
        return;
    }

    // Length is in seconds: 125 gives minutes 2 and seconds 5, shown "02:05".
    const qint32 minutes = record.Length / 60;
    const qint32 seconds = record.Length % 60;
    switch (record.Kind) {
    case KindImage:
        FileInfo = QStringLiteral("Width: %1 Height: %2").arg(record.Width).arg(record.Height);
        break;
    case KindFlash:
        FileInfo =
            QStringLiteral("Frame: %1 Width: %2 Height: %3").arg(record.Length).arg(record.Width).arg(record.Height);
        break;
    case KindMovie:
    case KindReal:
        FileInfo = QStringLiteral("Length: %1:%2 Width: %3 Height: %4")
                       .arg(TwoDigits(minutes), TwoDigits(seconds))
                       .arg(record.Width)
                       .arg(record.Height);
        break;
    case KindAudio:
        FileInfo = QStringLiteral("Length: %1:%2").arg(TwoDigits(minutes), TwoDigits(seconds));
        break;
    default:
        break;
    }

    // Decimal kilobytes, rounded half away from zero: 1,234,567 bytes shows "1,235 KB". Anything
    // under 1000 bytes, 0 included, shows 1 KB.
    if (record.Size >= 1000) {
        const qint64 kilobytes = std::llround(static_cast<double>(record.Size) / 1000.0);
        FileSize = QStringLiteral("Size: %1 KB").arg(Grouping(locale).toString(kilobytes));
    } else {
        FileSize = QStringLiteral("Size: 1 KB");
    }
}

QString FormatMegabytes(qint64 bytes, const QLocale& locale)
{
    // 1,234,567 bytes gives "1.23 MB" in an English locale.
    return Grouping(locale).toString(static_cast<double>(bytes) / 1000000.0, 'f', 2) + QStringLiteral(" MB");
}

qint64 TotalSize(const TItemList& list)
{
    qint64 total = 0;
    for (const TItemRecord& item : list.Items())
        total += item.Size;
    return total;
}
