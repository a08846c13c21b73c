#pragma once
// Text of stored strings: UTF-8 when written; on reading, bytes that are not valid UTF-8
// (files written by Windows builds) are taken as Windows-1252.

#include <QByteArray>
#include <QString>

QByteArray EncodeStoredText(const QString& text);
QString DecodeStoredText(const QByteArray& bytes);
