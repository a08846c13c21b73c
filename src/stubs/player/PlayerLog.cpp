#include "PlayerLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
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

QString& LogPath()
{
    static QString path;
    return path;
}

}  // namespace

QString PlayerLogPath()
{
    std::lock_guard lock(LogMutex());
    return LogPath();
}

void PlayerLog(const QString& line)
{
    std::lock_guard lock(LogMutex());
    const QByteArray text = line.toUtf8();
    std::fprintf(stderr, "tavolin-player: %s\n", text.constData());
    std::fflush(stderr);
    QString& path = LogPath();
    if (path.isEmpty()) {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (folder.isEmpty())
            return;
        folder += QStringLiteral("/Tavolin");
        if (!QDir().mkpath(folder))
            return;
        path = folder + QStringLiteral("/player.log");
    }
    QFile file(path);
    const bool restart = file.exists() && file.size() > kLogLimit;
    if (!file.open(restart ? (QIODevice::WriteOnly | QIODevice::Truncate) : (QIODevice::WriteOnly | QIODevice::Append)))
        return;
    file.write(QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' ' + text + '\n');
}
