#pragma once

// UPathFollowingComponent: Follows a navigation path by driving a movement component.

#include "Engine/World/ActorComponent.h"

class UPathFollowingComponent : public UActorComponent
{
    DECLARE_UCLASS(UPathFollowingComponent, UActorComponent)

public:
    explicit UPathFollowingComponent(const FObjectInitializer& Initializer);
};
