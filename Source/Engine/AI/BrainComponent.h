#pragma once

// UBrainComponent: the logic of an AI controller (its BrainComponent), which decides what the
// pawn does. The behavior tree component is the one the engine has.

#include "Engine/World/ActorComponent.h"

class UBrainComponent : public UActorComponent
{
    DECLARE_UCLASS(UBrainComponent, UActorComponent)

public:
    explicit UBrainComponent(const FObjectInitializer& Initializer);

    // Whether the logic is running.
    virtual bool IsRunning() const { return false; }
    // Stops the logic; it stays stopped until started again.
    virtual void StopLogic() {}
};
