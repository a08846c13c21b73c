#pragma once
// Texts the media and music rows show for a record, and the summary size format.

#include "model/TItemList.h"

#include <QString>

class QLocale;

// The information line ("Width: 800 Height: 600", "Length: 02:05 ...") and the size line
// ("Size: 1,235 KB") of one record. Numbers are grouped with the locale's separator.
void MediaRowTexts(const TItemRecord& record, const QLocale& locale, QString& FileInfo, QString& FileSize);

// "###,##0.00 MB" of a byte count in decimal megabytes.
QString FormatMegabytes(qint64 bytes, const QLocale& locale);

// Sum of the Size fields of a list.
qint64 TotalSize(const TItemList& list);
