#pragma once

// USceneComponent: A component with a transform, attachable to a parent.

#include "Engine/World/ActorComponent.h"

class USceneComponent : public UActorComponent
{
    DECLARE_UCLASS(USceneComponent, UActorComponent)

public:
    explicit USceneComponent(const FObjectInitializer& Initializer);
};
