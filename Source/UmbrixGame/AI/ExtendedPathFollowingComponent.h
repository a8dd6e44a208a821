#pragma once

// UExtendedPathFollowingComponent: the path follower of the game's AI controller. On top of the
// engine's path following it makes the moved character jump whenever a path segment starts on a
// point that carries the Jump area flag (a segment that crosses a UNavArea_Jump region): once,
// at the moment the segment starts; it neither steers nor waits for the jump.

#include "Engine/AI/PathFollowingComponent.h"

class UCharacterMovementComponent;

class UExtendedPathFollowingComponent : public UPathFollowingComponent
{
    DECLARE_UCLASS(UExtendedPathFollowingComponent, UPathFollowingComponent)

public:
    explicit UExtendedPathFollowingComponent(const FObjectInitializer& Initializer);

    // Runs the engine's hand-over, then keeps MovementComp as CharacterMoveComp when it is a
    // character movement component (null otherwise).
    void SetMovementComponent(UMovementComponent* MoveComp) override;

    UCharacterMovementComponent* GetCharacterMoveComp() const { return CharacterMoveComp; }

protected:
    // Runs the engine's segment start, then requests a jump when the current segment's start
    // point carries the Jump area flag.
    void SetMoveSegment(int32 SegmentStartIndex) override;

    // MovementComp when that is a character movement component, else null.
    UCharacterMovementComponent* CharacterMoveComp = nullptr;
};
