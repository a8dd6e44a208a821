#pragma once

// URotatedSpringArmComponent: A spring arm turned by TargetRotation without turning its end socket.

#include "Engine/GameFramework/SpringArmComponent.h"

class URotatedSpringArmComponent : public USpringArmComponent
{
    DECLARE_UCLASS(URotatedSpringArmComponent, USpringArmComponent)

public:
    explicit URotatedSpringArmComponent(const FObjectInitializer& Initializer);
};
