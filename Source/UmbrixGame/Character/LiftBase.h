#pragma once

// ALiftBase: Base of the game's lifts: keeps the characters standing on it.

#include "Engine/World/Actor.h"

class ALiftBase : public AActor
{
    DECLARE_UCLASS(ALiftBase, AActor)

public:
    explicit ALiftBase(const FObjectInitializer& Initializer);
};
