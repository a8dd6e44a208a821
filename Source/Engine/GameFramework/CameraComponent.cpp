#include "Engine/GameFramework/CameraComponent.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UCameraComponent, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(UCameraComponent);

UCameraComponent::UCameraComponent(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void UCameraComponent::RegisterReflection(TClassBuilder<UCameraComponent>&)
{
}
