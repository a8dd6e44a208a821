#pragma once

// FMoveComponentToDynamicAction: the running move of one MoveComponentToDynamic node, owned by
// the world's latent action manager. Each frame it places the moved component (relative
// location and rotation, no sweep) between the start and the target by the eased progress, the
// location shifted by how far MovingComponent has moved in the world since the (re)start. When
// the time is up it snaps onto the target, fires the node's output and is destroyed. It holds
// every object weakly: a moved component that dies is no longer written (the action keeps time
// and still fires at the end); a moving component that dies leaves its last offset in place.

#include "Engine/Core/Rotator.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/LatentActionManager.h"

class USceneComponent;

class FMoveComponentToDynamicAction : public FPendingLatentAction
{
public:
    FMoveComponentToDynamicAction(float InDuration, const FLatentActionInfo& LatentInfo,
                                  USceneComponent* Component, bool bInEaseOut, bool bInEaseIn);

    void UpdateOperation(FLatentResponse& Response) override;

    // Eased progress for Progress in [0, 1] (values beyond are extrapolated the same way).
    static float EaseAlpha(float Progress, bool bEaseIn, bool bEaseOut);
    // Target - Start brought into (-180, 180] (degrees), so a turn goes the short way round.
    static float ShortestAngleDelta(float Start, float Target);

    // Samples MovingStartLocation from Component (a restart may name another component than
    // the recorded one; the offset is still measured on the recorded one).
    void SampleMovingStart(const USceneComponent& Component);

    float Duration;                // of the current interpolation (seconds)
    float Elapsed = 0.f;           // since the interpolation (re)started (seconds)
    bool bInterpolating = true;    // false after a Stop: the next update finishes
    FName ExecutionFunction;       // resumed on CallbackTarget on completion
    int32 Linkage;                 // the output link fired on completion
    FWeakObjectPtr CallbackTarget; // the script object that owns the node
    TWeakObjectPtr<USceneComponent> MovedComponent;
    bool bInterpRotation = true;
    FRotator StartRotation;
    FRotator TargetRotation;
    bool bInterpLocation = true;
    FVector StartLocation;
    FVector TargetLocation; // before the moving offset
    bool bEaseIn;
    bool bEaseOut;
    // The component whose movement the target follows; unset when there is none.
    TWeakObjectPtr<USceneComponent> MovingComponent;
    // World location of the moving component when last sampled at a (re)start.
    FVector MovingStartLocation;

private:
    // The world-space shift of the target: how far MovingComponent moved since the sample.
    FVector MovingOffset();
    // Kept for when the moving component is gone.
    FVector LastMovingOffset;
};
