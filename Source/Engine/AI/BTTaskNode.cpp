#include "Engine/AI/BTTaskNode.h"

#include "Engine/AI/BehaviorTreeComponent.h"
#include "Engine/Object/ClassBuilder.h"

UMBRIX_IMPLEMENT_NAMESPACED_ENUM(EBTNodeResult::Type, "EBTNodeResult", "/Script/Engine",
                                 {"Succeeded", "Failed", "Aborted", "InProgress"})

IMPLEMENT_UCLASS(UBTTaskNode, "/Script/Engine", "Game", CLASS_Abstract | CLASS_Config)
UMBRIX_DEFER_CLASS_REGISTRATION(UBTTaskNode);

UBTTaskNode::UBTTaskNode(const FObjectInitializer& Initializer) : Super(Initializer) {}

void UBTTaskNode::RegisterReflection(TClassBuilder<UBTTaskNode>& B)
{
    UMBRIX_PROPERTY(B, NodeName, CPF_Edit);
    B.Enum(StaticEnum<EBTNodeResult::Type>());
}

EBTNodeResult::Type UBTTaskNode::ExecuteTask(UBehaviorTreeComponent&, uint8*)
{
    return EBTNodeResult::Succeeded;
}

EBTNodeResult::Type UBTTaskNode::AbortTask(UBehaviorTreeComponent&, uint8*)
{
    return EBTNodeResult::Aborted;
}

void UBTTaskNode::TickTask(UBehaviorTreeComponent&, uint8*, float) {}

void UBTTaskNode::InitializeMemory(UBehaviorTreeComponent&, uint8*) const {}

void UBTTaskNode::CleanupMemory(UBehaviorTreeComponent&, uint8*) const {}

void UBTTaskNode::FinishLatentTask(UBehaviorTreeComponent& OwnerComp, EBTNodeResult::Type TaskResult) const
{
    OwnerComp.OnTaskFinished(*this, TaskResult);
}
