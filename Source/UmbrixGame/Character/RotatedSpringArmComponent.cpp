#include "UmbrixGame/Character/RotatedSpringArmComponent.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(URotatedSpringArmComponent, "/Script/UmbrixGame", nullptr, CLASS_None)

URotatedSpringArmComponent::URotatedSpringArmComponent(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void URotatedSpringArmComponent::RegisterReflection(TClassBuilder<URotatedSpringArmComponent>&)
{
}
