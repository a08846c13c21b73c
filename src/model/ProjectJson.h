#pragma once
// The project as one JSON object whose keys are the project's field names, for review,
// diffing and the default project kept as text.

#include <QJsonObject>
#include <QString>

class TScreenSaverFile;

QJsonObject ProjectToJson(const TScreenSaverFile& project);
// Fills project from json: a missing key keeps the field's default; an unknown key or a
// value of the wrong type is an error, reported in error. The project is reset first.
bool JsonToProject(const QJsonObject& json, TScreenSaverFile& project, QString& error);
