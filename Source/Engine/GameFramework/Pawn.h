#pragma once

// APawn: An actor a controller can possess.

#include "Engine/World/Actor.h"

class APawn : public AActor
{
    DECLARE_UCLASS(APawn, AActor)

public:
    explicit APawn(const FObjectInitializer& Initializer);
};
