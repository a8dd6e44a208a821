#include "Engine/AI/BTTask_MoveTo.h"

#include "Engine/AI/AIController.h"
#include "Engine/AI/BehaviorTreeComponent.h"
#include "Engine/AI/PathFollowingComponent.h"
#include "Engine/Object/ClassBuilder.h"

#include <new>

IMPLEMENT_UCLASS(UBTTask_MoveTo, "/Script/Engine", "Game", CLASS_Config)
UMBRIX_DEFER_CLASS_REGISTRATION(UBTTask_MoveTo);

UBTTask_MoveTo::UBTTask_MoveTo(const FObjectInitializer& Initializer) : Super(Initializer)
{
    NodeName = "Move To";
}

void UBTTask_MoveTo::RegisterReflection(TClassBuilder<UBTTask_MoveTo>& B)
{
    UMBRIX_PROPERTY(B, GoalLocation, CPF_Edit);
    UMBRIX_PROPERTY(B, AcceptableRadius, CPF_Edit);
}

UBTTask_MoveTo::FMemory& UBTTask_MoveTo::GetMemory(uint8* NodeMemory)
{
    return *std::launder(reinterpret_cast<FMemory*>(NodeMemory));
}

uint16 UBTTask_MoveTo::GetInstanceMemorySize() const
{
    return sizeof(FMemory);
}

void UBTTask_MoveTo::InitializeMemory(UBehaviorTreeComponent&, uint8* NodeMemory) const
{
    new (NodeMemory) FMemory();
}

EBTNodeResult::Type UBTTask_MoveTo::ExecuteTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory)
{
    FMemory& Memory = GetMemory(NodeMemory);
    Memory.MoveRequestID = InvalidAIRequestID;
    AAIController* Controller = OwnerComp.GetAIOwner();
    if (Controller == nullptr)
    {
        return EBTNodeResult::Failed;
    }
    switch (Controller->MoveToLocation(GoalLocation, AcceptableRadius))
    {
    case EPathFollowingRequestResult::AlreadyAtGoal:
        return EBTNodeResult::Succeeded;
    case EPathFollowingRequestResult::RequestSuccessful:
        Memory.MoveRequestID = Controller->GetPathFollowingComponent()->GetCurrentRequestId();
        return EBTNodeResult::InProgress;
    case EPathFollowingRequestResult::Failed:
        break;
    }
    return EBTNodeResult::Failed;
}

void UBTTask_MoveTo::TickTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, float)
{
    const FMemory& Memory = GetMemory(NodeMemory);
    const AAIController* Controller = OwnerComp.GetAIOwner();
    const UPathFollowingComponent* Follower = Controller ? Controller->GetPathFollowingComponent() : nullptr;
    if (Follower && Follower->GetCurrentRequestId() == Memory.MoveRequestID)
    {
        return; // still walking
    }
    const bool bArrived = Follower && Follower->GetLastFinishedRequestId() == Memory.MoveRequestID &&
                          Follower->GetLastMoveResult() == EPathFollowingResult::Success;
    FinishLatentTask(OwnerComp, bArrived ? EBTNodeResult::Succeeded : EBTNodeResult::Failed);
}

EBTNodeResult::Type UBTTask_MoveTo::AbortTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory)
{
    FMemory& Memory = GetMemory(NodeMemory);
    AAIController* Controller = OwnerComp.GetAIOwner();
    UPathFollowingComponent* Follower = Controller ? Controller->GetPathFollowingComponent() : nullptr;
    if (Follower && Memory.MoveRequestID != InvalidAIRequestID &&
        Follower->GetCurrentRequestId() == Memory.MoveRequestID)
    {
        Follower->AbortMove();
    }
    Memory.MoveRequestID = InvalidAIRequestID;
    return Super::AbortTask(OwnerComp, NodeMemory);
}
