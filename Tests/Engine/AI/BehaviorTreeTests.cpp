/*
 * Runs small behaviour trees in a bare world and checks which tasks ran, how often, and with what
 * result for the tree. Three task classes serve as leaves: one finishes at once, one needs several
 * ticks, one stops its own tree. A test adds tasks to Tree, sets their Result and TicksToRun,
 * starts the tree on Brain, and then advances World frame by frame. The counters sit on the node
 * objects, not in node memory, so they can still be read after the tree has stopped and its memory
 * is gone. StartTree executes nothing by itself, so a Step must come before a task's effects are
 * checked.
 */
#include "Engine/AI/BehaviorTree.h"
#include "Engine/AI/BehaviorTreeComponent.h"
#include "Engine/Object/Enum.h"
#include "Engine/Object/Registry.h"
#include "Engine/World/World.h"

#include <gtest/gtest.h>

#include <new>

// A task that finishes at once with Result, counting its runs.
class UTestInstantTask : public UBTTaskNode
{
    DECLARE_UCLASS(UTestInstantTask, UBTTaskNode)

public:
    using Super::Super;
    EBTNodeResult::Type ExecuteTask(UBehaviorTreeComponent&, uint8*) override
    {
        ++Executions;
        return Result;
    }
    EBTNodeResult::Type Result = EBTNodeResult::Succeeded;
    // Never reset here, so it adds up over loops and restarts: a looped tree stepped 4 frames
    // leaves 4.
    int32 Executions = 0;
};

// A task that runs for TicksToRun frames, then finishes with Result. Its node memory counts the
// frames; the node counts set-ups, clean-ups and aborts of that memory.
class UTestLatentTask : public UBTTaskNode
{
    DECLARE_UCLASS(UTestLatentTask, UBTTaskNode)

public:
    using Super::Super;
    // Lives in the bytes the component passes to each call. bLive is true from InitializeMemory to
    // CleanupMemory, which lets the clean-up check that it has a matching set-up.
    struct FMemory
    {
        int32 TicksDone = 0;
        bool bLive = false;
    };
    // Valid only once InitializeMemory has built an FMemory in these bytes. std::launder is needed
    // because the pointer comes from raw storage, not from the placement new itself.
    static FMemory& Mem(uint8* NodeMemory) { return *std::launder(reinterpret_cast<FMemory*>(NodeMemory)); }

    EBTNodeResult::Type ExecuteTask(UBehaviorTreeComponent&, uint8* NodeMemory) override
    {
        ++Executions;
        // Restarts the count at each execution, so a task run again in the same memory still takes
        // its full TicksToRun ticks.
        Mem(NodeMemory).TicksDone = 0;
        return EBTNodeResult::InProgress;
    }
    void TickTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, float) override
    {
        // Counts before comparing, and ExecuteTask is not a tick: TicksToRun = 3 executes in frame
        // 1 and finishes in frame 4. Values of 1 and below all finish on the first tick.
        if (++Mem(NodeMemory).TicksDone >= TicksToRun)
        {
            FinishLatentTask(OwnerComp, Result);
        }
    }
    EBTNodeResult::Type AbortTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory) override
    {
        // Only counts the abort; what it means for the tree stays with the base class, whose
        // result is passed on.
        ++Aborts;
        return Super::AbortTask(OwnerComp, NodeMemory);
    }
    // Must cover FMemory, because InitializeMemory constructs one in the memory given to this
    // node.
    uint16 GetInstanceMemorySize() const override { return sizeof(FMemory); }
    void InitializeMemory(UBehaviorTreeComponent&, uint8* NodeMemory) const override
    {
        new (NodeMemory) FMemory{0, true};
    }
    void CleanupMemory(UBehaviorTreeComponent&, uint8* NodeMemory) const override
    {
        // Runs inside whichever test causes the clean-up, so a second clean-up of the same memory
        // fails that test even if it never reads Cleanups.
        EXPECT_TRUE(Mem(NodeMemory).bLive) << "memory is cleaned up once, after its set-up";
        Mem(NodeMemory).bLive = false;
        // The override is const but the counter belongs to the node. The cast is sound because
        // AddTask hands out non-const nodes.
        ++const_cast<UTestLatentTask*>(this)->Cleanups;
    }

    int32 TicksToRun = 2;
    EBTNodeResult::Type Result = EBTNodeResult::Succeeded;
    int32 Executions = 0;
    int32 Aborts = 0;
    int32 Cleanups = 0;
};

// A task that stops its own tree from inside ExecuteTask.
class UTestStopperTask : public UBTTaskNode
{
    DECLARE_UCLASS(UTestStopperTask, UBTTaskNode)

public:
    using Super::Super;
    EBTNodeResult::Type ExecuteTask(UBehaviorTreeComponent& OwnerComp, uint8*) override
    {
        OwnerComp.StopTree();
        // Success normally leads on to the next task, so a component that overlooked the stop made
        // during this call would run that task.
        return EBTNodeResult::Succeeded;
    }
};

IMPLEMENT_UCLASS(UTestInstantTask, "/Script/UmbrixAITests", nullptr, CLASS_None)
void UTestInstantTask::RegisterReflection(TClassBuilder<UTestInstantTask>&) {}
IMPLEMENT_UCLASS(UTestLatentTask, "/Script/UmbrixAITests", nullptr, CLASS_None)
void UTestLatentTask::RegisterReflection(TClassBuilder<UTestLatentTask>&) {}
IMPLEMENT_UCLASS(UTestStopperTask, "/Script/UmbrixAITests", nullptr, CLASS_None)
void UTestStopperTask::RegisterReflection(TClassBuilder<UTestStopperTask>&) {}

namespace
{
class BehaviorTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = NewObject<UWorld>();
        Tree = NewObject<UBehaviorTree>();
        // World is the outer of Brain. A component made without one refuses to start a tree, as
        // the last test checks.
        Brain = NewObject<UBehaviorTreeComponent>(World);
    }
    void TearDown() override
    {
        // All three are marked before the one collection, so the objects of this test do not
        // linger into the next.
        Brain->MarkPendingKill();
        Tree->MarkPendingKill();
        World->MarkPendingKill();
        CollectGarbage();
    }
    void Step(int32 Frames = 1)
    {
        for (int32 I = 0; I < Frames; ++I)
        {
            // The tasks here ignore the delta time, so the tests count frames, not seconds.
            World->Tick(1.f / 60.f);
        }
    }

    UWorld* World = nullptr;
    UBehaviorTree* Tree = nullptr;
    UBehaviorTreeComponent* Brain = nullptr;
};
} // namespace

TEST(BehaviorTreeTypes, NodeResultIsRegisteredWithTheEngineValues)
{
    const UEnum* Result = Registry::FindEnum("/Script/Engine.EBTNodeResult");
    ASSERT_NE(Result, nullptr);
    const char* Names[] = {"Succeeded", "Failed", "Aborted", "InProgress"};
    for (int32 I = 0; I < 4; ++I)
    {
        EXPECT_EQ(Result->GetNameByIndex(I).ToString(), FString("EBTNodeResult::") + Names[I]);
        EXPECT_EQ(Result->GetValueByIndex(I), I);
    }
    // The loop looks only at the registered enum; this ties the compiled enumerator to the same
    // number.
    EXPECT_EQ(static_cast<int32>(EBTNodeResult::InProgress), 3);
}

TEST_F(BehaviorTreeTest, SequenceRunsItsTasksInOrderAndStopsAtTheFirstThatDoesNotSucceed)
{
    // Both results break the sequence, and the tree reports the breaker's own result: Aborted is
    // not turned into Failed.
    const EBTNodeResult::Type Breakers[] = {EBTNodeResult::Failed, EBTNodeResult::Aborted};
    for (EBTNodeResult::Type Breaker : Breakers)
    {
        SCOPED_TRACE(static_cast<int32>(Breaker));
        // Tree and Brain are shared by both rounds, so the tasks of the first round must go before
        // new ones are added.
        Tree->Tasks.clear();
        auto* First = Tree->AddTask<UTestInstantTask>();
        auto* Second = Tree->AddTask<UTestInstantTask>();
        auto* Third = Tree->AddTask<UTestInstantTask>();
        Second->Result = Breaker;
        ASSERT_TRUE(Brain->StartTree(*Tree, EBTExecutionMode::SingleRun));
        EXPECT_EQ(First->Executions, 0) << "a started tree runs on its first tick";
        Step();
        EXPECT_EQ(First->Executions, 1);
        EXPECT_EQ(Second->Executions, 1);
        EXPECT_EQ(Third->Executions, 0);
        EXPECT_EQ(Brain->GetLastTreeResult(), Breaker);
        EXPECT_FALSE(Brain->IsRunning()) << "a single run stops when the root finishes";
    }
}

TEST_F(BehaviorTreeTest, LatentTaskIsTickedUntilItFinishesThenTheSequenceGoesOn)
{
    auto* Walk = Tree->AddTask<UTestLatentTask>();
    auto* After = Tree->AddTask<UTestInstantTask>();
    Walk->TicksToRun = 3;
    ASSERT_TRUE(Brain->StartTree(*Tree, EBTExecutionMode::SingleRun));
    Step(); // executes: InProgress
    EXPECT_EQ(Brain->GetActiveTask(), Walk);
    Step(2); // ticks 1 and 2
    EXPECT_EQ(After->Executions, 0);
    Step(); // tick 3 finishes it; the request is carried out in the same frame
    EXPECT_EQ(After->Executions, 1);
    EXPECT_EQ(Brain->GetLastTreeResult(), EBTNodeResult::Succeeded);
    EXPECT_EQ(Walk->Cleanups, 1) << "stopping after the single run cleans the instance";
}

TEST_F(BehaviorTreeTest, LatentFailureFailsTheSequence)
{
    auto* Walk = Tree->AddTask<UTestLatentTask>();
    auto* After = Tree->AddTask<UTestInstantTask>();
    Walk->TicksToRun = 1;
    Walk->Result = EBTNodeResult::Failed;
    ASSERT_TRUE(Brain->StartTree(*Tree, EBTExecutionMode::SingleRun));
    // Executes in frame 1 and fails in frame 2; the third frame would show a sequence that wrongly
    // went on.
    Step(3);
    EXPECT_EQ(After->Executions, 0);
    EXPECT_EQ(Brain->GetLastTreeResult(), EBTNodeResult::Failed);
}

TEST_F(BehaviorTreeTest, LoopedTreeStartsOverOncePerFrame)
{
    auto* Task = Tree->AddTask<UTestInstantTask>();
    // Without a mode the tree loops. An instant task ends within its frame, so the restart has to
    // wait for the next frame or the loop would never leave this one.
    ASSERT_TRUE(Brain->StartTree(*Tree));
    Step(4);
    EXPECT_EQ(Task->Executions, 4) << "each frame runs the tree once, never twice";
    EXPECT_TRUE(Brain->IsRunning());
}

TEST_F(BehaviorTreeTest, StopTreeAbortsCleansUpAndStaysStopped)
{
    auto* Walk = Tree->AddTask<UTestLatentTask>();
    auto* After = Tree->AddTask<UTestInstantTask>();
    Walk->TicksToRun = 2;
    ASSERT_TRUE(Brain->StartTree(*Tree));
    // One tick short of TicksToRun, so the stop below lands while the task is still in progress.
    Step(2); // executed, ticked once
    ASSERT_EQ(Brain->GetActiveTask(), Walk);

    Brain->StopTree();
    EXPECT_FALSE(Brain->IsRunning());
    EXPECT_EQ(Brain->GetInstanceCount(), 0);
    EXPECT_FALSE(Brain->HasPendingExecution());
    EXPECT_EQ(Brain->GetActiveTask(), nullptr);
    EXPECT_EQ(Walk->Aborts, 1);
    EXPECT_EQ(Walk->Cleanups, 1);

    Walk->FinishLatentTask(*Brain, EBTNodeResult::Succeeded); // a late report changes nothing
    EXPECT_FALSE(Brain->HasPendingExecution());
    Step(10);
    EXPECT_EQ(Walk->Executions, 1);
    EXPECT_EQ(After->Executions, 0);
    Brain->StopTree(); // stopping a stopped tree is harmless
    EXPECT_EQ(Walk->Aborts, 1);

    ASSERT_TRUE(Brain->StartTree(*Tree));
    Step();
    EXPECT_EQ(Walk->Executions, 2) << "only starting it again runs it";
}

TEST_F(BehaviorTreeTest, FinishFromATaskThatIsNotInProgressIsIgnored)
{
    auto* Walk = Tree->AddTask<UTestLatentTask>();
    auto* Other = Tree->AddTask<UTestInstantTask>();
    // Far more ticks than the test steps, so the task cannot finish by itself.
    Walk->TicksToRun = 1000;
    ASSERT_TRUE(Brain->StartTree(*Tree));
    Step();
    // Two reports that must be dropped: one from a task that is not active, and one from the
    // active task whose result, InProgress, is not an end.
    Other->FinishLatentTask(*Brain, EBTNodeResult::Failed);
    Walk->FinishLatentTask(*Brain, EBTNodeResult::InProgress);
    EXPECT_FALSE(Brain->HasPendingExecution());
    EXPECT_EQ(Brain->GetActiveTask(), Walk);
}

TEST_F(BehaviorTreeTest, TaskThatStopsItsOwnTreeLeavesItStopped)
{
    Tree->AddTask<UTestStopperTask>();
    auto* After = Tree->AddTask<UTestInstantTask>();
    ASSERT_TRUE(Brain->StartTree(*Tree));
    // The stopper runs in the first frame; the other two would show a tree that looped or went on
    // to After.
    Step(3);
    EXPECT_FALSE(Brain->IsRunning());
    EXPECT_EQ(After->Executions, 0);
}

TEST_F(BehaviorTreeTest, DestroyedTaskNodeFailsTheSequence)
{
    auto* Doomed = Tree->AddTask<UTestInstantTask>();
    auto* After = Tree->AddTask<UTestInstantTask>();
    Doomed->MarkPendingKill();
    CollectGarbage(); // clears the tree's reference to it
    // The slot stays in the list as null. The sequence fails on it and does not skip to After.
    ASSERT_EQ(Tree->Tasks[0], nullptr);
    ASSERT_TRUE(Brain->StartTree(*Tree, EBTExecutionMode::SingleRun));
    Step();
    EXPECT_EQ(After->Executions, 0);
    EXPECT_EQ(Brain->GetLastTreeResult(), EBTNodeResult::Failed);
}

TEST(BehaviorTreeComponent, StartTreeOutsideAWorldRunsNothing)
{
    auto* Tree = NewObject<UBehaviorTree>();
    auto* Brain = NewObject<UBehaviorTreeComponent>();
    EXPECT_FALSE(Brain->StartTree(*Tree));
    EXPECT_FALSE(Brain->IsRunning());
    Brain->MarkPendingKill();
    Tree->MarkPendingKill();
    CollectGarbage();
}
