#include "Engine/GameFramework/GameMode.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(AGameMode, "/Script/Engine", "Game", CLASS_Config)
UMBRIX_DEFER_CLASS_REGISTRATION(AGameMode);

AGameMode::AGameMode(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void AGameMode::RegisterReflection(TClassBuilder<AGameMode>&)
{
}
