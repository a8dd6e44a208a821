#pragma once

// UCharacterMovementComponent: Walking, falling, jumping and crouching of a character.

#include "Engine/GameFramework/MovementComponent.h"

class UCharacterMovementComponent : public UMovementComponent
{
    DECLARE_UCLASS(UCharacterMovementComponent, UMovementComponent)

public:
    explicit UCharacterMovementComponent(const FObjectInitializer& Initializer);
};
