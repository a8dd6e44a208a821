/*
 * Registers and implements the script function that stops an AI controller's behavior tree.
 */
#include "Engine/AI/AIController.h"
#include "Engine/AI/BehaviorTreeComponent.h"
#include "Engine/Object/ClassBuilder.h"
#include "UmbrixGame/General/ExtendedBPFunctionLibrary.h"

void UExtendedBPFunctionLibrary::RegisterAIFunctions(TClassBuilder<UExtendedBPFunctionLibrary>& B)
{
    B.Function<&UExtendedBPFunctionLibrary::StopBehaviorTree>("StopBehaviorTree", FUNC_BlueprintCallable,
                                                              {"AIController"});
}

void UExtendedBPFunctionLibrary::StopBehaviorTree(AAIController* AIController)
{
    if (AIController == nullptr)
    {
        return;
    }
    // The cast yields null for a missing brain as well as for a brain of another class, so one
    // test covers both cases.
    if (auto* TreeComponent = Cast<UBehaviorTreeComponent>(AIController->BrainComponent))
    {
        TreeComponent->StopTree();
    }
}
