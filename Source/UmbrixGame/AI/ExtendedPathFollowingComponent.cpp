#include "UmbrixGame/AI/ExtendedPathFollowingComponent.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UExtendedPathFollowingComponent, "/Script/UmbrixGame", nullptr, CLASS_None)

UExtendedPathFollowingComponent::UExtendedPathFollowingComponent(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void UExtendedPathFollowingComponent::RegisterReflection(TClassBuilder<UExtendedPathFollowingComponent>&)
{
}
