/*
 * Runs the engine's move-to task and rewrites only the result of its start, in ExecuteTask.
 */
#include "UmbrixGame/AI/BTTask_MoveToForceSuccess.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UBTTask_MoveToForceSuccess, "/Script/UmbrixGame", nullptr, CLASS_None)

UBTTask_MoveToForceSuccess::UBTTask_MoveToForceSuccess(const FObjectInitializer& Initializer)
    : Super(Initializer)
{
}

void UBTTask_MoveToForceSuccess::RegisterReflection(TClassBuilder<UBTTask_MoveToForceSuccess>&) {}

EBTNodeResult::Type UBTTask_MoveToForceSuccess::ExecuteTask(UBehaviorTreeComponent& OwnerComp,
                                                            uint8* NodeMemory)
{
    const EBTNodeResult::Type Result = Super::ExecuteTask(OwnerComp, NodeMemory);
    // InProgress must pass through unchanged, so that the tree keeps waiting for the running move;
    // a Failed start becomes Succeeded.
    return Result == EBTNodeResult::InProgress ? EBTNodeResult::InProgress : EBTNodeResult::Succeeded;
}
