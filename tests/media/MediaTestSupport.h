#pragma once
// Helpers of the media tests: the application object, fixture paths, and copies of
// fixtures that a test may cut or patch in its own temporary folder.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace media_test {

inline void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "tavolin_media_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QGuiApplication(argc, argv);  // lives for the whole test program
}

inline QString Fixture(const QString& name)
{
    return QStringLiteral(TAVOLIN_FIXTURES "/") + name;
}

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Writes a new file; an old one is removed first, since truncating an existing file makes
// some file systems flush it to disk on close.
inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile::remove(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A private folder for files a test makes.
class TScratch {
public:
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // Writes bytes under name and returns the path.
    QString Make(const QString& name, const QByteArray& bytes) const
    {
        const QString path = Path(name);
        EXPECT_TRUE(WriteFile(path, bytes)) << path.toStdString();
        return path;
    }
    // A copy of a fixture under name, changed by edit.
    QString Copy(const QString& fixture, const QString& name,
                 const std::function<void(QByteArray&)>& edit = nullptr) const
    {
        QByteArray bytes = ReadAll(Fixture(fixture));
        EXPECT_FALSE(bytes.isEmpty()) << fixture.toStdString();
        if (edit)
            edit(bytes);
        return Make(name, bytes);
    }

private:
    QTemporaryDir m_dir;
};

inline void PutLe32(QByteArray& bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

}  // namespace media_test
