#pragma once
// The worker that inspects files being added to the media list or the music list. It
// reports through the progress messages and hands each accepted record over to the thread
// that created it, which owns the list: every receiver call and every append to the list
// happen on the creator's thread, in the order of the file names, while the worker waits.
// The creator's thread must therefore keep its event loop running until the worker has
// finished (or run Execute itself, without a second thread).

#include "media/MediaInspection.h"

#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>

class TItemList;

// What the creator's thread is told; every call is made on that thread.
class TLoadFileReceiver {
public:
    virtual ~TLoadFileReceiver() = default;
    // WM_PROGRESS_RANGE: the number of file names, once before the first file.
    virtual void ProgressRange(int count) = 0;
    // WM_PROGRESS_STEP: the file at index has been handled (added, missing, or of a kind
    // the list does not take). Not sent for a file whose inspection failed.
    virtual void ProgressStep(int index, const QString& path) = 0;
    // WM_PROGRESS_STATE: code 0 once after the last file (also after a cancel).
    virtual void ProgressState(int code) = 0;
    // The record of an accepted file has just been appended to the list at index.
    virtual void RecordAdded(int index) { Q_UNUSED(index); }
    // The file at index was left out, and why (for reports; windows show nothing).
    virtual void FileLeftOut(int index, const QString& path, const QString& reason)
    {
        Q_UNUSED(index);
        Q_UNUSED(path);
        Q_UNUSED(reason);
    }
};

class TLoadFileThread : public QThread {
    Q_OBJECT
public:
    // notifyWindow and list are not owned and must outlive the worker. Options start as
    // the process-wide availability flags say.
    TLoadFileThread(TLoadFileReceiver* notifyWindow, QStringList files, TItemList& list);
    // Cancels, and waits for the worker; a hand-over still pending is dropped.
    ~TLoadFileThread() override;

    // true: the media list (pictures, Flash, movies, RealMedia); false: the music list.
    bool MediaMode = true;
    TInspectOptions Options;
    // Pause after each file's step message.
    unsigned long StepPause_ms = 1;

    // Stops after the current file; a measurement under way is cut short and that file is
    // left out. Files handed over so far stay in the list. Safe from any thread.
    void Cancel() { m_cancel.store(true); }
    bool Cancelled() const { return m_cancel.load(); }
    // Records appended so far (read on the creator's thread).
    int AddedCount() const { return m_added; }

    // The worker body. run() calls it on the worker thread; the creator may call it on its
    // own thread instead, and then every call is direct.
    void Execute();

protected:
    void run() override { Execute(); }

private:
    struct THandOver;
    // Runs call on the creator's thread and waits for it; false when it was dropped.
    bool Deliver(const std::function<void()>& call);

    TLoadFileReceiver* NotifyWindow;
    QStringList Files;
    TItemList& List;
    std::atomic<bool> m_cancel{false};
    std::shared_ptr<THandOver> m_handOver;
    int m_added = 0;
};
