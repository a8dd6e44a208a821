#pragma once

// UInterpData: the data of a Matinee sequence (its tracks are not modelled here).

#include "Engine/Object/Object.h"

class UInterpData : public UObject
{
    DECLARE_UCLASS(UInterpData, UObject)

public:
    explicit UInterpData(const FObjectInitializer& Initializer);

    // Length of the sequence (seconds); a new sequence is five seconds long.
    float InterpLength = 5.f;
};
