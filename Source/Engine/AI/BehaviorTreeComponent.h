#pragma once

// UBehaviorTreeComponent: runs a behavior tree for its AI controller (its outer), in the world's
// BehaviorTree tick stage.
//
// Running a tree means: start the root sequence's tasks one after the other; a task that returns
// InProgress is ticked every frame until it finishes with FinishLatentTask. A finished task is
// an execution request, carried out on the component's next tick. StopTree aborts the task in
// progress, cleans up every tree instance's node memory, drops the instances and clears pending
// requests: the component then runs nothing until StartTree.

#include "Engine/AI/BehaviorTreeTypes.h"
#include "Engine/AI/BrainComponent.h"
#include "Engine/Core/Array.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/TickFunction.h"

class AAIController;
class UBehaviorTree;
class UBTTaskNode;

class UBehaviorTreeComponent : public UBrainComponent
{
    DECLARE_UCLASS(UBehaviorTreeComponent, UBrainComponent)

public:
    explicit UBehaviorTreeComponent(const FObjectInitializer& Initializer);
    void BeginDestroy() override;

    // Stops what runs and starts Asset. False (and nothing runs) without a world to tick in.
    bool StartTree(UBehaviorTree& Asset, EBTExecutionMode ExecutionMode = EBTExecutionMode::Looped);
    void StopTree();

    bool IsRunning() const override { return !InstanceStack.empty(); }
    void StopLogic() override { StopTree(); }

    // The tree asset last started (kept after it stops).
    UBehaviorTree* GetRootTree() const { return TreeAsset; }
    // The task in progress, or null.
    UBTTaskNode* GetActiveTask() const;
    // Running tree instances (the root's, while running), and whether a request waits.
    int32 GetInstanceCount() const { return static_cast<int32>(InstanceStack.size()); }
    bool HasPendingExecution() const { return bRequestedExecution; }
    // The result of the last finished run of the root sequence, or InProgress before any.
    EBTNodeResult::Type GetLastTreeResult() const { return LastTreeResult; }
    // The controller this component thinks for (its outer), or null.
    AAIController* GetAIOwner() const;

    // Called through UBTTaskNode::FinishLatentTask.
    void OnTaskFinished(const UBTTaskNode& TaskNode, EBTNodeResult::Type TaskResult);

    // One frame: ticks the task in progress, then carries out a pending request. Run by the
    // component's own tick function, registered only while a tree runs, so a component works
    // whether or not its owner registered it.
    void TickComponent(float DeltaSeconds) override;

private:
    struct FTickFunction final : ::FTickFunction
    {
        UBehaviorTreeComponent* Owner = nullptr;
        void ExecuteTick(float DeltaSeconds) override { Owner->TickComponent(DeltaSeconds); }
    };

    // One running copy of a tree: its node memory and where its sequence is.
    struct FInstance
    {
        TWeakObjectPtr<UBehaviorTree> Tree;
        // Node memory blocks, 8-byte aligned; MemoryOffsets[i] is task i's first word.
        TArray<uint64> Memory;
        TArray<int32> MemoryOffsets;
        int32 NextTaskIndex = 0;
        int32 ActiveTaskIndex = INDEX_NONE;
    };

    uint8* GetNodeMemory(FInstance& Instance, int32 TaskIndex);
    // Runs tasks from the instance's next task until one is in progress or the sequence ends.
    void ProcessExecutionRequest();
    void FinishSequence(EBTNodeResult::Type Result);
    void CleanupInstance(FInstance& Instance);

    UBehaviorTree* TreeAsset = nullptr;
    TArray<FInstance> InstanceStack;
    EBTExecutionMode Mode = EBTExecutionMode::Looped;
    bool bRequestedExecution = false;
    // Result reported by the task in progress, kept until the request is carried out.
    EBTNodeResult::Type PendingTaskResult = EBTNodeResult::InProgress;
    EBTNodeResult::Type LastTreeResult = EBTNodeResult::InProgress;
    // Changes whenever the tree starts or stops, so a task that stops or restarts the tree from
    // inside ExecuteTask is noticed by the loop that called it.
    uint32 RunSerial = 0;
    FTickFunction TickFunction;
};
