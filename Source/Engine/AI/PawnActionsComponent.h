#pragma once

// UPawnActionsComponent: the queue of scripted actions of an AI controller's pawn. The engine
// keeps it for its controllers; no action kinds exist yet, so it holds nothing.

#include "Engine/World/ActorComponent.h"

class UPawnActionsComponent : public UActorComponent
{
    DECLARE_UCLASS(UPawnActionsComponent, UActorComponent)

public:
    explicit UPawnActionsComponent(const FObjectInitializer& Initializer);
};
