#pragma once

// UExtendedPathFollowingComponent: Path following that makes the character jump in jump areas.

#include "Engine/AI/PathFollowingComponent.h"

class UExtendedPathFollowingComponent : public UPathFollowingComponent
{
    DECLARE_UCLASS(UExtendedPathFollowingComponent, UPathFollowingComponent)

public:
    explicit UExtendedPathFollowingComponent(const FObjectInitializer& Initializer);
};
