#include "Engine/GameFramework/MovementComponent.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UMovementComponent, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(UMovementComponent);

UMovementComponent::UMovementComponent(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void UMovementComponent::RegisterReflection(TClassBuilder<UMovementComponent>&)
{
}
