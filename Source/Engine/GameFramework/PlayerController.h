#pragma once

// APlayerController: The controller of a local player.

#include "Engine/GameFramework/Controller.h"

class APlayerController : public AController
{
    DECLARE_UCLASS(APlayerController, AController)

public:
    explicit APlayerController(const FObjectInitializer& Initializer);
};
