#pragma once

// AExtendedAIController: the AI controller for the game's AI characters. It is the engine's AI
// controller with one difference: its "PathFollowingComponent" is a
// UExtendedPathFollowingComponent, so every path it follows makes its character jump across
// jump areas.

#include "Engine/AI/AIController.h"

class AExtendedAIController : public AAIController
{
    DECLARE_UCLASS(AExtendedAIController, AAIController)

public:
    explicit AExtendedAIController(const FObjectInitializer& Initializer);
};
