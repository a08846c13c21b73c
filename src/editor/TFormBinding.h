#pragma once
// Conversions the form binding uses between controls and project fields.

#include <QString>
#include <QtGlobal>

// A memo's text as stored: every line ended by CR LF ("a\nb" -> "a\r\nb\r\n").
QString MemoToLines(const QString& text);
// A stored text back into a memo (line breaks of either kind; the last one dropped).
QString LinesToMemo(const QString& stored);
// An item index as stored in 8 bits: -1 (nothing chosen) becomes 255.
quint8 ItemToByte(int itemIndex);
