#pragma once

// UUmbrixCharacterMovement: The character's movement: its own speed limits and slope boost.

#include "Engine/GameFramework/CharacterMovementComponent.h"

class UUmbrixCharacterMovement : public UCharacterMovementComponent
{
    DECLARE_UCLASS(UUmbrixCharacterMovement, UCharacterMovementComponent)

public:
    explicit UUmbrixCharacterMovement(const FObjectInitializer& Initializer);
};
