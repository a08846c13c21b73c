#pragma once
// Installation settings given as a JSON object whose keys are the TInstallData field names.

#include "model/OutputFormat.h"

#include <QByteArray>
#include <QString>

class TScreenSaverFile;

// The values the installation wizard starts with for project: its title, copyright and
// web site, a blue-to-black top-to-bottom gradient background, a Start Menu group with an
// uninstall icon and a run shortcut, the readme shown before installation.
TInstallData InitialInstallData(const TScreenSaverFile& project);

// Overrides data with the keys of the JSON object in json. False with a one-line reason
// for text that is not a JSON object, an unknown key or a value of the wrong type. As in
// the wizard, UsePicture holds only when BackgroundPicture names an existing file, and
// BackgroundPicture is cleared when no picture is used.
bool ApplyInstallDataJson(const QByteArray& json, TInstallData& data, QString& error);
