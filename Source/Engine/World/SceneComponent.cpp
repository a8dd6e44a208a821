#include "Engine/World/SceneComponent.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(USceneComponent, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(USceneComponent);

USceneComponent::USceneComponent(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void USceneComponent::RegisterReflection(TClassBuilder<USceneComponent>&)
{
}
