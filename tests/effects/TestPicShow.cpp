/*
 * Drives TPicShow, which plays a transition from the frame on show to a newly set picture as Steps
 * frames spaced Delay ms apart, emitting FrameReady for each and Finished at the end. Its timers
 * and QSignalSpy::wait need a QCoreApplication, which the fixture creates once for the whole
 * program. The tests cover defaults and clamping, a run without a picture, a full run checked
 * against RenderTransition, the spacing of steps, Stop, destruction while running and a restart
 * while busy.
 */
#include "effects/TPicShow.h"

#include "TestPictures.h"
#include "effects/TransitionRenderer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// argc and argv are static because QCoreApplication requires them to stay valid for as long as it
// exists.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "tavolin_effects_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);  // lives for the whole test program
}

// Compares width * 4 bytes per scan line, so both images must have 4-byte pixels; any padding
// after a row is ignored.
bool SamePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), static_cast<std::size_t>(a.width()) * 4) != 0)
            return false;
    return true;
}

class PicShow : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
};

TEST_F(PicShow, DefaultsAndLimits)
{
    TPicShow show;
    EXPECT_EQ(show.Style(), 1);
    EXPECT_EQ(show.Delay(), 40);
    EXPECT_EQ(show.Steps(), DefaultTransitionSteps);
    EXPECT_FALSE(show.Busy());
    EXPECT_TRUE(show.CurrentFrame().isNull());
    // Delay is clamped to 1..1000 ms and Steps to at least 1.
    show.SetDelay(0);
    EXPECT_EQ(show.Delay(), 1);
    show.SetDelay(5000);
    EXPECT_EQ(show.Delay(), 1000);
    show.SetSteps(0);
    EXPECT_EQ(show.Steps(), 1);
}

TEST_F(PicShow, WithoutAPictureNothingStarts)
{
    TPicShow show;
    QSignalSpy finished(&show, &TPicShow::Finished);
    show.Execute();
    EXPECT_FALSE(show.Busy());
    // Lets any queued Finished arrive before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(PicShow, PlaysEveryStepAndEndsOnThePicture)
{
    TPicShow show;
    show.SetStyle(84);
    show.SetDelay(1);
    show.SetSteps(6);
    const QImage a = DetailedPictureA(40, 30);
    const QImage b = DetailedPictureB(40, 30);
    QSignalSpy frames(&show, &TPicShow::FrameReady);
    QSignalSpy finished(&show, &TPicShow::Finished);

    // The first run starts from the background colour and ends on A.
    show.SetBackgroundColor(qRgb(10, 20, 30));
    show.SetPicture(a);
    show.Execute();
    EXPECT_TRUE(show.Busy());
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(frames.count(), 6);
    EXPECT_EQ(frames.at(0).at(0).value<QImage>().pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_FALSE(show.Busy());
    EXPECT_TRUE(SamePixels(show.CurrentFrame(), a));

    // The second run goes from A to B through the effect's own frames.
    frames.clear();
    show.SetPicture(b);
    show.Execute();
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_EQ(frames.count(), 6);
    QImage expected;
    // Frame index 2 matches step 3 of 6, so the six frames are steps 1 to 6, and Seed() reports
    // the seed the run drew with.
    ASSERT_TRUE(RenderTransition(84, a, b, 3, 6, show.Seed(), expected));
    EXPECT_TRUE(SamePixels(frames.at(2).at(0).value<QImage>(), expected));
    EXPECT_TRUE(SamePixels(show.CurrentFrame(), b));
    // The finished spy was never cleared, so it counts both runs.
    EXPECT_EQ(finished.count(), 2);
}

TEST_F(PicShow, StepsAreAtLeastTheDelayApart)
{
    TPicShow show;
    show.SetDelay(30);
    show.SetSteps(4);
    show.SetPicture(DetailedPictureA(20, 10));
    QSignalSpy finished(&show, &TPicShow::Finished);
    QElapsedTimer timer;
    timer.start();
    show.Execute();
    ASSERT_TRUE(finished.wait(10000));
    // Three waits of 30 ms separate four steps.
    EXPECT_GE(timer.elapsed(), 90);
}

TEST_F(PicShow, StopEndsTheRunAndDropsQueuedFrames)
{
    TPicShow show;
    show.SetDelay(1000);
    show.SetSteps(50);
    show.SetPicture(DetailedPictureA(20, 10));
    QSignalSpy frames(&show, &TPicShow::FrameReady);
    QSignalSpy finished(&show, &TPicShow::Finished);
    show.Execute();
    ASSERT_TRUE(frames.wait(10000));  // the first step comes at once
    // Stop takes effect at once: Busy is false before any event is processed, no queued frame is
    // delivered afterwards, Finished never fires and the last frame stays on show.
    show.Stop();
    EXPECT_FALSE(show.Busy());
    const int delivered = frames.count();
    QCoreApplication::processEvents();
    EXPECT_EQ(frames.count(), delivered);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(show.CurrentFrame().isNull());
}

TEST_F(PicShow, DestroyingARunningShowStopsIt)
{
    auto show = std::make_unique<TPicShow>();
    show->SetDelay(1000);
    show->SetSteps(100);
    show->SetPicture(DetailedPictureA(20, 10));
    show->Execute();
    EXPECT_TRUE(show->Busy());
    show.reset();  // must not hang or crash
    QCoreApplication::processEvents();
    SUCCEED();
}

TEST_F(PicShow, ExecuteWhileBusyRestartsFromTheFrameOnShow)
{
    TPicShow show;
    show.SetDelay(200);
    show.SetSteps(20);
    show.SetPicture(DetailedPictureA(20, 10));
    QSignalSpy frames(&show, &TPicShow::FrameReady);
    QSignalSpy finished(&show, &TPicShow::Finished);
    show.Execute();
    ASSERT_TRUE(frames.wait(10000));
    show.SetDelay(1);
    show.SetPicture(DetailedPictureB(20, 10));
    // Executing while busy restarts from the frame on show with the new picture and delay; the
    // interrupted run emits no Finished, so exactly one arrives.
    show.Execute();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(SamePixels(show.CurrentFrame(), DetailedPictureB(20, 10)));
}

}  // namespace
