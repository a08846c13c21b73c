#pragma once
// What the two build workers share: the receiver of their progress, the project they
// verify and take their lists from, the provider of their build copy, the stop request,
// and the file checks that precede every build.

#include "output/TBuildPaths.h"
#include "output/TProgressReceiver.h"

#include <QString>
#include <QThread>

#include <functional>
#include <memory>

class TScreenSaverFile;
class TItemList;

// Gives the build copy. Called once on the worker thread; the editor's provider runs
// FormToProject on its own thread while the worker waits. The copy carries the theme
// name the output should record; its lists are rebuilt by the builder.
using TBuildCopyProvider = std::function<std::unique_ptr<TScreenSaverFile>()>;

// How a finished thread ended.
enum class TBuildOutcome {
    NotFinished,
    Done,         // StateDone sent (a stop request still ends here, with a shorter output)
    MissingFile,  // StateMissingFile sent; MissingFile holds the path
    Failed,       // a step failed; FailureReason says why and the receiver got BuildFailed
};

class TBuildThread : public QThread {
public:
    // window and project are not owned and must outlive the thread.
    TBuildThread(TProgressReceiver* window, const TScreenSaverFile& project, TBuildPaths paths,
                 TBuildCopyProvider provider);
    ~TBuildThread() override;

    // The stop request: remaining items and entries are skipped, the output stays whole.
    void Terminate() { requestInterruption(); }
    bool Terminated() const { return isInterruptionRequested(); }

    TBuildOutcome Outcome() const { return m_outcome; }
    const TBuildPaths Paths;
    // Written by the worker before the message that carries it.
    QString MissingFile;
    QString FailureReason;
    // The output file the build writes (set when the writing step begins).
    QString OutputPath;

    // Pauses after each item's progress message; tests may shorten them to 0.
    unsigned long VerifyPause_ms = 1;
    unsigned long PackPause_ms = 10;

protected:
    void SetRange(int maximum);
    void Step();
    void StepTo(int position);
    void SetState(int code, const QString& path = QString());

    // Runs body, turning a raised step into the failure report.
    void RunGuarded(const std::function<void()>& body);
    void Finish(TBuildOutcome outcome) { m_outcome = outcome; }

    // Checks each item of list whose Offset is not -5; false with MissingFile set for the
    // first missing one. A stop request skips the remaining items.
    bool VerifyList(const TItemList& list);
    // False with MissingFile set when the file of the Bin folder is missing.
    bool VerifyBinFile(const QString& name);
    // The same for a player stub of the build's target (Paths.StubFile).
    bool VerifyStubFile(const QString& name);

    std::unique_ptr<TScreenSaverFile> TakeBuildCopy();

    TProgressReceiver* Window;
    const TScreenSaverFile& Project;

private:
    TBuildCopyProvider m_provider;
    TBuildOutcome m_outcome = TBuildOutcome::NotFinished;
};
