#pragma once

// APlayerState: what the game knows about one player. The world's Pauser is the player state of
// the player who paused the game.

#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/Actor.h"

class AController;

class APlayerState : public AActor
{
    DECLARE_UCLASS(APlayerState, AActor)

public:
    explicit APlayerState(const FObjectInitializer& Initializer);

    // The controller this state describes; it may be destroyed first.
    TWeakObjectPtr<AController> OwningController;
};
