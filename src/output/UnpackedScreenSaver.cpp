/*
 * Writes an unpacked screen saver. A build copy of the project gets the theme and every media and
 * music item, the folder is checked, the player stub is copied as the .scr, and the copy is saved
 * as the .ssp beside it. The first failing step returns with Ok false and Error holding its line.
 */
#include "output/UnpackedScreenSaver.h"

#include "model/TScreenSaverFile.h"
#include "output/BuildCopy.h"
#include "system/UnitGlobe.h"

#include <QDir>

QString ScreenSaverPath(const QString& folder, const QString& title)
{
    return JoinPath(folder, SafeFileName(title) + QStringLiteral(".scr"));
}

TUnpackedScreenSaver CreateUnpackedScreenSaver(const TScreenSaverFile& project, const TBuildPaths& paths,
                                               const QString& folder, const QString& themeName)
{
    TUnpackedScreenSaver result;
    result.ScrPath = ScreenSaverPath(folder, project.Title);
    result.SspPath = JoinPath(folder, SafeFileName(project.Title) + QStringLiteral(".ssp"));

    // The copy is filled before the folder check, but nothing is written to disk until the folder
    // is known to exist.
    std::unique_ptr<TScreenSaverFile> copy = MakeBuildCopy(project);
    copy->ThemeName = themeName;
    for (const TItemRecord& item : project.MediaList().Items())
        copy->MediaList().Add() = item;
    for (const TItemRecord& item : project.MusicList().Items())
        copy->MusicList().Add() = item;

    if (!FolderExists(folder)) {
        result.Error = QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(folder));
        return result;
    }
    // No message is set here; any text comes back from CopyStubFile through &result.Error.
    if (!CopyStubFile(paths.StubFile(QStringLiteral("Screensaver.bin")), result.ScrPath, &result.Error))
        return result;
    if (!copy->SaveAs(result.SspPath)) {
        result.Error = QStringLiteral("Cannot write %1.").arg(QDir::toNativeSeparators(result.SspPath));
        return result;
    }
    // Close is reached only after a successful save; on a failed save the copy is released by its
    // unique_ptr.
    copy->Close();
    result.Ok = true;
    return result;
}
