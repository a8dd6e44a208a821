#pragma once

// UMovementComponent: Moves the component it updates.

#include "Engine/World/ActorComponent.h"

class UMovementComponent : public UActorComponent
{
    DECLARE_UCLASS(UMovementComponent, UActorComponent)

public:
    explicit UMovementComponent(const FObjectInitializer& Initializer);
};
