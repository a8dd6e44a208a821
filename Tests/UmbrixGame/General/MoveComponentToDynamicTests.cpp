// The latent dynamic move, frame by frame: easing, the short way round, following a moving
// component, the interpolation switches, stop, return, restart, and components that die.

#include "Engine/GameFramework/GameFlowTestWorld.h"
#include "Engine/Object/ScriptClass.h"
#include "Engine/World/SceneComponent.h"
#include "Support/CapturedDiagnostics.h"
#include "Support/TestMacros.h"
#include "UmbrixGame/General/ExtendedBPFunctionLibrary.h"
#include "UmbrixGame/General/MoveComponentToDynamicAction.h"

#include <cmath>
#include <limits>

namespace
{
using Lib = UExtendedBPFunctionLibrary;

// The script object that owns the move node: records every resumed link.
std::vector<int32>* GResumedLinks = nullptr;
// Builds the owner's class once. The function takes the link number as its single int32 parameter,
// so the handler can read it straight from the start of the parameter block.
UClass* NodeOwnerClass()
{
    static UClass* Class =
        ScriptClass::CreateScriptClass(UObject::StaticClass(), "MoveNodeOwner",
                                       {{"OnMoveDone", [](UObject*, UFunction*, void* Parms)
                                         { GResumedLinks->push_back(*static_cast<int32*>(Parms)); }}})
            .GetValue();
    return Class;
}

// One move node: its owner, its component and its parameters, so a case changes only what it
// is about.
class DynamicMove : public FGameFlowTest
{
protected:
    void SetUp() override { GResumedLinks = &Resumed; }
    void TearDown() override
    {
        // Runs before GResumedLinks is cleared, so a link fired during the teardown would still
        // find its vector.
        FGameFlowTest::TearDown();
        GResumedLinks = nullptr;
    }

    // The world is the outer of the new component. That is what lets a move find its latent action
    // manager; a component without such an outer is the case of ComponentsOutsideAWorldAreIgnored.
    USceneComponent* NewComponent(const FVector& Location = FVector(), const FRotator& Rotation = FRotator())
    {
        auto* C = NewObject<USceneComponent>(World);
        C->SetRelativeLocation(Location);
        C->SetRelativeRotation(Rotation);
        return C;
    }

    // The defaults describe a linear move from the origin to X = 100 in one second, so the X
    // position reads directly as percent of the time: 0.5 seconds gives 50.
    struct FMoveCall
    {
        USceneComponent* Component = nullptr;
        FVector Location{100.f, 0.f, 0.f};
        FRotator Rotation;
        USceneComponent* Moving = nullptr;
        bool bEaseOut = false;
        bool bEaseIn = false;
        bool bInterpLocation = true;
        bool bInterpRotation = true;
        float OverTime = 1.f;
    };

    // Uses the same owner and UUID each time, so a second call reaches the action the first one
    // started, as when a script runs the same node again. A test that needs a fresh move must let
    // the previous one finish first.
    void Call(const FMoveCall& C, EMoveComponentAction::Type Action = EMoveComponentAction::Move)
    {
        Lib::MoveComponentToDynamic(C.Component, C.Location, C.Rotation, C.Moving, C.bEaseOut, C.bEaseIn,
                                    C.bInterpLocation, C.bInterpRotation, C.OverTime, Action,
                                    FLatentActionInfo(Linkage, UUID, "OnMoveDone", Owner));
    }
    // Ticks the world once per frame. Moves advance here and not inside Call, so a test sees the
    // effect of a Call only after a Step.
    void Step(float Seconds, int32 Frames = 1)
    {
        for (int32 I = 0; I < Frames; ++I)
        {
            World->Tick(Seconds);
        }
    }
    int32 NumActions() { return World->GetLatentActionManager().GetNumActions(); }

    // Linkage is the number that arrives in Resumed when the link fires; UUID tells the manager
    // which node an action belongs to. They differ so that a mix-up would show.
    static constexpr int32 Linkage = 7;
    static constexpr int32 UUID = 1234;
    UObject* Owner = NewObject<UObject>(World, NodeOwnerClass());
    std::vector<int32> Resumed;
};

TEST_F(DynamicMove, EasingShapesTheProgress)
{
    struct FCase
    {
        bool bEaseIn;
        bool bEaseOut;
        float Fraction;
        float Alpha;
    };
    // Easing in squares the fraction: 0.75 gives 0.5625. Easing out takes its square root: 0.5
    // gives 0.7071. With both, the first half is 2 * f * f, so 0.25 gives 0.125, and the second
    // half mirrors it: 1 - 2 * 0.25 * 0.25 = 0.875 at 0.75.
    const FCase Cases[] = {
        {false, false, 0.5f, 0.5f},   {true, false, 0.5f, 0.25f},    {false, true, 0.5f, 0.70710678f},
        {true, true, 0.25f, 0.125f},  {true, true, 0.5f, 0.5f},      {true, true, 0.75f, 0.875f},
        {false, false, 0.25f, 0.25f}, {true, false, 0.75f, 0.5625f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "in " << Case.bEaseIn << " out " << Case.bEaseOut << " at " << Case.Fraction);
        EXPECT_NEAR(FMoveComponentToDynamicAction::EaseAlpha(Case.Fraction, Case.bEaseIn, Case.bEaseOut),
                    Case.Alpha, 1e-5f);

        // The same through a running move of 100 units over 4 seconds.
        FMoveCall C;
        C.Component = NewComponent();
        C.bEaseIn = Case.bEaseIn;
        C.bEaseOut = Case.bEaseOut;
        C.OverTime = 4.f;
        Call(C);
        // A single frame covers the whole fraction: 0.25 of 4 seconds is a step of 1 second.
        // Progress depends on the summed time and not on the number of frames.
        Step(Case.Fraction * 4.f);
        EXPECT_NEAR(C.Component->RelativeLocation.X, 100.f * Case.Alpha, 1e-3f);
        // Overshoots the 4 seconds on purpose; the progress is capped at the target. Without this
        // step the next Call would restart the running action, which holds on to its old
        // component.
        Step(4.f); // finish, so the next case starts a new move
        EXPECT_EQ(C.Component->RelativeLocation.X, 100.f) << "the last update snaps onto the target";
    }
    // One link per case: each move ended, and none fired twice.
    EXPECT_EQ(Resumed.size(), std::size(Cases));
}

TEST_F(DynamicMove, CompletesOnTimeAndFiresTheLinkOnce)
{
    FMoveCall C;
    C.Component = NewComponent(FVector(0.f, 0.f, 10.f), FRotator(0.f, 10.f, 0.f));
    C.Location = FVector(100.f, 50.f, 10.f);
    C.Rotation = FRotator(20.f, 30.f, 0.f);
    Call(C);
    EXPECT_EQ(NumActions(), 1);
    Step(0.25f, 3);
    // Three quarters of the way: Y is 50 * 0.75 = 37.5, and Z stays at 10 because start and target
    // agree.
    EXPECT_VECTOR_NEAR(C.Component->RelativeLocation, FVector(75.f, 37.5f, 10.f), 1e-3f);
    // Pitch runs from 0 to 20 and reaches 15; yaw runs from 10 to 30 and reaches 10 + 20 * 0.75 =
    // 25.
    EXPECT_ROTATOR_NEAR(C.Component->RelativeRotation, FRotator(15.f, 25.f, 0.f), 1e-3f);
    EXPECT_TRUE(Resumed.empty());
    Step(0.25f);
    // Zero tolerance, because the last update writes the target itself and not an interpolated
    // value with rounding in it.
    EXPECT_VECTOR_NEAR(C.Component->RelativeLocation, C.Location, 0.f);
    EXPECT_ROTATOR_NEAR(C.Component->RelativeRotation, C.Rotation, 0.f);
    EXPECT_EQ(Resumed, std::vector<int32>{Linkage});
    EXPECT_EQ(NumActions(), 0);
    // Runs on for another second to show that the finished action is gone and its link does not
    // fire again.
    Step(0.25f, 4);
    EXPECT_EQ(Resumed.size(), 1u);
}

TEST_F(DynamicMove, TurnsTheShortWayRound)
{
    FMoveCall C;
    C.Component = NewComponent(FVector(), FRotator(0.f, 170.f, 0.f));
    C.Location = FVector();
    C.Rotation = FRotator(0.f, -170.f, 0.f);
    Call(C);
    Step(0.5f);
    EXPECT_NEAR(C.Component->RelativeRotation.Yaw, 180.f, 1e-3f)
        << "+20 degrees through 180, not -340 through 0";
    Step(0.5f);
    // The end is the target as the caller wrote it, -170, and not the equal angle 170 + 20 = 190.
    EXPECT_EQ(C.Component->RelativeRotation.Yaw, -170.f);

    // A half turn can go either way; both signs give +180, so the lower end of the range is open.
    // Whole turns drop out: 730 - 10 = 720 gives 0. From -90 to 100 is 190, which is shorter as
    // -170.
    EXPECT_FLOAT_EQ(FMoveComponentToDynamicAction::ShortestAngleDelta(0.f, 180.f), 180.f);
    EXPECT_FLOAT_EQ(FMoveComponentToDynamicAction::ShortestAngleDelta(0.f, -180.f), 180.f) << "(-180, 180]";
    EXPECT_FLOAT_EQ(FMoveComponentToDynamicAction::ShortestAngleDelta(10.f, 730.f), 0.f);
    EXPECT_FLOAT_EQ(FMoveComponentToDynamicAction::ShortestAngleDelta(-90.f, 100.f), -170.f);
}

TEST_F(DynamicMove, TargetFollowsTheMovingComponent)
{
    // Its distance from the origin must not matter: what counts is how far it moves after the
    // call, so the first half second still ends at 50.
    USceneComponent* Platform = NewComponent(FVector(500.f, 0.f, 0.f));
    FMoveCall C;
    C.Component = NewComponent();
    C.Moving = Platform;
    Call(C);
    Step(0.5f);
    EXPECT_VECTOR_NEAR(C.Component->RelativeLocation, FVector(50.f, 0.f, 0.f), 1e-3f);
    Platform->SetRelativeLocation(FVector(600.f, 0.f, 0.f)); // 100 along X during the move
    Step(0.25f);
    // The component's own progress is 75 and the platform's shift of 100 is added in full: 175. If
    // the shift only moved the target, the result would be 0.75 * 200 = 150. The moved component
    // therefore jumps along with the platform at once.
    EXPECT_VECTOR_NEAR(C.Component->RelativeLocation, FVector(175.f, 0.f, 0.f), 1e-3f);
    Step(0.25f);
    EXPECT_VECTOR_NEAR(C.Component->RelativeLocation, FVector(200.f, 0.f, 0.f), 0.f)
        << "target + 100 along X";
}

TEST_F(DynamicMove, SwitchedOffChannelsAreNeverWritten)
{
    USceneComponent* Platform = NewComponent(FVector(500.f, 0.f, 0.f));
    FMoveCall NoLocation;
    NoLocation.Component = NewComponent(FVector(1.f, 2.f, 3.f));
    NoLocation.Rotation = FRotator(0.f, 90.f, 0.f);
    NoLocation.Moving = Platform; // ignored without location interpolation
    NoLocation.bInterpLocation = false;
    Call(NoLocation);
    Step(0.5f);
    // Would shift the location by 400 if the moving component were still followed.
    Platform->SetRelativeLocation(FVector(900.f, 0.f, 0.f));
    // Written past the setter in the middle of the move: a single write by the action, even of the
    // start location, would destroy this value.
    NoLocation.Component->RelativeLocation = FVector(7.f, 8.f, 9.f); // moved by someone else meanwhile
    Step(0.5f);
    EXPECT_VECTOR_NEAR(NoLocation.Component->RelativeLocation, FVector(7.f, 8.f, 9.f), 0.f);
    EXPECT_ROTATOR_NEAR(NoLocation.Component->RelativeRotation, FRotator(0.f, 90.f, 0.f), 0.f);

    FMoveCall NoRotation;
    NoRotation.Component = NewComponent(FVector(), FRotator(5.f, 6.f, 7.f));
    NoRotation.Rotation = FRotator(0.f, 90.f, 0.f);
    NoRotation.bInterpRotation = false;
    // The first move has finished, so the shared UUID starts a new action here, with its own
    // component and switches.
    Call(NoRotation);
    Step(0.5f, 2);
    EXPECT_VECTOR_NEAR(NoRotation.Component->RelativeLocation, NoRotation.Location, 0.f);
    EXPECT_ROTATOR_NEAR(NoRotation.Component->RelativeRotation, FRotator(5.f, 6.f, 7.f), 0.f);
    // Both moves fire their link: a switched-off channel does not affect timing or completion.
    EXPECT_EQ(Resumed.size(), 2u);
}

TEST_F(DynamicMove, ZeroOrNegativeOrNaNTimeFinishesAtTheFirstUpdate)
{
    // NaN makes every ordered comparison false, so a plain test of elapsed time against the
    // duration would not end such a move. It has to be handled like zero.
    for (float OverTime : {0.f, -1.f, std::numeric_limits<float>::quiet_NaN()})
    {
        SCOPED_TRACE(OverTime);
        Resumed.clear();
        FMoveCall C;
        C.Component = NewComponent();
        C.OverTime = OverTime;
        Call(C);
        EXPECT_EQ(C.Component->RelativeLocation.X, 0.f) << "nothing moves before the first update";
        Step(0.1f);
        // A step of 0.1 seconds is enough for the full 100 units, since no time is left to
        // interpolate over.
        EXPECT_EQ(C.Component->RelativeLocation.X, 100.f);
        EXPECT_EQ(Resumed, std::vector<int32>{Linkage});
    }
}

TEST_F(DynamicMove, StopLeavesTheComponentAndFiresAtTheNextUpdate)
{
    FMoveCall C;
    C.Component = NewComponent();
    Call(C);
    Step(0.5f);
    Call(C, EMoveComponentAction::Stop);
    // Stop does not resume the script from inside the call; the link waits for the next update.
    EXPECT_TRUE(Resumed.empty());
    Step(0.25f);
    // The extra quarter second would have taken a running move to 75; the component stays where
    // Stop found it.
    EXPECT_NEAR(C.Component->RelativeLocation.X, 50.f, 1e-3f);
    EXPECT_EQ(Resumed, std::vector<int32>{Linkage});
    EXPECT_EQ(NumActions(), 0);
}

TEST_F(DynamicMove, StopOrReturnWithoutARunningMoveDoNothing)
{
    FMoveCall C;
    C.Component = NewComponent();
    Call(C, EMoveComponentAction::Stop);
    Call(C, EMoveComponentAction::Return);
    // Outside the values 0 to 2 of Move, Stop and Return; it must not be taken for a Move and
    // start one.
    Call(C, static_cast<EMoveComponentAction::Type>(7));
    // Checked before stepping, so an action that was added and dropped again on its first update
    // would be caught too.
    EXPECT_EQ(NumActions(), 0);
    Step(0.5f, 4);
    EXPECT_TRUE(Resumed.empty());
    EXPECT_EQ(C.Component->RelativeLocation.X, 0.f);
}

TEST_F(DynamicMove, ReturnGoesBackInTheTimeTheMoveHasRun)
{
    FMoveCall C;
    C.Component = NewComponent();
    C.OverTime = 2.f;
    Call(C);
    Step(0.2f, 4); // 40% of the way: 0.8 seconds
    EXPECT_NEAR(C.Component->RelativeLocation.X, 40.f, 1e-3f);
    // The call still carries the target of 100 and the 2 seconds, but neither is used: the way
    // back ends at the recorded start and takes the 0.8 seconds already run.
    Call(C, EMoveComponentAction::Return);
    Step(0.2f, 2);
    // After 0.4 of 0.8 seconds half of the 40 units are undone. Over the full 2 seconds it would
    // still be at 32.
    EXPECT_NEAR(C.Component->RelativeLocation.X, 20.f, 1e-3f);
    EXPECT_TRUE(Resumed.empty());
    Step(0.2f, 2);
    EXPECT_NEAR(C.Component->RelativeLocation.X, 0.f, 1e-4f) << "ends where the move started";
    EXPECT_EQ(Resumed, std::vector<int32>{Linkage}) << "after 0.8 seconds";
}

TEST_F(DynamicMove, ReturnBeforeTheFirstUpdateSnapsBack)
{
    FMoveCall C;
    C.Component = NewComponent(FVector(5.f, 0.f, 0.f), FRotator(0.f, 45.f, 0.f));
    C.Rotation = FRotator(0.f, 90.f, 0.f);
    Call(C);
    // No time has run yet, so the return has a duration of 0 and completes at the next update,
    // like a move with zero time.
    Call(C, EMoveComponentAction::Return);
    Step(0.1f);
    // Target and rotation of the abandoned move leave no trace: the pose is exactly that from
    // before the first call.
    EXPECT_VECTOR_NEAR(C.Component->RelativeLocation, FVector(5.f, 0.f, 0.f), 0.f);
    EXPECT_ROTATOR_NEAR(C.Component->RelativeRotation, FRotator(0.f, 45.f, 0.f), 0.f);
    EXPECT_EQ(Resumed, std::vector<int32>{Linkage});
}

TEST_F(DynamicMove, RestartTakesNewStartValuesButKeepsTheMovedComponent)
{
    FMoveCall C;
    C.Component = NewComponent();
    Call(C);
    Step(0.5f);

    FMoveCall Restart = C;
    // Only the pose of this component is used, as the new start; the action goes on moving the
    // component it was created with.
    Restart.Component = NewComponent(FVector(0.f, 200.f, 0.f));
    Restart.Location = FVector(0.f, 0.f, 0.f);
    Call(Restart);
    EXPECT_EQ(NumActions(), 1) << "one move per node";
    Step(0.5f);
    // The first component now goes from the second one's pose to the new target.
    EXPECT_VECTOR_NEAR(C.Component->RelativeLocation, FVector(0.f, 100.f, 0.f), 1e-3f);
    EXPECT_VECTOR_NEAR(Restart.Component->RelativeLocation, FVector(0.f, 200.f, 0.f), 0.f) << "never moved";
    Step(0.5f);
    EXPECT_VECTOR_NEAR(C.Component->RelativeLocation, FVector(), 0.f);
    // The interrupted first run fires no link of its own; the restarted action fires once, at its
    // end.
    EXPECT_EQ(Resumed, std::vector<int32>{Linkage});
}

TEST_F(DynamicMove, RestartWithAnotherMovingComponentResamplesItsStart)
{
    USceneComponent* First = NewComponent(FVector(0.f, 0.f, 0.f));
    USceneComponent* Second = NewComponent(FVector(1000.f, 0.f, 0.f));
    FMoveCall C;
    C.Component = NewComponent();
    C.Moving = First;
    Call(C);
    Step(0.5f);

    FMoveCall Restart = C;
    // The restart samples the start location from Second, 1000, but the action keeps following
    // First, which stands at 0.
    Restart.Moving = Second;
    Call(Restart);
    // The offset is the recorded (first) component's location minus the second's sample.
    Step(1.f);
    // The offset is 0 - 1000 = -1000, so the target of 100 ends at -900 although neither moving
    // component moved.
    EXPECT_VECTOR_NEAR(C.Component->RelativeLocation, FVector(100.f - 1000.f, 0.f, 0.f), 0.f);
}

TEST_F(DynamicMove, MovedComponentDestroyedMidMoveKeepsTimeAndFires)
{
    FMoveCall C;
    C.Component = NewComponent();
    Call(C);
    Step(0.5f);
    // From here on the test reads just the links: once collected, C.Component no longer points to
    // a live object.
    C.Component->MarkPendingKill();
    Step(0.25f); // the world collects it after this frame
    // 0.75 of 1 second has run, so losing the component neither ends the move early nor fires its
    // link at once.
    EXPECT_TRUE(Resumed.empty());
    Step(0.25f);
    EXPECT_EQ(Resumed, std::vector<int32>{Linkage}) << "fires when the move's time is up";
    EXPECT_EQ(NumActions(), 0);
}

TEST_F(DynamicMove, MovingComponentDestroyedMidMoveKeepsItsLastOffset)
{
    USceneComponent* Platform = NewComponent();
    FMoveCall C;
    C.Component = NewComponent();
    C.Moving = Platform;
    Call(C);
    // Moved after the call but before the first update: the reference location is sampled by the
    // call, so this counts as an offset of 30 along Y.
    Platform->SetRelativeLocation(FVector(0.f, 30.f, 0.f));
    Step(0.5f);
    Platform->MarkPendingKill();
    // Two separate steps, so the action updates once with the component marked for destruction and
    // once after the world has collected it.
    Step(0.25f);
    Step(0.25f);
    // The last offset of 30 stays in the target; dropping it would pull the component back to Y =
    // 0 at the end.
    EXPECT_VECTOR_NEAR(C.Component->RelativeLocation, FVector(100.f, 30.f, 0.f), 0.f);
    EXPECT_EQ(Resumed, std::vector<int32>{Linkage});
}

// The module ignores both without a word; the engine's latent actions report them.
TEST_F(DynamicMove, LinksThatCannotFireAreReported)
{
    // Created before the first call, so that it also covers the move that must report nothing.
    FCapturedDiagnostics Captured;
    FMoveCall C;
    C.Component = NewComponent();
    Call(C);
    Step(1.f);
    EXPECT_TRUE(Captured.Reports.empty()) << "a move with a link that fires reports nothing";

    // No callback target: the action never runs.
    Lib::MoveComponentToDynamic(C.Component, FVector(500.f, 0.f, 0.f), C.Rotation, nullptr, false, false,
                                true, true, 1.f, EMoveComponentAction::Move,
                                FLatentActionInfo(Linkage, UUID, "OnMoveDone", nullptr));
    // The missing target is reported by the call itself, before any frame has run. The ASSERT
    // guards the index below.
    ASSERT_EQ(Captured.Reports.size(), 1u);
    EXPECT_EQ(Captured.Reports[0].Kind, EDiagnosticKind::Ignored);
    EXPECT_EQ(Captured.Texts()[0], "latent actions: FMoveComponentToDynamicAction (UUID 1234) has no "
                                   "LatentInfo.CallbackTarget: ignored, it never runs and no link fires");
    // Twice the time the ignored move would have needed to reach 500.
    Step(1.f, 2);
    EXPECT_VECTOR_NEAR(C.Component->RelativeLocation, FVector(100.f, 0.f, 0.f), 0.f) << "nothing moved";

    // A function the target lacks: the move runs, the link is reported when it would fire.
    Lib::MoveComponentToDynamic(C.Component, FVector(200.f, 0.f, 0.f), C.Rotation, nullptr, false, false,
                                true, true, 0.5f, EMoveComponentAction::Move,
                                FLatentActionInfo(3, 99, "NoSuchFunction", Owner));
    Step(0.25f);
    EXPECT_EQ(Captured.Reports.size(), 1u) << "nothing to report before the move finishes";
    Step(0.25f);
    // The missing function costs just the link; the move itself reaches its target.
    EXPECT_VECTOR_NEAR(C.Component->RelativeLocation, FVector(200.f, 0.f, 0.f), 0.f);
    ASSERT_EQ(Captured.Reports.size(), 2u);
    EXPECT_EQ(Captured.Reports[1].Subject, Owner);
    EXPECT_EQ(Captured.Texts()[1], "latent actions: the link's ExecutionFunction 'NoSuchFunction' is not a "
                                   "function of MoveNodeOwner '" +
                                       Owner->GetName() +
                                       "': the finished action's link (Linkage 3) is ignored");
    EXPECT_EQ(Resumed, std::vector<int32>{Linkage}) << "only the first move's link fired";
}

TEST_F(DynamicMove, ComponentsOutsideAWorldAreIgnored)
{
    FMoveCall C; // no component
    Call(C);
    // The owner does live in the world, yet no action is added: it is the component's world that a
    // move runs in.
    C.Component = NewObject<USceneComponent>(); // in the transient package, no world
    Call(C);
    EXPECT_EQ(NumActions(), 0);
    Step(1.f);
    EXPECT_TRUE(Resumed.empty());
}
} // namespace
