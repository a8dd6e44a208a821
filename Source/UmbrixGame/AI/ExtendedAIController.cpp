#include "UmbrixGame/AI/ExtendedAIController.h"

#include "Engine/Object/ClassBuilder.h"
#include "UmbrixGame/AI/ExtendedPathFollowingComponent.h"

IMPLEMENT_UCLASS(AExtendedAIController, "/Script/UmbrixGame", nullptr, CLASS_None)

// The replacement is recorded before the base constructor creates its subobjects; later it
// would be a fatal error.
AExtendedAIController::AExtendedAIController(const FObjectInitializer& Initializer)
    : Super(Initializer.SetDefaultSubobjectClass<UExtendedPathFollowingComponent>(
          AAIController::PathFollowingComponentName))
{
}

void AExtendedAIController::RegisterReflection(TClassBuilder<AExtendedAIController>&) {}
