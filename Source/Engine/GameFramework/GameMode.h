#pragma once

// AGameMode: The rules of a level: pause requests among them.

#include "Engine/World/Actor.h"

class AGameMode : public AActor
{
    DECLARE_UCLASS(AGameMode, AActor)

public:
    explicit AGameMode(const FObjectInitializer& Initializer);
};
