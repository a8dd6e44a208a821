#pragma once

// UActorComponent: A part of an actor that may tick.

#include "Engine/Object/Object.h"

class UActorComponent : public UObject
{
    DECLARE_UCLASS(UActorComponent, UObject)

public:
    explicit UActorComponent(const FObjectInitializer& Initializer);
};
