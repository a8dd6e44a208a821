#pragma once

// UBTTaskNode: a leaf of a behavior tree that does something (move, wait, play an animation).
//
// A node object belongs to its tree asset and is shared by every component that runs the tree;
// per-run state lives in the node memory block that the running component owns: the node asks
// for GetInstanceMemorySize() bytes (8-byte aligned), sets them up in InitializeMemory and
// releases what they hold in CleanupMemory.
//
// ExecuteTask starts the task. Returning Succeeded, Failed or Aborted finishes it at once;
// returning InProgress leaves it running: the component then calls TickTask every frame until
// the node reports its result with FinishLatentTask, or aborts it with AbortTask when the tree
// stops.

#include "Engine/AI/BehaviorTreeTypes.h"
#include "Engine/Object/Object.h"

class UBehaviorTreeComponent;

class UBTTaskNode : public UObject
{
    DECLARE_UCLASS(UBTTaskNode, UObject)

public:
    explicit UBTTaskNode(const FObjectInitializer& Initializer);

    virtual EBTNodeResult::Type ExecuteTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory);
    // Stops a task in progress; returns Aborted.
    virtual EBTNodeResult::Type AbortTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory);
    // Every frame while the task is in progress. DeltaSeconds: the frame's game time step.
    virtual void TickTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, float DeltaSeconds);

    virtual uint16 GetInstanceMemorySize() const { return 0; }
    virtual void InitializeMemory(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory) const;
    virtual void CleanupMemory(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory) const;

    // Reports the final result of a task that returned InProgress. Ignored when this node is not
    // the component's task in progress (it was aborted, or the tree stopped).
    void FinishLatentTask(UBehaviorTreeComponent& OwnerComp, EBTNodeResult::Type TaskResult) const;

    // Shown in debug output; the class name when empty.
    FString NodeName;
};
