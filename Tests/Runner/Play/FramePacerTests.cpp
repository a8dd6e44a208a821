// A window play's pace: the ticks each displayed frame runs for how long the frames take, and the
// stats line that shows them.

#include "Runner/Play/FramePacer.h"
#include "Runner/Play/PlayWindow.h"

#include <gtest/gtest.h>

namespace
{
constexpr double Step = 1.0 / 60.0;

// Frames of FrameSteps steps of drawing each (waiting as the pacer says): the ticks of each.
std::vector<int32> Ticks(FFramePacer& Pacer, double FrameSteps, int32 Frames, double& Now)
{
    std::vector<int32> Out;
    for (int32 I = 0; I < Frames; ++I)
    {
        Now += Pacer.WaitBefore(Now);
        Out.push_back(Pacer.TicksAt(Now));
        Now += FrameSteps * Step;
    }
    return Out;
}
} // namespace

TEST(FramePacer, RunsTheTicksRealTimeOwesUpToTheCapThenSlowsTheGame)
{
    struct FCase
    {
        double FrameSteps; // how long drawing a frame takes, in steps
        int32 ExpectedTicks;
        bool bDrops; // the game falls behind real time
    };
    for (const FCase& Case : {FCase{0.25, 1, false}, FCase{1.0, 1, false}, FCase{3.0, 3, false},
                              FCase{4.0, 4, false}, FCase{10.0, 4, true}})
    {
        SCOPED_TRACE(Case.FrameSteps);
        FFramePacer Pacer(Step, FPlayWindow::MaxTicksPerFrame);
        double Now = 100.0;
        const std::vector<int32> All = Ticks(Pacer, Case.FrameSteps, 30, Now);
        EXPECT_EQ(All.front(), 1) << "the first frame plays one tick at once";
        for (size_t I = 2; I < All.size(); ++I)
        {
            EXPECT_EQ(All[I], Case.ExpectedTicks) << "frame " << I;
        }
        EXPECT_EQ(Pacer.GetDroppedSeconds() > 0.0, Case.bDrops);
    }
}

TEST(FramePacer, WaitsForTheNextTickWhenDrawingIsFast)
{
    FFramePacer Pacer(Step, FPlayWindow::MaxTicksPerFrame);
    EXPECT_EQ(Pacer.WaitBefore(5.0), 0.0);
    EXPECT_EQ(Pacer.TicksAt(5.0), 1);
    EXPECT_NEAR(Pacer.WaitBefore(5.0 + Step / 4.0), Step * 0.75, 1e-12);
    EXPECT_NEAR(Pacer.WaitBefore(5.0 + Step), 0.0, 1e-12);
}

TEST(FramePacer, TheStatsLineShowsTheTicksOfTheFrame)
{
    char Line[128];
    FormatStatsLine(Line, sizeof(Line), 166.7, 4, 6, 0.4);
    EXPECT_STREQ(Line, "frame 166.7 ms   ticks 4   draw calls 6   speed 0.40x");
}
