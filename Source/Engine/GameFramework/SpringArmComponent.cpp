#include "Engine/GameFramework/SpringArmComponent.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(USpringArmComponent, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(USpringArmComponent);

USpringArmComponent::USpringArmComponent(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void USpringArmComponent::RegisterReflection(TClassBuilder<USpringArmComponent>&)
{
}
