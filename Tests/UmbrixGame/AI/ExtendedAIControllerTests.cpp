/*
 * Checks the game's AI controller through the components it creates, the behaviour trees it runs
 * and the library call that stops them. The tree tests share one fixture: a move task is followed
 * by a task that counts its runs, so the count tells whether the sequence got past the move. A
 * test builds the tree, starts it with RunBehaviorTree and then steps the world, since the checks
 * read what the tick did. The stock move task runs on the same goal as a contrast.
 */
#include "AITestClasses.h"
#include "AIWorldFixture.h"
#include "Engine/AI/BehaviorTree.h"
#include "Engine/AI/BehaviorTreeComponent.h"
#include "Engine/AI/NavigationComponent.h"
#include "Engine/AI/PawnActionsComponent.h"
#include "Support/CapturedDiagnostics.h"
#include "UmbrixGame/AI/BTTask_MoveToForceSuccess.h"
#include "UmbrixGame/General/ExtendedBPFunctionLibrary.h"

#include <gtest/gtest.h>

// --- Default subobjects -----------------------------------------------------------------------------

TEST(ExtendedAIController, PathFollowingComponentIsTheGamesOthersAreTheEngines)
{
    struct FCase
    {
        UClass* ControllerClass;
        UClass* ExpectedFollowerClass;
    };
    // The engine's own controller is the control row: it must keep the plain follower, so the
    // replacement belongs to the game's class alone.
    const FCase Cases[] = {
        {AExtendedAIController::StaticClass(), UExtendedPathFollowingComponent::StaticClass()},
        {AAIController::StaticClass(), UPathFollowingComponent::StaticClass()}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.ControllerClass->GetName());
        auto* Controller = NewObject<AAIController>(nullptr, Case.ControllerClass);
        UPathFollowingComponent* Follower = Controller->GetPathFollowingComponent();
        ASSERT_NE(Follower, nullptr);
        EXPECT_EQ(Follower->GetClass(), Case.ExpectedFollowerClass);
        // The replacement keeps the engine's subobject name; only its class differs.
        EXPECT_EQ(Follower->GetName(), "PathFollowingComponent");
        EXPECT_EQ(Follower->GetOuter(), Controller);
        ASSERT_NE(Controller->GetNavComponent(), nullptr);
        EXPECT_EQ(Controller->GetNavComponent()->GetClass(), UNavigationComponent::StaticClass());
        EXPECT_EQ(Controller->GetNavComponent()->GetName(), "NavComponent");
        ASSERT_NE(Controller->GetActionsComp(), nullptr);
        EXPECT_EQ(Controller->GetActionsComp()->GetClass(), UPawnActionsComponent::StaticClass());
        EXPECT_EQ(Controller->GetActionsComp()->GetName(), "ActionsComp");
        EXPECT_EQ(Controller->BrainComponent, nullptr);
        Controller->MarkPendingKill();
    }
    CollectGarbage();
}

// --- The force-success move task in a tree --------------------------------------------------------

class ForceSuccessTreeTest : public AIWorldTest
{
protected:
    // The base SetUp must run first, because it creates the World that the extra floor and the
    // character are added to.
    void SetUp() override
    {
        AIWorldTest::SetUp();
        // A second floor beyond a 3 m gap: standing room the first floor does not connect to.
        World->AddStaticBox(FVector(4500.f, 0.f, -25.f), FVector(1000.f, 400.f, 25.f));
        SpawnAI();
        Tree = NewObject<UBehaviorTree>();
    }
    void TearDown() override
    {
        // The tree is marked before the base TearDown, because that is where garbage is collected.
        Tree->MarkPendingKill();
        AIWorldTest::TearDown();
    }
    // A tree: move to Goal with MoveTaskClass, then record that the sequence went on.
    UTestRecordTask* BuildTree(UClass* MoveTaskClass, FVector Goal)
    {
        // The task is created from the class passed in but handled as the engine's base type, so
        // one builder serves both the stock and the force-success task. It must be added before
        // the recording task, which the sequence reaches only if the move succeeds.
        auto* Move = Tree->AddTask<UBTTask_MoveTo>(MoveTaskClass);
        Move->GoalLocation = Goal;
        Move->AcceptableRadius = 50.f;
        return Tree->AddTask<UTestRecordTask>();
    }
    // Null until RunBehaviorTree has given the controller a brain, and also null for a brain that
    // is not a behaviour tree component.
    UBehaviorTreeComponent* Brain() const { return Cast<UBehaviorTreeComponent>(Controller->BrainComponent); }

    // The middle of the second floor, which spans X 3500 to 5500; the first ends at X 3000. The
    // point is on the navmesh, but no path leads to it.
    static constexpr FVector Unreachable = FVector(4500.f, 0.f, 88.f);
    UBehaviorTree* Tree = nullptr;
};

// One step is enough: the move is refused at once, the task turns that into success, and the next
// task runs in the same tick. The idle follower shows that no move was started.
TEST_F(ForceSuccessTreeTest, UnreachableGoalLetsTheTreeGoOn)
{
    UTestRecordTask* After = BuildTree(UBTTask_MoveToForceSuccess::StaticClass(), Unreachable);
    ASSERT_TRUE(Controller->RunBehaviorTree(Tree));
    Step();
    EXPECT_EQ(After->Executions, 1) << "no path: the move task counts as succeeded";
    EXPECT_EQ(Follower()->GetStatus(), EPathFollowingStatus::Idle);
}

// The tree sees only a failed move; the engine reports why the move did not start.
TEST_F(ForceSuccessTreeTest, MovesThatCannotStartAreReportedWithTheReason)
{
    struct FCase
    {
        FVector Goal;
        const char* Reason;
    };
    // The two goals fail for different reasons: one is on the navmesh but cut off, the other is
    // off it altogether. The first text stops at "from " because the start location comes next,
    // hence the prefix comparison.
    const FCase Cases[] = {
        {Unreachable, "MoveToLocation: the move to (4500.0, 0.0, 88.0) does not start: no path leads from "},
        {FVector(90000.f, 0.f, 88.f),
         "MoveToLocation: the move to (90000.0, 0.0, 88.0) does not start: end (90000, 0, 88) is not on the "
         "navmesh"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Reason);
        // Created anew in each pass, so the count of one report covers this case only.
        FCapturedDiagnostics Captured;
        EXPECT_EQ(Controller->MoveToLocation(Case.Goal, 50.f), EPathFollowingRequestResult::Failed);
        ASSERT_EQ(Captured.Reports.size(), 1u);
        EXPECT_EQ(Captured.Reports[0].Subject, Controller);
        EXPECT_TRUE(Captured.Texts()[0].starts_with(Case.Reason)) << Captured.Texts()[0];
    }
    // The counterpart: a goal 300 units along the same floor starts normally and must report
    // nothing.
    FCapturedDiagnostics Captured;
    EXPECT_EQ(Controller->MoveToLocation(StartLocation + FVector(300.f, 0.f, 0.f), 50.f),
              EPathFollowingRequestResult::RequestSuccessful);
    EXPECT_TRUE(Captured.Reports.empty());
}

// Same tree and goal with the stock task, which shows that the success in the test above comes
// from the force-success class.
TEST_F(ForceSuccessTreeTest, EngineMoveToFailsTheTreeOnTheSameGoal)
{
    UTestRecordTask* After = BuildTree(UBTTask_MoveTo::StaticClass(), Unreachable);
    ASSERT_TRUE(Controller->RunBehaviorTree(Tree));
    Step();
    EXPECT_EQ(After->Executions, 0);
    EXPECT_EQ(Brain()->GetLastTreeResult(), EBTNodeResult::Failed);
}

TEST_F(ForceSuccessTreeTest, GoalAlreadyReachedSucceedsAtOnce)
{
    UTestRecordTask* After = BuildTree(UBTTask_MoveToForceSuccess::StaticClass(), StartLocation);
    ASSERT_TRUE(Controller->RunBehaviorTree(Tree));
    Step();
    EXPECT_EQ(After->Executions, 1);
}

TEST_F(ForceSuccessTreeTest, ReachableGoalStaysInProgressThenCompletes)
{
    UTestRecordTask* After = BuildTree(UBTTask_MoveToForceSuccess::StaticClass(), GoalLocation);
    ASSERT_TRUE(Controller->RunBehaviorTree(Tree));
    Step();
    ASSERT_NE(Brain(), nullptr);
    // BuildTree adds the move first, so Tasks[0] is the move task.
    EXPECT_EQ(Brain()->GetActiveTask(), Tree->Tasks[0]) << "the move runs: InProgress";
    EXPECT_EQ(Follower()->GetStatus(), EPathFollowingStatus::Moving);
    // The goal is 2600 units away, too far for one second, so the recording task must not have run
    // yet.
    Simulate(1.f);
    EXPECT_EQ(After->Executions, 0);
    // The 15 seconds are only a cap. SimulateMove takes no further step once the status leaves
    // Moving, so the count below must already have risen in the arrival frame.
    SimulateMove(15.f); // trees tick after path followers: the task sees the arrival in its frame
    EXPECT_EQ(Follower()->GetLastMoveResult(), EPathFollowingResult::Success);
    EXPECT_EQ(After->Executions, 1);
}

TEST_F(ForceSuccessTreeTest, MoveThatStartsAndFailsLaterFailsTheTree)
{
    UTestRecordTask* After = BuildTree(UBTTask_MoveToForceSuccess::StaticClass(), GoalLocation);
    ASSERT_TRUE(Controller->RunBehaviorTree(Tree));
    Step();
    ASSERT_EQ(Follower()->GetStatus(), EPathFollowingStatus::Moving);
    // Called between frames, so the task learns of the abort only in the step that follows.
    Controller->StopMovement(); // the move ends Aborted, outside the task
    Step();
    EXPECT_EQ(After->Executions, 0) << "only the immediate result is forced to success";
    EXPECT_EQ(Brain()->GetLastTreeResult(), EBTNodeResult::Failed);
}

// --- StopBehaviorTree ----------------------------------------------------------------------------------

TEST_F(ForceSuccessTreeTest, StopBehaviorTreeStopsARunningTreeAndItStaysStopped)
{
    UTestRecordTask* After = BuildTree(UBTTask_MoveToForceSuccess::StaticClass(), GoalLocation);
    ASSERT_TRUE(Controller->RunBehaviorTree(Tree));
    // Half a second puts the tree in the middle of its move, so the stop has a running task to
    // abort.
    Simulate(0.5f);
    ASSERT_TRUE(Brain()->IsRunning());
    ASSERT_EQ(Follower()->GetStatus(), EPathFollowingStatus::Moving);

    UExtendedBPFunctionLibrary::StopBehaviorTree(Controller);
    EXPECT_FALSE(Brain()->IsRunning());
    EXPECT_EQ(Brain()->GetInstanceCount(), 0);
    EXPECT_FALSE(Brain()->HasPendingExecution());
    EXPECT_EQ(Follower()->GetStatus(), EPathFollowingStatus::Idle) << "aborting the move task stops the move";

    // As long as the reachable-goal test allows for the whole trip, so a tree that still ran would
    // have time to arrive and raise the count.
    Simulate(15.f);
    EXPECT_FALSE(Brain()->IsRunning());
    EXPECT_EQ(After->Executions, 0);
    // The trip is 2600 units, so more than 1000 left means the character covered less than 1600.
    EXPECT_GT((Character->GetActorLocation() - GoalLocation).Size2D(), 1000.f);

    ASSERT_TRUE(Controller->RunBehaviorTree(Tree));
    Step();
    EXPECT_TRUE(Brain()->IsRunning()) << "until something starts it again";
}

TEST_F(ForceSuccessTreeTest, StopBehaviorTreeLeavesOtherBrainsAlone)
{
    UExtendedBPFunctionLibrary::StopBehaviorTree(nullptr);
    UExtendedBPFunctionLibrary::StopBehaviorTree(Controller); // no brain yet
    EXPECT_EQ(Controller->BrainComponent, nullptr);

    // A plain UBrainComponent is not a behaviour tree component, so the call must leave it in
    // place.
    auto* OtherBrain = NewObject<UBrainComponent>(Controller);
    Controller->BrainComponent = OtherBrain;
    UExtendedBPFunctionLibrary::StopBehaviorTree(Controller);
    EXPECT_EQ(Controller->BrainComponent, OtherBrain);
}

// Looks the function and its parameter up by name through reflection, so renaming either one fails
// here even if the C++ callers are updated.
TEST(StopBehaviorTree, IsRegisteredAsACallableLibraryFunction)
{
    const UFunction* Function =
        UExtendedBPFunctionLibrary::StaticClass()->FindFunctionByName("StopBehaviorTree");
    ASSERT_NE(Function, nullptr);
    EXPECT_TRUE(Function->HasAllFunctionFlags(FUNC_Static | FUNC_Native | FUNC_BlueprintCallable));
    EXPECT_FALSE(Function->HasAnyFunctionFlags(FUNC_BlueprintPure));
    ASSERT_EQ(Function->GetParams().size(), 1u);
    EXPECT_EQ(Function->GetParams()[0]->GetName(), "AIController");
}
