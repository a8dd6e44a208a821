#pragma once

// UBlueprintFunctionLibrary: Base of static script function libraries.

#include "Engine/Object/Object.h"

class UBlueprintFunctionLibrary : public UObject
{
    DECLARE_UCLASS(UBlueprintFunctionLibrary, UObject)

public:
    explicit UBlueprintFunctionLibrary(const FObjectInitializer& Initializer);
};
