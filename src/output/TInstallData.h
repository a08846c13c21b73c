/*
 * Plain value holding the installer's texts, file paths, colours and on/off choices; the defaulted
 * == compares every field in turn, so two settings are equal only when all of them match.
 */
#pragma once
// The installation settings the wizard hands to the self-installing program builder.

#include <QString>
#include <QtGlobal>

struct TInstallData {
    QString Title;
    QString Copyright;
    QString WebSite;
    QString LicenseFile;
    QString BeforeFile;
    QString AfterFile;
    QString DesktopTitle;
    QString BackgroundPicture;
    QString IconFile;
    QString ThemeName;
    // Colours and direction start at 0 and all switches off until the wizard fills them.
    qint32 BeginColor = 0;
    qint32 EndColor = 0;
    qint32 GradientDirection = 0;
    bool UseBackground = false;
    bool StartMenuGroup = false;
    bool InternetShortcut = false;
    bool UninstallIcon = false;
    bool ConfigureShortcut = false;
    bool RunShortcut = false;
    bool DesktopIcon = false;
    bool UsePicture = false;
    bool ReadmeShortcut = false;
    bool ReadmeIsBefore = false;

    bool operator==(const TInstallData&) const = default;
};
