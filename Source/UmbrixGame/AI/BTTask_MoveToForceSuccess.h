#pragma once

// UBTTask_MoveToForceSuccess: the engine's move-to task, except that a move which cannot even
// start (no path to the goal, for example) does not fail the tree: any immediate result other
// than InProgress becomes Succeeded. A move that starts finishes as the engine task finishes it,
// failure included.

#include "Engine/AI/BTTask_MoveTo.h"

class UBTTask_MoveToForceSuccess : public UBTTask_MoveTo
{
    DECLARE_UCLASS(UBTTask_MoveToForceSuccess, UBTTask_MoveTo)

public:
    explicit UBTTask_MoveToForceSuccess(const FObjectInitializer& Initializer);

    EBTNodeResult::Type ExecuteTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory) override;
};
