#pragma once

// UExtendedBPFunctionLibrary: The game's library of static script functions.

#include "Engine/GameFramework/BlueprintFunctionLibrary.h"
#include "UmbrixGame/General/InputData.h"

class UExtendedBPFunctionLibrary : public UBlueprintFunctionLibrary
{
    DECLARE_UCLASS(UExtendedBPFunctionLibrary, UBlueprintFunctionLibrary)

public:
    explicit UExtendedBPFunctionLibrary(const FObjectInitializer& Initializer);
};
