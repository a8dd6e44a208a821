#include "Engine/GameFramework/Controller.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(AController, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(AController);

AController::AController(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void AController::RegisterReflection(TClassBuilder<AController>&)
{
}
