#pragma once

// AAIController: A controller for AI pawns: path following and a brain.

#include "Engine/GameFramework/Controller.h"

class AAIController : public AController
{
    DECLARE_UCLASS(AAIController, AController)

public:
    explicit AAIController(const FObjectInitializer& Initializer);
};
