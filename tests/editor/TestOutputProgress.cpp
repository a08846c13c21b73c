// The build windows' reactions to the progress messages, on their own thread and sent from
// a worker.

#include "OutputFixture.h"

#include "editor/TFormCreateProgress.h"
#include "editor/TFormInstall.h"

#include <QLabel>
#include <QProgressBar>
#include <QThread>

namespace {

// The colour a stage shape takes once its stage is reached. It is compared by value with
// BrushColor().
const QColor Green(0x008000);

// One message box the window asked for: its text and its flags.
struct Recorded {
    QString Text;
    quint32 Flags;
};

// A progress window whose messages are recorded instead of shown.
struct ProgressWindow {
    // Holds messages in the order they were asked for. It is declared before window, so it is
    // built before and destroyed after the lambda that points at it.
    std::vector<Recorded> shown;
    // Stands in for the message box. It requires the caption "Tavolin", records the text and
    // flags, and answers 1.
    TFormCreateProgress window{nullptr, [this](const QString& text, const QString& caption, quint32 flags) {
                                   EXPECT_EQ(caption, QStringLiteral("Tavolin"));
                                   shown.push_back({text, flags});
                                   return 1;
                               }};
};

}  // namespace

TEST(OutputProgress, StandAloneWindowShowsItsStagesAndLabels)
{
    ProgressWindow p;
    TFormCreateProgress& w = p.window;
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Verifying Files"));
    EXPECT_EQ(w.Label2->text(), QStringLiteral("Creating Stand-Alone Playable EXE File"));
    // Both shapes start in the palette's button face colour.
    const QColor face = w.palette().color(QPalette::Button);
    EXPECT_EQ(w.Shape1->BrushColor(), face);
    EXPECT_EQ(w.Shape2->BrushColor(), face);

    // Each state and what it turns green; state 2 belongs to the installation build.
    struct Case {
        int state;
        QColor shape1, shape2;
    };
    // The first case shows that packaging reached straight from the start turns nothing green.
    // After verifying, packaging keeps Shape1 green and leaves Shape2 alone; writing then turns
    // Shape2 green.
    for (const Case c : {Case{StatePackaging, face, face}, Case{StateVerifying, Green, face},
                         Case{StatePackaging, Green, face}, Case{StateWriting, Green, Green}}) {
        w.ProgressState(c.state, {});
        EXPECT_EQ(w.Shape1->BrushColor(), c.shape1) << "state " << c.state;
        EXPECT_EQ(w.Shape2->BrushColor(), c.shape2) << "state " << c.state;
        // None of these states closes the window.
        EXPECT_FALSE(w.Closed());
    }
    EXPECT_TRUE(p.shown.empty());
}

TEST(OutputProgress, RangeResetsTheBarAndStepsAdvanceOrSetIt)
{
    ProgressWindow p;
    QProgressBar& bar = *p.window.ProgressBar;
    // A range sets the bar to 0..7 and its value to 0.
    p.window.ProgressRange(7);
    EXPECT_EQ(bar.minimum(), 0);
    EXPECT_EQ(bar.maximum(), 7);
    EXPECT_EQ(bar.value(), 0);
    struct Step {
        int wParam;
        int expected;
    };
    // Traced: wParam 0 adds one (0 to 1, 1 to 2), 5 sets the value to 5, 0 makes it 6, and 2 sets
    // it back down to 2.
    for (const Step s : {Step{0, 1}, Step{0, 2}, Step{5, 5}, Step{0, 6}, Step{2, 2}}) {
        p.window.ProgressStep(s.wParam);
        EXPECT_EQ(bar.value(), s.expected) << "wParam " << s.wParam;
    }
    // A new range resets the value to 0 even after the bar was set to 2.
    p.window.ProgressRange(3);
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(bar.maximum(), 3);
}

TEST(OutputProgress, EndStatesCloseTheWindowAndLaterMessagesAreDropped)
{
    struct Case {
        int state;
        QString path;
        int result;
        QString message;
    };
    // Done closes accepted and shows nothing. A missing file closes rejected with one message
    // giving the path, \r\n, then the halt text.
    const Case cases[] = {
        {StateDone, {}, QDialog::Accepted, {}},
        {StateMissingFile, QStringLiteral("/media/gone.mpg"), QDialog::Rejected,
         QStringLiteral("/media/gone.mpg\r\n does not exist, Processing is halted.")},
    };
    for (const Case& c : cases) {
        // A fresh window for each case, so the closed state and recorded messages of one case
        // cannot affect the next.
        ProgressWindow p;
        p.window.show();
        p.window.ProgressRange(4);
        p.window.ProgressState(c.state, c.path);
        EXPECT_TRUE(p.window.Closed());
        EXPECT_FALSE(p.window.isVisible());
        EXPECT_EQ(p.window.result(), c.result);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(p.shown.empty());
        } else {
            ASSERT_EQ(p.shown.size(), 1u);
            EXPECT_EQ(p.shown[0].Text, c.message);
            // Same flags as the failed-build message below.
            EXPECT_EQ(p.shown[0].Flags, 0x10u);
        }
    }
}

TEST(OutputProgress, AFailedBuildShowsItsReasonAndClosesWithCancel)
{
    ProgressWindow p;
    p.window.show();
    // The reason is shown word for word, and the window ends rejected.
    p.window.BuildFailed(QStringLiteral("Cannot open /out/Sea.exe: Permission denied"));
    ASSERT_EQ(p.shown.size(), 1u);
    EXPECT_EQ(p.shown[0].Text, QStringLiteral("Cannot open /out/Sea.exe: Permission denied"));
    EXPECT_EQ(p.shown[0].Flags, 0x10u);
    EXPECT_EQ(p.window.result(), QDialog::Rejected);
}

TEST(OutputProgress, MessagesFromAWorkerAreHandledOnTheWindowThreadBeforeTheWorkerGoesOn)
{
    ProgressWindow p;
    TFormCreateProgress& w = p.window;
    w.show();
    std::vector<int> seenByWorker;
    std::vector<bool> onWindowThread;
    // Records, for each change of the bar's value, whether it ran on the window's thread.
    QObject::connect(w.ProgressBar, &QProgressBar::valueChanged,
                     [&](int) { onWindowThread.push_back(QThread::currentThread() == w.thread()); });
    // Every progress call below is made from the worker thread, not from the thread that owns the
    // window.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        w.ProgressRange(3);
        for (int i = 0; i < 3; ++i) {
            w.ProgressStep(0);
            // The send has returned: the bar shows the step already.
            seenByWorker.push_back(w.ProgressBar->value());
        }
        w.ProgressState(StateWriting, {});
        // Read straight after ProgressState returns, so 1 means Shape2 was already green.
        seenByWorker.push_back(w.Shape2->BrushColor() == Green ? 1 : 0);
        w.ProgressState(StateDone, {});
        // The window has closed: this one is dropped.
        w.ProgressStep(0);
    }));
    worker->start();
    WaitForThreadEnd(*worker);
    // The steps give 1, 2, 3 and the writing stage gives 1.
    EXPECT_EQ(seenByWorker, (std::vector<int>{1, 2, 3, 1}));
    // Still 3: the step sent after Done did not move the bar.
    EXPECT_EQ(w.ProgressBar->value(), 3);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    for (bool main : onWindowThread)
        EXPECT_TRUE(main);
}

TEST_F(OutputTest, WizardOutputPageTurnsItsThreeStagesGreen)
{
    Start();
    TFormInstall wizard(*form);
    const QColor face = wizard.palette().color(QPalette::Button);
    struct Case {
        int state;
        QColor s1, s2, s4;
    };
    for (const Case c : {Case{StateVerifying, Green, face, face}, Case{StatePackaging, Green, Green, face},
                         Case{StateWriting, Green, Green, Green}}) {
        wizard.ProgressState(c.state, {});
        EXPECT_EQ(wizard.Shape1->BrushColor(), c.s1) << "state " << c.state;
        EXPECT_EQ(wizard.Shape2->BrushColor(), c.s2) << "state " << c.state;
        EXPECT_EQ(wizard.Shape4->BrushColor(), c.s4) << "state " << c.state;
    }
    wizard.ProgressRange(10);
    wizard.ProgressStep(0);
    // As in the progress window, 0 advances the bar from 0 to 1 and 4 sets it to 4.
    wizard.ProgressStep(4);
    EXPECT_EQ(wizard.ProgressBar1->value(), 4);
    EXPECT_EQ(wizard.ProgressBar1->maximum(), 10);
}
