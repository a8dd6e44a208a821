#pragma once

// UBTTask_MoveTo: Behavior tree task that moves the pawn to a goal.

#include "Engine/Object/Object.h"

class UBTTask_MoveTo : public UObject
{
    DECLARE_UCLASS(UBTTask_MoveTo, UObject)

public:
    explicit UBTTask_MoveTo(const FObjectInitializer& Initializer);
};
