/*
 * Builds the shared pieces of a build: a copy of a loaded project with its lists emptied and its
 * picture positions reset, the path of a Bin-folder file, the numbered name of a separate entry,
 * and a stub copied over a target. CopyStubFile reports failure through an optional reason string,
 * and CopyStubOrThrow turns that reason into a TBuildError.
 */
#include "output/BuildCopy.h"

#include "output/TBuildError.h"
#include "output/TBuildPaths.h"

#include "model/TScreenSaverFile.h"
#include "system/UnitGlobe.h"

#include <QDir>
#include <QFile>

std::unique_ptr<TScreenSaverFile> MakeBuildCopy(const TScreenSaverFile& project)
{
    auto copy = std::make_unique<TScreenSaverFile>();
    copy->AssignFrom(project);
    // AssignFrom copies both lists, so they are cleared only after it. The copy keeps every other
    // field of the project.
    copy->MediaList().Clear();
    copy->MusicList().Clear();
    copy->BackgroundImageOffset = -1;
    copy->BackgroundImageSize = 0;
    // UseBanner and UseStatic are recomputed from whether PathExists finds the named files now,
    // whatever the project stored.
    copy->UseBanner = PathExists(copy->BannerFileName);
    copy->UseStatic = PathExists(copy->StaticName);
    copy->BannerSize = 0;
    copy->BannerOffset = -1;
    copy->StaticSize = 0;
    copy->StaticOffset = -1;
    return copy;
}

QString BinFilePath(const QString& binFolder, const QString& name)
{
    const QDir bin(binFolder);
    // Hidden and system entries are listed too, so a stub with those attributes still matches. If
    // several entries differ only in case, the first one listed wins.
    const QStringList entries = bin.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return JoinPath(binFolder, entry);
    }
    // A folder with no match, or one that lists nothing, falls back to the name as written.
    return JoinPath(binFolder, name);
}

QString TBuildPaths::StubFile(const QString& name) const
{
    return BinFilePath(StubFolder(BinFolder, Target), name);
}

QString SeparateEntryName(const QString& title, int counter)
{
    // For example, counter 7 gives the safe title followed by ".007". Counters above 999 keep all
    // their digits, so 1234 gives ".1234".
    return SafeFileName(title) + QString::asprintf(".%.3d", counter);
}

bool CopyStubFile(const QString& stub, const QString& target, QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!PathExists(stub))
        return fail(QStringLiteral("%1 does not exist.").arg(QDir::toNativeSeparators(stub)));
    // QFile::copy does not overwrite, so an existing target is removed first. If removal fails, no
    // copy is tried.
    if (QFile::exists(target) && !QFile::remove(target))
        return fail(QStringLiteral("Cannot replace %1.").arg(QDir::toNativeSeparators(target)));
    QFile source(stub);
    if (!source.copy(target))
        return fail(QStringLiteral("Cannot copy %1 to %2: %3")
                        .arg(QDir::toNativeSeparators(stub), QDir::toNativeSeparators(target), source.errorString()));
    return true;
}

void CopyStubOrThrow(const QString& stub, const QString& target)
{
    QString error;
    if (!CopyStubFile(stub, target, &error))
        throw TBuildError(error);
}
