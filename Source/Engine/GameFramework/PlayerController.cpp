#include "Engine/GameFramework/PlayerController.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(APlayerController, "/Script/Engine", "Game", CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(APlayerController);

APlayerController::APlayerController(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void APlayerController::RegisterReflection(TClassBuilder<APlayerController>&)
{
}
