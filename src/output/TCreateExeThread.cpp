/*
 * Builds the stand-alone program. run verifies every source file; BuildExe then copies the
 * Execute.bin stub to the output path and appends the background picture, each media and music
 * item, the encoded build copy and a trailer that holds the project's start position. Each
 * appended item's offset, size and stored name are written into the build copy, so the project
 * records where its media lie in the program file. A failed build removes the program file once
 * OutputPath has been set.
 */
#include "output/TCreateExeThread.h"

#include "model/OutputFormat.h"
#include "model/TScreenSaverFile.h"
#include "output/BuildCopy.h"
#include "output/MediaAppend.h"
#include "output/TBuildError.h"
#include "system/UnitGlobe.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

QString ExePath(const QString& outputFolder, const QString& title)
{
    return JoinPath(outputFolder, SafeFileName(title) + QStringLiteral(".exe"));
}

TCreateExeThread::TCreateExeThread(TProgressReceiver* window, const TScreenSaverFile& project, TBuildPaths paths,
                                   TBuildCopyProvider provider)
    : TBuildThread(window, project, std::move(paths), std::move(provider))
{}

void TCreateExeThread::run()
{
    // Finish runs before each final SetState, so the receiver already sees the outcome when the
    // state message arrives.
    RunGuarded([this] {
        SetState(StateVerifying);
        if (!VerifyFiles()) {
            Finish(TBuildOutcome::MissingFile);
            SetState(StateMissingFile, MissingFile);
            return;
        }
        SetState(StateWriting);
        BuildExe();
        Finish(TBuildOutcome::Done);
        SetState(StateDone);
    });
    // OutputPath is still empty when the failure came before BuildExe chose the path, and then
    // nothing is removed.
    if (Outcome() == TBuildOutcome::Failed && !OutputPath.isEmpty())
        QFile::remove(OutputPath);
}

bool TCreateExeThread::VerifyFiles()
{
    // One step for the background check, one per media and music item, and one for the stub.
    SetRange(Project.MediaList().Count() + Project.MusicList().Count() + 2);
    if (Project.BackgroundKind == 2 && !PathExists(Project.BackgroundImageFile)) {
        MissingFile = Project.BackgroundImageFile;
        return false;
    }
    Step();
    if (!VerifyList(Project.MediaList()) || !VerifyList(Project.MusicList()))
        return false;
    if (!VerifyStubFile(QStringLiteral("Execute.bin")))
        return false;
    Step();
    return true;
}

void TCreateExeThread::BuildExe()
{
    std::unique_ptr<TScreenSaverFile> copy = TakeBuildCopy();
    const TItemList& media = Project.MediaList();
    const TItemList& music = Project.MusicList();
    SetRange(media.Count() + music.Count() + 2);

    const QString path = ExePath(Paths.OutputFolder, Project.Title);
    OutputPath = path;
    CopyStubOrThrow(Paths.StubFile(QStringLiteral("Execute.bin")), path);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throw TBuildError(QStringLiteral("Cannot open %1: %2").arg(ShownPath(path), file.errorString()));
    file.seek(file.size());
    // The stub alone must already fit the 32-bit layout, which keeps the later qint32 casts of
    // file positions exact.
    RequireLayoutRoom(0, file.pos(), path, path);

    if (copy->BackgroundKind == 2) {
        const QString picture = copy->BackgroundImageFile;
        const qint64 position = file.pos();
        // A picture that is missing or unreadable by now sets the background to kind 0 with colour
        // 0, instead of failing the build.
        const qint32 size = PathExists(picture) ? AppendFile(file, picture) : -1;
        if (size >= 0) {
            copy->BackgroundImageOffset = static_cast<qint32>(position);
            copy->BackgroundImageSize = size;
            copy->BackgroundImageFile = QStringLiteral("bk") + ExtractFileExt(picture);
        } else {
            copy->BackgroundKind = 0;
            copy->BackgroundSolidColor = 0;
        }
    }
    Step();

    for (qint32 i = 0; i < media.Count() && !Terminated(); ++i) {
        TItemRecord item = media.At(i);
        // Items whose Offset is OffsetWebAddress go into the build copy with their offset and name
        // unchanged.
        if (item.Offset != OffsetWebAddress) {
            const qint32 position = static_cast<qint32>(file.pos());
            switch (item.Kind) {
            case KindImage:
                item.Offset = position;
                item.Size = AppendImageAsJpeg(file, item.FileName);
                break;
            case KindFlash:
                item.Offset = position;
                item.Size = AppendFile(file, item.FileName);
                item.FileName = QStringLiteral("swf.swf");
                break;
            case KindMovie:
                item.Offset = position;
                item.Size = AppendFile(file, item.FileName);
                item.FileName = QStringLiteral("001.001");
                break;
            case KindReal:
                item.Offset = position;
                item.Size = AppendFile(file, item.FileName);
                item.FileName = QStringLiteral("001") + item.FileExt;
                break;
            default:
                break;
            }
        }
        Step();
        msleep(PackPause_ms);
        // Items whose file could not be read (-1) are left out of the build copy; a stop request
        // leaves out all the remaining items too.
        if (item.Size != -1)
            copy->MediaList().Add() = item;
    }

    for (qint32 i = 0; i < music.Count() && !Terminated(); ++i) {
        TItemRecord item = music.At(i);
        item.Offset = static_cast<qint32>(file.pos());
        item.Size = AppendFile(file, item.FileName);
        item.FileName = QStringLiteral("002.002");
        Step();
        msleep(PackPause_ms);
        if (item.Size != -1)
            copy->MusicList().Add() = item;
    }

    // The build copy goes through memory first so its size is checked before writing.
    const qint64 projectStart = file.pos();
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    copy->SaveToStream(&encoded);
    // TrailerSize is counted so the trailer fits as well. For example, a 100,000-byte stub plus
    // 5,000 bytes of media gives projectStart 105,000, which the trailer then records.
    RequireLayoutRoom(projectStart, encoded.size() + TrailerSize, QStringLiteral("the project"), path);
    if (file.write(encoded.data()) != encoded.size())
        throw TBuildError(QStringLiteral("Cannot write %1: %2").arg(ShownPath(path), file.errorString()));
    WriteEncoded(file, EncodeTrailer(static_cast<qint32>(projectStart)));
    Step();
    file.close();
}
