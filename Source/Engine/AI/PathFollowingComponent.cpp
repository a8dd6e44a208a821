#include "Engine/AI/PathFollowingComponent.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UPathFollowingComponent, "/Script/Engine", "Engine", CLASS_Config)
UMBRIX_DEFER_CLASS_REGISTRATION(UPathFollowingComponent);

UPathFollowingComponent::UPathFollowingComponent(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void UPathFollowingComponent::RegisterReflection(TClassBuilder<UPathFollowingComponent>&) {}
