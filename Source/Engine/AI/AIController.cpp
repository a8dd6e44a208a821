#include "Engine/AI/AIController.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(AAIController, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(AAIController);

AAIController::AAIController(const FObjectInitializer& Initializer) : Super(Initializer) {}

void AAIController::RegisterReflection(TClassBuilder<AAIController>&) {}
