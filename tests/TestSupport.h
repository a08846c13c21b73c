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
        const QString config = dir_.filePath(QStringLiteral("config"));
        const QString data = dir_.filePath(QStringLiteral("data"));
        QDir().mkpath(config);
        QDir().mkpath(data);
        oldConfig_ = qgetenv("XDG_CONFIG_HOME");
        oldData_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
        qputenv("XDG_DATA_HOME", data.toLocal8Bit());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
    }
    ~TTempSettings()
    {
        qputenv("XDG_CONFIG_HOME", oldConfig_);
        qputenv("XDG_DATA_HOME", oldData_);
    }
    QString Path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray oldConfig_;
    QByteArray oldData_;
};
