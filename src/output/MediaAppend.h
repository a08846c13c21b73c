#pragma once
// Appending media bytes to an open output file (the media data archive or a program
// file). Positions and sizes in every output layout are signed 32-bit.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QFile;

// A path as messages show it.
QString ShownPath(const QString& path);

// Writes encoded bytes (see model/OutputFormat.h); throws TBuildError naming the output on
// failure.
void WriteEncoded(QFile& output, const QByteArray& bytes);

// Largest position or size a layout can hold.
inline constexpr qint64 MaxLayoutPosition = 2147483647;

// True when an output that is position bytes long can take size more bytes without any
// position or size passing MaxLayoutPosition.
bool FitsLayout(qint64 position, qint64 size);

// Throws TBuildError naming what when position + size would pass MaxLayoutPosition.
void RequireLayoutRoom(qint64 position, qint64 size, const QString& what, const QString& output);

// Appends the whole file at path at the output's current position, through a fixed-size
// buffer. Returns the bytes appended, or -1 when the file cannot be read; then the output
// is cut back to where it was, so -1 always means nothing was appended. Throws TBuildError
// when the output cannot be written or would pass MaxLayoutPosition.
qint32 AppendFile(QFile& output, const QString& path);

// Appends the picture at path as JPEG data: a file whose extension is ".JPG" (compared
// upper-cased) is copied byte for byte once it has been read as a JPEG; any other picture
// is decoded and encoded at quality 90, baseline, from 24-bit pixels. Returns the bytes
// appended, or -1 (nothing appended) when the picture cannot be read or encoded. Throws
// as AppendFile does.
qint32 AppendImageAsJpeg(QFile& output, const QString& path);

// Size of the fixed copy buffer.
inline constexpr qint64 AppendBufferBytes = 1 << 20;
