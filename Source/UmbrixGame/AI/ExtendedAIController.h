#pragma once

// AExtendedAIController: The AI controller whose path following jumps in jump areas.

#include "Engine/AI/AIController.h"

class AExtendedAIController : public AAIController
{
    DECLARE_UCLASS(AExtendedAIController, AAIController)

public:
    explicit AExtendedAIController(const FObjectInitializer& Initializer);
};
