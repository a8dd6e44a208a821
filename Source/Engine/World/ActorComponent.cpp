#include "Engine/World/ActorComponent.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UActorComponent, "/Script/Engine", nullptr, CLASS_DefaultToInstanced)
UMBRIX_DEFER_CLASS_REGISTRATION(UActorComponent);

UActorComponent::UActorComponent(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void UActorComponent::RegisterReflection(TClassBuilder<UActorComponent>&)
{
}
