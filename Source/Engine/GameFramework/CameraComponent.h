#pragma once

// UCameraComponent: A camera view point.

#include "Engine/World/SceneComponent.h"

class UCameraComponent : public USceneComponent
{
    DECLARE_UCLASS(UCameraComponent, USceneComponent)

public:
    explicit UCameraComponent(const FObjectInitializer& Initializer);
};
