#include "Engine/GameFramework/Pawn.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(APawn, "/Script/Engine", "Game", CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(APawn);

APawn::APawn(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void APawn::RegisterReflection(TClassBuilder<APawn>&)
{
}
