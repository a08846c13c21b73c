#pragma once
// Shared test helpers: private settings and data folders for each test.

#include <QByteArray>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>

// Points the settings store and the XDG data/config folders at a fresh temporary folder
// for the life of the object, so nothing a test does reaches $HOME.
class TTempSettings {
public:
    TTempSettings()
    {
        const QString config = m_dir.filePath(QStringLiteral("config"));
        const QString data = m_dir.filePath(QStringLiteral("data"));
        QDir().mkpath(config);
        QDir().mkpath(data);
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        m_oldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
        qputenv("XDG_DATA_HOME", data.toLocal8Bit());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
    }
    ~TTempSettings()
    {
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
        qputenv("XDG_DATA_HOME", m_oldData);
    }
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldConfig;
    QByteArray m_oldData;
};
