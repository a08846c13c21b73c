/*
 * Holds the machinery shared by the two workers. It forwards progress to the optional receiver,
 * turns exceptions from a build body into a failure report, checks that source files exist and
 * hands out the build copy. Every progress call does nothing when Window is null.
 */
#include "output/TBuildThread.h"

#include "model/TScreenSaverFile.h"
#include "output/BuildCopy.h"
#include "output/TBuildError.h"
#include "system/UnitGlobe.h"

#include <exception>
#include <new>

TBuildThread::TBuildThread(TProgressReceiver* window, const TScreenSaverFile& project, TBuildPaths paths,
                           TBuildCopyProvider provider)
    : Paths(std::move(paths))
    , Window(window)
    , Project(project)
    , m_provider(std::move(provider))
{}

TBuildThread::~TBuildThread()
{
    // The creator waits for the end before releasing; this only guards a forgotten wait.
    wait();
}

void TBuildThread::SetRange(int maximum)
{
    if (Window)
        Window->ProgressRange(maximum);
}

void TBuildThread::Step()
{
    if (Window)
        Window->ProgressStep(0);
}

void TBuildThread::StepTo(int position)
{
    if (Window)
        Window->ProgressStep(position);
}

void TBuildThread::SetState(int code, const QString& path)
{
    if (Window)
        Window->ProgressState(code, path);
}

// std::bad_alloc is caught before std::exception, which it derives from, so that running out of
// memory gets its own message; other exception types are not caught here. FailureReason and the
// outcome are set before BuildFailed, so the receiver can read them.
void TBuildThread::RunGuarded(const std::function<void()>& body)
{
    QString reason;
    try {
        body();
        return;
    } catch (const TError& error) {
        reason = error.Message();
    } catch (const std::bad_alloc&) {
        reason = QStringLiteral("Not enough memory to finish the build.");
    } catch (const std::exception& error) {
        reason = QString::fromLocal8Bit(error.what());
    }
    FailureReason = reason;
    m_outcome = TBuildOutcome::Failed;
    if (Window)
        Window->BuildFailed(reason);
}

bool TBuildThread::VerifyList(const TItemList& list)
{
    // A stop request ends the loop early and still returns true.
    for (qint32 i = 0; i < list.Count() && !Terminated(); ++i) {
        const TItemRecord& item = list.At(i);
        if (item.Offset != OffsetWebAddress && !PathExists(item.FileName)) {
            MissingFile = item.FileName;
            return false;
        }
        Step();
        msleep(VerifyPause_ms);
    }
    return true;
}

namespace {

bool VerifyPath(const QString& path, QString& missing)
{
    if (PathExists(path))
        return true;
    missing = path;
    return false;
}

}  // namespace

bool TBuildThread::VerifyBinFile(const QString& name)
{
    return VerifyPath(BinFilePath(Paths.BinFolder, name), MissingFile);
}

bool TBuildThread::VerifyStubFile(const QString& name)
{
    return VerifyPath(Paths.StubFile(name), MissingFile);
}

std::unique_ptr<TScreenSaverFile> TBuildThread::TakeBuildCopy()
{
    std::unique_ptr<TScreenSaverFile> copy = m_provider ? m_provider() : MakeBuildCopy(Project);
    if (!copy)
        throw TBuildError(QStringLiteral("The project could not be copied for the build."));
    // The lists are emptied because the builders add back only the items they actually pack, with
    // their new offsets and names.
    copy->MediaList().Clear();
    copy->MusicList().Clear();
    return copy;
}
