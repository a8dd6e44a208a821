/*
 * Registers the behavior tree asset class and exposes its Tasks array as an editable property of
 * instanced, exported task objects.
 */
#include "Engine/AI/BehaviorTree.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UBehaviorTree, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(UBehaviorTree);

UBehaviorTree::UBehaviorTree(const FObjectInitializer& Initializer) : Super(Initializer) {}

void UBehaviorTree::RegisterReflection(TClassBuilder<UBehaviorTree>& B)
{
    UMBRIX_PROPERTY(B, Tasks, CPF_Edit | CPF_InstancedReference | CPF_ExportObject);
}
