#pragma once

// ACharacter: A pawn with a capsule and character movement.

#include "Engine/GameFramework/Pawn.h"

class ACharacter : public APawn
{
    DECLARE_UCLASS(ACharacter, APawn)

public:
    explicit ACharacter(const FObjectInitializer& Initializer);
};
