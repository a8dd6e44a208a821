#pragma once

// UBTTask_MoveTo: moves the tree's pawn to GoalLocation through its AI controller.
// ExecuteTask returns Failed when the move cannot start (no controller or pawn, no path),
// Succeeded when the pawn is already there, and InProgress while it walks; the task then
// finishes Succeeded when the move arrives and Failed when it ends otherwise (blocked, aborted
// by someone else's request). Aborting the task stops the move.

#include "Engine/AI/AITypes.h"
#include "Engine/AI/BTTaskNode.h"
#include "Engine/Core/Vector.h"

class UBTTask_MoveTo : public UBTTaskNode
{
    DECLARE_UCLASS(UBTTask_MoveTo, UBTTaskNode)

public:
    explicit UBTTask_MoveTo(const FObjectInitializer& Initializer);

    EBTNodeResult::Type ExecuteTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory) override;
    EBTNodeResult::Type AbortTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory) override;
    void TickTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, float DeltaSeconds) override;
    uint16 GetInstanceMemorySize() const override;
    void InitializeMemory(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory) const override;

    // Where to go (engine units).
    FVector GoalLocation;
    // Horizontal distance from the goal that counts as arrived.
    float AcceptableRadius = 50.f;

private:
    struct FMemory
    {
        FAIRequestID MoveRequestID = InvalidAIRequestID;
    };
    static FMemory& GetMemory(uint8* NodeMemory);
};
