#pragma once

// UWorld: The world: actors, the frame, game time.

#include "Engine/Object/Object.h"

class UWorld : public UObject
{
    DECLARE_UCLASS(UWorld, UObject)

public:
    explicit UWorld(const FObjectInitializer& Initializer);
};
