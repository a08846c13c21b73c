#pragma once
// What several fuzz targets share: the GUI application object that text in metafiles
// needs, a private temporary folder, and the stop on a broken promise.

#include <QString>

class QImage;

// Creates the offscreen GUI application once, with its settings, data and cache folders
// in the private temporary folder, so nothing touches the user's own.
void StartGuiApplication();

// A folder of this process's own, removed at exit.
QString FuzzFolder();

// Prints what went wrong and aborts, so the fuzzer keeps the input.
[[noreturn]] void FuzzFail(const char* what, const QString& detail = QString());

// A picture reader's outcome must be an allowed picture and no reason, or a null picture
// and a one-line reason.
void CheckPictureOutcome(const QImage& image, const QString& reason);
