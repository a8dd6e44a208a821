#pragma once

// UBTTask_MoveToForceSuccess: Move-to task whose immediate failure counts as success.

#include "Engine/AI/BTTask_MoveTo.h"

class UBTTask_MoveToForceSuccess : public UBTTask_MoveTo
{
    DECLARE_UCLASS(UBTTask_MoveToForceSuccess, UBTTask_MoveTo)

public:
    explicit UBTTask_MoveToForceSuccess(const FObjectInitializer& Initializer);
};
