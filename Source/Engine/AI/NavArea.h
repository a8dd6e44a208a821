#pragma once

// UNavArea: A navigation area class: cost and area flags.

#include "Engine/Object/Object.h"

class UNavArea : public UObject
{
    DECLARE_UCLASS(UNavArea, UObject)

public:
    explicit UNavArea(const FObjectInitializer& Initializer);
};
