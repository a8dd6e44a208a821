#include "Engine/World/World.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UWorld, "/Script/Engine", nullptr, CLASS_Transient)
UMBRIX_DEFER_CLASS_REGISTRATION(UWorld);

UWorld::UWorld(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void UWorld::RegisterReflection(TClassBuilder<UWorld>&)
{
}
