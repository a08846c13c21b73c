/*
 * Checks the path, its kind and the byte range before handing out a source. After that, Read and
 * Seek work in positions relative to the range, and m_offset is added only when the file itself is
 * moved. For example, offset 100 and size 50 on a 1000-byte file give Size() 50, and Seek(10) puts
 * the file at byte 110.
 */
#include "media/TMediaSource.h"

#include <QFileInfo>

#include <algorithm>

std::unique_ptr<TFileRangeSource> TFileRangeSource::Open(const QString& path, qint64 offset, qint64 size,
                                                         QString* error)
{
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), reason);
        return nullptr;
    };
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return fail(QStringLiteral("file not found"));
    // Folders, pipes and devices are refused before opening: a pipe would block the open.
    if (!info.isFile())
        return fail(QStringLiteral("not a regular file"));
    std::unique_ptr<TFileRangeSource> source(new TFileRangeSource(path, offset, size));
    if (!source->m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail(QStringLiteral("cannot be read (%1)").arg(source->m_file.errorString()));
    const qint64 fileSize = source->m_file.size();
    // The range must lie within the file. Offset 1000 with size 1 on a 1000-byte file fails, while
    // offset 1000 with size -1 gives an empty source.
    if (offset < 0 || offset > fileSize || (size >= 0 && size > fileSize - offset))
        return fail(QStringLiteral("the byte range %1+%2 is outside the file").arg(offset).arg(size));
    source->m_size = size >= 0 ? size : fileSize - offset;
    if (!source->m_file.seek(offset))
        return fail(QStringLiteral("cannot be read (%1)").arg(source->m_file.errorString()));
    if (error)
        error->clear();
    return source;
}

TFileRangeSource::TFileRangeSource(const QString& path, qint64 offset, qint64 size)
    : m_file(path)
    , m_offset(offset)
    , m_size(size)
    , m_nameHint(QFileInfo(path).fileName())
{}

qint64 TFileRangeSource::Read(char* data, qint64 maxBytes)
{
    // The count is clamped to the bytes left in the range, so a read never goes past offset + size
    // even when the file is longer.
    const qint64 count = std::min(maxBytes, m_size - m_position);
    if (count <= 0)
        return 0;
    const qint64 got = m_file.read(data, count);
    if (got < 0)
        return -1;
    m_position += got;
    return got;
}

bool TFileRangeSource::Seek(qint64 position)
{
    if (position < 0 || position > m_size || !m_file.seek(m_offset + position))
        return false;
    m_position = position;
    return true;
}
