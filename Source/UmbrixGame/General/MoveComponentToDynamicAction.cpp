/*
 * Carries a timed move forward by one step per update, blending location and rotation from a start
 * to a target. Elapsed time gives the progress, EaseAlpha bends it, and the one result weights
 * both blends. The location is then shifted by the movement of a second component. The update that
 * reaches the duration writes the targets themselves and finishes the latent action.
 */
#include "UmbrixGame/General/MoveComponentToDynamicAction.h"

#include "Engine/Core/MathUtility.h"
#include "Engine/World/SceneComponent.h"

#include <cmath>

// Takes ease-out before ease-in, the reverse of EaseAlpha; both are plain bools, so swapped
// arguments still compile. Start and target are not set here and must be filled in before the
// first update.
FMoveComponentToDynamicAction::FMoveComponentToDynamicAction(float InDuration,
                                                             const FLatentActionInfo& LatentInfo,
                                                             USceneComponent* Component, bool bInEaseOut,
                                                             bool bInEaseIn)
    : Duration(InDuration), ExecutionFunction(LatentInfo.ExecutionFunction), Linkage(LatentInfo.Linkage),
      CallbackTarget(LatentInfo.CallbackTarget), MovedComponent(Component), bEaseIn(bInEaseIn),
      bEaseOut(bInEaseOut)
{
}

float FMoveComponentToDynamicAction::EaseAlpha(float Progress, bool bEaseIn, bool bEaseOut)
{
    // Two parabolas that meet at 0.5: progress 0.25 gives 0.125, and 0.75 gives 0.875.
    if (bEaseIn && bEaseOut)
    {
        return Progress < 0.5f ? 0.5f * FMath::Square(2.f * Progress)
                               : 1.f - 0.5f * FMath::Square(2.f * (1.f - Progress));
    }
    if (bEaseIn)
    {
        return FMath::Square(Progress);
    }
    if (bEaseOut)
    {
        // The square root starts fast and slows down: 0.25 gives 0.5.
        return std::pow(Progress, 0.5f);
    }
    return Progress;
}

float FMoveComponentToDynamicAction::ShortestAngleDelta(float Start, float Target)
{
    // fmod keeps the sign of the difference: from 350 to 10 it yields -340, which becomes 20; from
    // 10 to 350 it yields 340, which becomes -20.
    float Delta = std::fmod(Target - Start, 360.f);
    if (Delta < 0.f)
    {
        Delta += 360.f;
    }
    if (Delta > 180.f)
    {
        Delta -= 360.f;
    }
    return Delta;
}

void FMoveComponentToDynamicAction::SampleMovingStart(const USceneComponent& Component)
{
    MovingStartLocation = Component.GetComponentLocation();
}

FVector FMoveComponentToDynamicAction::MovingOffset()
{
    if (const USceneComponent* Moving = MovingComponent.Get())
    {
        LastMovingOffset = Moving->GetComponentLocation() - MovingStartLocation;
    }
    return LastMovingOffset;
}

void FMoveComponentToDynamicAction::UpdateOperation(FLatentResponse& Response)
{
    Elapsed += Response.ElapsedTime();
    // A zero duration completes on the first update, so the division below is not reached with it.
    const bool bComplete = Elapsed >= Duration;

    if (bInterpolating && MovedComponent.IsValid())
    {
        const float Alpha = bComplete ? 1.f : EaseAlpha(Elapsed / Duration, bEaseIn, bEaseOut);
        if (bInterpLocation)
        {
            const FVector Base =
                bComplete ? TargetLocation : StartLocation + (TargetLocation - StartLocation) * Alpha;
            const FVector Offset = MovingOffset();
            if (USceneComponent* Moved = MovedComponent.Get())
            {
                Moved->SetRelativeLocation(Base + Offset);
            }
        }
        // Looked up again: the location write may have destroyed the component.
        if (bInterpRotation)
        {
            // The final write uses the target as given: a yaw from 350 to 10 blends up towards
            // 370, then ends on 10.
            FRotator NewRotation = TargetRotation;
            if (!bComplete)
            {
                NewRotation.Pitch = StartRotation.Pitch +
                                    ShortestAngleDelta(StartRotation.Pitch, TargetRotation.Pitch) * Alpha;
                NewRotation.Yaw =
                    StartRotation.Yaw + ShortestAngleDelta(StartRotation.Yaw, TargetRotation.Yaw) * Alpha;
                NewRotation.Roll =
                    StartRotation.Roll + ShortestAngleDelta(StartRotation.Roll, TargetRotation.Roll) * Alpha;
            }
            if (USceneComponent* Moved = MovedComponent.Get())
            {
                Moved->SetRelativeRotation(NewRotation);
            }
        }
    }

    // Outside the block above, so the action also ends when the component is gone or the move was
    // stopped.
    Response.FinishAndTriggerIf(bComplete || !bInterpolating, ExecutionFunction, Linkage, CallbackTarget);
}
