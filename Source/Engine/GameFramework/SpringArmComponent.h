#pragma once

// USpringArmComponent: Places its children at an end socket behind its origin.

#include "Engine/World/SceneComponent.h"

class USpringArmComponent : public USceneComponent
{
    DECLARE_UCLASS(USpringArmComponent, USceneComponent)

public:
    explicit USpringArmComponent(const FObjectInitializer& Initializer);
};
