#pragma once

// UPhysicsHandleComponent: Pulls a grabbed body towards a target.

#include "Engine/World/ActorComponent.h"

class UPhysicsHandleComponent : public UActorComponent
{
    DECLARE_UCLASS(UPhysicsHandleComponent, UActorComponent)

public:
    explicit UPhysicsHandleComponent(const FObjectInitializer& Initializer);
};
