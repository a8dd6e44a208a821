#include "Engine/GameFramework/CharacterMovementComponent.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UCharacterMovementComponent, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(UCharacterMovementComponent);

UCharacterMovementComponent::UCharacterMovementComponent(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void UCharacterMovementComponent::RegisterReflection(TClassBuilder<UCharacterMovementComponent>&)
{
}
