#pragma once

// AActor: An object placed in a world, with components.

#include "Engine/Object/Object.h"

class AActor : public UObject
{
    DECLARE_UCLASS(AActor, UObject)

public:
    explicit AActor(const FObjectInitializer& Initializer);
};
