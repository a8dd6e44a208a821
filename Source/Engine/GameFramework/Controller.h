#pragma once

// AController: Possesses a pawn and holds its control rotation.

#include "Engine/World/Actor.h"

class AController : public AActor
{
    DECLARE_UCLASS(AController, AActor)

public:
    explicit AController(const FObjectInitializer& Initializer);
};
