/*
 * Runs the load in two roles: Execute inspects each file name in order on the worker, and Deliver
 * carries each list change or receiver call to the creator's thread and blocks until that call has
 * run. The THandOver object is shared with every posted call, so the destructor can release a
 * worker blocked in Deliver. It sets Dropped under the mutex and wakes all waiters, so Deliver
 * returns false and Execute stops at once. A posted call checks Dropped before running, so none
 * touches the list or the receiver once teardown has begun.
 */
#include "media/TLoadFileThread.h"

#include "model/TItemList.h"

#include <QMetaObject>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

// Shared by the worker and the creator's thread: the worker waits until its call has run
// or the creator drops every pending call.
struct TLoadFileThread::THandOver {
    std::mutex Mutex;
    std::condition_variable Done;
    bool Dropped = false;
};

TLoadFileThread::TLoadFileThread(TLoadFileReceiver* notifyWindow, QStringList files, TItemList& list)
    : Options(TInspectOptions::FromProcessFlags())
    , NotifyWindow(notifyWindow)
    , Files(std::move(files))
    , List(list)
    , m_handOver(std::make_shared<THandOver>())
{}

TLoadFileThread::~TLoadFileThread()
{
    // Cancel comes first so that an inspection under way is cut short. Dropped then frees a worker
    // waiting in Deliver, because this thread is busy in the destructor and cannot run the posted
    // call. Only then can wait() join the worker.
    Cancel();
    {
        std::lock_guard lock(m_handOver->Mutex);
        m_handOver->Dropped = true;
    }
    m_handOver->Done.notify_all();
    wait();
}

bool TLoadFileThread::Deliver(const std::function<void()>& call)
{
    // thread() is the creator's thread. When Execute runs there directly, posting the call and
    // then waiting for it would block forever, so the call runs at once.
    if (QThread::currentThread() == thread()) {
        call();
        return true;
    }
    // The posted lambda holds its own shared copies of the state and of the finished flag. It can
    // therefore still run after this call has returned false.
    auto state = m_handOver;
    auto finished = std::make_shared<bool>(false);
    // Runs on the creator's thread; the posted call dies with this object if never run.
    QMetaObject::invokeMethod(
        this,
        [state, finished, call] {
            std::unique_lock lock(state->Mutex);
            if (state->Dropped)
                return;
            lock.unlock();
            call();
            lock.lock();
            *finished = true;
            state->Done.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(state->Mutex);
    // The predicate lets the wait return in either case. The result is false only when the
    // hand-over was dropped before the call finished.
    state->Done.wait(lock, [&] { return *finished || state->Dropped; });
    return *finished;
}

void TLoadFileThread::Execute()
{
    const int count = int(Files.size());
    const TListTarget target = MediaMode ? TListTarget::Media : TListTarget::Music;
    // Here and below, false means the creator dropped the hand-over, and the worker returns
    // without sending anything more.
    if (!Deliver([&] {
            if (NotifyWindow)
                NotifyWindow->ProgressRange(count);
        }))
        return;
    for (int i = 0; i < count && !Cancelled(); ++i) {
        const QString& path = Files.at(i);
        TInspection inspection;
        try {
            // m_cancel is passed in so that Cancel can cut a long measurement short. Any
            // std::exception becomes a Failed outcome, with its text as the reason, instead of
            // ending the thread.
            inspection = InspectFile(path, target, Options, &m_cancel);
        } catch (const std::exception& error) {
            inspection.Outcome = TInspectOutcome::Failed;
            inspection.Reason = QString::fromLocal8Bit(error.what());
        }
        bool delivered = true;
        if (inspection.Outcome == TInspectOutcome::Accepted) {
            delivered = Deliver([&] {
                // This runs on the creator's thread, so the append and m_added need no lock. The
                // new record's index is Count() - 1.
                List.Add() = inspection.Record;
                ++m_added;
                if (NotifyWindow)
                    NotifyWindow->RecordAdded(List.Count() - 1);
            });
        } else {
            delivered = Deliver([&] {
                if (NotifyWindow)
                    NotifyWindow->FileLeftOut(i, path, inspection.Reason);
            });
        }
        if (!delivered)
            return;
        // A failed inspection gets no step message and no pause; the loop goes straight on to the
        // next file.
        if (inspection.Outcome == TInspectOutcome::Failed)
            continue;
        if (StepPause_ms)
            QThread::msleep(StepPause_ms);
        if (!Deliver([&] {
                if (NotifyWindow)
                    NotifyWindow->ProgressStep(i, path);
            }))
            return;
    }
    // ProgressState(0) is sent after a cancel as well, when the loop ends early. Its result is not
    // checked because nothing follows it.
    Deliver([&] {
        if (NotifyWindow)
            NotifyWindow->ProgressState(0);
    });
}
