/*
 * Tests TLoadFileThread, which walks a list of paths on a worker thread, appends a record to a
 * TItemList for each file it takes, and reports through a TLoadFileReceiver. TRecorder writes each
 * receiver call as a short string, so a whole run compares against one expected list, and notes
 * whether any call arrived off the main thread. RunToEnd starts the worker and spins an event loop
 * until it finishes, which the handover of calls to the main thread needs. Execute runs the same
 * walk on the caller's thread.
 */
#include "media/TLoadFileThread.h"
#include "model/TItemList.h"

#include "MediaTestSupport.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <functional>
#include <vector>

using namespace media_test;

namespace {

// Records every call in order, with the thread it came on.
class TRecorder : public TLoadFileReceiver {
public:
    explicit TRecorder(const TItemList& list)
        : m_list(list)
    {}
    void ProgressRange(int count) override { Note(QStringLiteral("range %1").arg(count)); }
    void ProgressStep(int index, const QString& path) override
    {
        Note(QStringLiteral("step %1 %2").arg(index).arg(QFileInfo(path).fileName()));
        // Lets a case act between files, for example to cancel or to delete a file that comes
        // later.
        if (OnStep)
            OnStep(index);
    }
    void ProgressState(int code) override { Note(QStringLiteral("state %1").arg(code)); }
    void RecordAdded(int index) override
    {
        // The caption is the file's base name, e.g. "first" for first.jpg.
        Note(QStringLiteral("added %1 %2").arg(index).arg(m_list.At(index).Caption));
        // Each record is announced once it is the last one in the list, never before it is added.
        EXPECT_EQ(index, m_list.Count() - 1);
    }
    void FileLeftOut(int index, const QString&, const QString&) override { LeftOut.push_back(index); }

    QStringList Calls;
    std::vector<int> LeftOut;
    bool AllOnMainThread = true;
    std::function<void(int)> OnStep;

private:
    void Note(const QString& call)
    {
        Calls << call;
        // &= keeps a single off-thread call visible for the rest of the run.
        AllOnMainThread &= QThread::currentThread() == QCoreApplication::instance()->thread();
    }
    const TItemList& m_list;
};

TInspectOptions AllPlayable()
{
    TInspectOptions options;
    options.MoviesPlayable = options.RealPlayable = options.MidiPlayable = true;
    return options;
}

// Starts the worker and runs the event loop until it has finished.
void RunToEnd(TLoadFileThread& thread)
{
    QEventLoop loop;
    // Connected before start, so a worker that finishes at once still quits the loop.
    QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread.start();
    loop.exec();
    // The loop ends on finished, and wait then makes sure run has fully returned before the thread
    // object is examined.
    thread.wait();
}

TEST(LoadFileThread, SecondOfThreeCorruptSendsNoStepForIt)
{
    EnsureApplication();
    TScratch scratch;
    const QStringList files{scratch.Copy(QStringLiteral("media/photo.jpg"), QStringLiteral("first.jpg")),
                            scratch.Make(QStringLiteral("second.jpg"), "corrupt"),
                            scratch.Copy(QStringLiteral("media/movie.avi"), QStringLiteral("third.avi"))};
    TItemList list;
    TRecorder recorder(list);
    TLoadFileThread thread(&recorder, files, list);
    thread.Options = AllPlayable();
    RunToEnd(thread);
    // The corrupt second file gets neither a record nor a step, so the steps jump from 0 to 2. It
    // appears only in LeftOut, and "state 0" ends the run.
    EXPECT_EQ(
        recorder.Calls,
        QStringList({"range 3", "added 0 first", "step 0 first.jpg", "added 1 third", "step 2 third.avi", "state 0"}));
    EXPECT_TRUE(recorder.AllOnMainThread);
    EXPECT_EQ(recorder.LeftOut, std::vector<int>{1});
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(0).FileName, files[0]);
    EXPECT_EQ(list.At(1).FileName, files[2]);
    EXPECT_EQ(thread.AddedCount(), 2);
}

TEST(LoadFileThread, RecordsArriveInFileOrderAfterExistingOnes)
{
    EnsureApplication();
    // Seven kinds repeated three times; the mp3 at each index 6, 13 and 20 is passed over in media
    // mode.
    const char* kinds[] = {"media/photo.jpg", "media/movie.mpg", "swf/plain.swf", "media/movie.rm",
                           "media/photo.gif", "media/movie.mov", "media/song.mp3"};
    TScratch scratch;
    QStringList files;
    for (int i = 0; i < 21; ++i) {
        const QString fixture = QLatin1String(kinds[i % 7]);
        files << scratch.Copy(fixture,
                              QStringLiteral("f%1%2")
                                  .arg(i, 2, 10, QLatin1Char('0'))
                                  .arg(fixture.mid(fixture.lastIndexOf(QLatin1Char('.')))));
    }
    TItemList list;
    // A record already in the list stays first, and the new ones are appended after it.
    list.Add().FileName = QStringLiteral("already there");
    TRecorder recorder(list);
    TLoadFileThread thread(&recorder, files, list);
    thread.Options = AllPlayable();
    RunToEnd(thread);
    // The music file is passed over; the others follow the existing record in order.
    QStringList expected{QStringLiteral("already there")};
    for (int i = 0; i < files.size(); ++i) {
        if (i % 7 != 6)
            expected << files[i];
    }
    QStringList got;
    for (const TItemRecord& r : list.Items())
        got << r.FileName;
    EXPECT_EQ(got, expected);
    // Every file gets a step, including the three passed over.
    EXPECT_EQ(recorder.Calls.filter(QStringLiteral("step")).size(), files.size());
}

TEST(LoadFileThread, MusicModeTakesSoundFilesOnly)
{
    EnsureApplication();
    const QStringList files{Fixture(QStringLiteral("media/song.mp3")), Fixture(QStringLiteral("media/photo.jpg")),
                            Fixture(QStringLiteral("media/song.wma")), Fixture(QStringLiteral("media/movie.wmv")),
                            Fixture(QStringLiteral("media/song.mid"))};
    TItemList list;
    TRecorder recorder(list);
    TLoadFileThread thread(&recorder, files, list);
    thread.Options = AllPlayable();
    // Music mode takes only the mp3, wma and mid files out of the five.
    thread.MediaMode = false;
    RunToEnd(thread);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.At(0).FileName, files[0]);
    EXPECT_EQ(list.At(1).FileName, files[2]);
    EXPECT_EQ(list.At(2).FileName, files[4]);
    // Passed-over files still move the progress on.
    EXPECT_EQ(recorder.Calls.filter(QStringLiteral("step")).size(), 5);
}

TEST(LoadFileThread, CancelStopsAfterTheCurrentFileAndKeepsWhatWasAdded)
{
    EnsureApplication();
    TScratch scratch;
    QStringList files;
    for (int i = 0; i < 6; ++i)
        files << scratch.Copy(QStringLiteral("media/photo.jpg"), QStringLiteral("p%1.jpg").arg(i));
    TItemList list;
    TRecorder recorder(list);
    TLoadFileThread thread(&recorder, files, list);
    thread.Options = AllPlayable();
    // Cancelling during step 1 lets that file finish, so two records remain and the final state is
    // still reported.
    recorder.OnStep = [&](int index) {
        if (index == 1)
            thread.Cancel();
    };
    RunToEnd(thread);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(recorder.Calls.last(), QStringLiteral("state 0"));
    EXPECT_TRUE(thread.Cancelled());
}

TEST(LoadFileThread, PathsThatVanishOrChangeWhileRunningArePassedOverOrLeftOut)
{
    EnsureApplication();
    TScratch scratch;
    const QStringList files{scratch.Copy(QStringLiteral("media/photo.jpg"), QStringLiteral("a.jpg")),
                            scratch.Copy(QStringLiteral("media/photo.jpg"), QStringLiteral("b.jpg")),
                            scratch.Copy(QStringLiteral("media/movie.avi"), QStringLiteral("c.avi")),
                            scratch.Copy(QStringLiteral("media/photo.jpg"), QStringLiteral("d.jpg"))};
    TItemList list;
    TRecorder recorder(list);
    TLoadFileThread thread(&recorder, files, list);
    thread.Options = AllPlayable();
    // After step 0, b is deleted and c is replaced by a folder. b still gets a step but no record,
    // c gets no step at all, and both end up in LeftOut.
    recorder.OnStep = [&](int index) {
        if (index == 0) {
            // b.jpg goes away; c.avi becomes a folder of the same name.
            QFile::remove(files[1]);
            QFile::remove(files[2]);
            QDir().mkpath(files[2]);
        }
    };
    RunToEnd(thread);
    EXPECT_EQ(
        recorder.Calls,
        QStringList({"range 4", "added 0 a", "step 0 a.jpg", "step 1 b.jpg", "added 1 d", "step 3 d.jpg", "state 0"}));
    EXPECT_EQ(recorder.LeftOut, (std::vector<int>{1, 2}));
}

TEST(LoadFileThread, RunOnTheCreatorsThreadGivesTheSameCalls)
{
    EnsureApplication();
    const QStringList files{Fixture(QStringLiteral("media/photo.jpg")), Fixture(QStringLiteral("media/song.mp3")),
                            Fixture(QStringLiteral("media/movie.asf"))};
    TItemList list;
    TRecorder recorder(list);
    TLoadFileThread thread(&recorder, files, list);
    thread.Options = AllPlayable();
    // No pause between files, and Execute returns only after the whole walk, so no event loop is
    // needed. The mp3 gets a step but no record.
    thread.StepPause_ms = 0;
    thread.Execute();
    EXPECT_EQ(recorder.Calls,
              QStringList({"range 3", "added 0 photo", "step 0 photo.jpg", "step 1 song.mp3", "added 1 movie",
                           "step 2 movie.asf", "state 0"}));
}

TEST(LoadFileThread, DestroyedWhileRunningWithoutAnEventLoopEndsCleanly)
{
    EnsureApplication();
    QStringList files;
    // 200 files keep the worker busy well past the 20 ms sleep, so the thread object is destroyed
    // while the walk is still running.
    for (int i = 0; i < 200; ++i)
        files << Fixture(QStringLiteral("media/photo.jpg"));
    TItemList list;
    TRecorder recorder(list);
    {
        TLoadFileThread thread(&recorder, files, list);
        thread.Options = AllPlayable();
        thread.start();
        QThread::msleep(20);
        // The creator never ran its loop: nothing was handed over, and the destructor
        // neither hangs nor lets a late call in.
    }
    // Delivers any call still queued for the main thread. None may arrive, because the destroyed
    // thread must not have left a call queued.
    QCoreApplication::processEvents();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(recorder.Calls.isEmpty());
}

}  // namespace
