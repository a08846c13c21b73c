/*
 * Writes each log line to stderr, then appends it with a timestamp to a log file in the user's
 * cache folder. Both writes happen under one mutex, so lines from different threads never mix
 * within PlayerLog.
 */
#include "PlayerLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <mutex>

namespace {

constexpr qint64 kLogLimit = 1 << 20;

std::mutex& LogMutex()
{
    static std::mutex mutex;
    return mutex;
}

}  // namespace

QString PlayerLogPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // Empty when the system has no cache location; PlayerLog then writes to stderr only.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Tavolin/player.log");
}

void PlayerLog(const QString& line)
{
    std::lock_guard lock(LogMutex());
    const QByteArray text = line.toUtf8();
    std::fprintf(stderr, "tavolin-player: %s\n", text.constData());
    std::fflush(stderr);
    const QString path = PlayerLogPath();
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    QFile file(path);
    // A log past 1 MiB is truncated and starts again with this line instead of growing.
    const bool restart = file.exists() && file.size() > kLogLimit;
    if (!file.open(restart ? (QIODevice::WriteOnly | QIODevice::Truncate) : (QIODevice::WriteOnly | QIODevice::Append)))
        return;
    // Each line starts with the local time in ISO form with milliseconds.
    file.write(QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' ' + text + '\n');
}
