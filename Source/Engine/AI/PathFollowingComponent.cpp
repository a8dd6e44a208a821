/*
 * Runs one move at a time as a state machine. RequestMove copies the path and enters Moving; each
 * tick then advances the segment, tests arrival, tests for blocking and at last adds movement
 * input. Every ending goes through OnPathFinished, which records the result and returns to Idle.
 * Since the virtual SetMoveSegment may end the move, the status is tested again after calling it.
 */
#include "Engine/AI/PathFollowingComponent.h"

#include "Engine/GameFramework/Controller.h"
#include "Engine/GameFramework/MovementComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/Object/ClassBuilder.h"

#include <algorithm>
#include <cmath>

UMBRIX_IMPLEMENT_NAMESPACED_ENUM(EPathFollowingRequestResult::Type, "EPathFollowingRequestResult",
                                 "/Script/Engine", {"Failed", "AlreadyAtGoal", "RequestSuccessful"})

IMPLEMENT_UCLASS(UPathFollowingComponent, "/Script/Engine", "Engine", CLASS_Config)
UMBRIX_DEFER_CLASS_REGISTRATION(UPathFollowingComponent);

UPathFollowingComponent::UPathFollowingComponent(const FObjectInitializer& Initializer) : Super(Initializer)
{
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.TickStage = ETickStage::PathFollowing;
    bAutoActivate = true;
}

void UPathFollowingComponent::RegisterReflection(TClassBuilder<UPathFollowingComponent>& B)
{
    UMBRIX_PROPERTY(B, MovementComp,
                    CPF_Transient | CPF_Protected | CPF_ExportObject | CPF_InstancedReference);
}

AController* UPathFollowingComponent::GetOwnerController() const
{
    return Cast<AController>(GetOwner());
}

APawn* UPathFollowingComponent::GetPawn() const
{
    const AController* Controller = GetOwnerController();
    return Controller ? Controller->GetPawn() : nullptr;
}

void UPathFollowingComponent::UpdateCachedComponents()
{
    const APawn* Pawn = GetPawn();
    // Null goes through the hook as well, so a subclass learns that the old movement component is
    // gone.
    SetMovementComponent(Pawn ? Pawn->GetMovementComponent() : nullptr);
}

void UPathFollowingComponent::SetMovementComponent(UMovementComponent* MoveComp)
{
    MovementComp = MoveComp;
}

FAIRequestID UPathFollowingComponent::RequestMove(const FNavigationPath& InPath, float InAcceptanceRadius)
{
    // Finishing the old move first records its id and result before a new id is issued. This
    // happens even if the new path turns out invalid. InPath must not be this component's own
    // GetPath(), whose points the abort clears.
    if (Status == EPathFollowingStatus::Moving)
    {
        OnPathFinished(EPathFollowingResult::Aborted);
    }
    if (!InPath.IsValid())
    {
        return InvalidAIRequestID;
    }
    UpdateCachedComponents();
    Path = InPath;
    bHasPath = true;
    // NaN, infinite and negative radii become 0; the arrival test then falls back to
    // SegmentReachRadius.
    AcceptanceRadius =
        std::isfinite(InAcceptanceRadius) && InAcceptanceRadius > 0.f ? InAcceptanceRadius : 0.f;
    CurrentRequestId = NextRequestId++;
    // Keeps a counter that has wrapped round from giving a real move the invalid id.
    if (NextRequestId == InvalidAIRequestID)
    {
        NextRequestId = 1;
    }
    // The state is complete before the hook runs, so a subclass may already end the move in
    // SetMoveSegment; the id returned below is then InvalidAIRequestID.
    Status = EPathFollowingStatus::Moving;
    MoveSegmentStartIndex = 0;
    MoveSegmentEndIndex = 0;
    ResetBlockDetection();
    SetMoveSegment(0);
    return CurrentRequestId;
}

void UPathFollowingComponent::AbortMove()
{
    if (Status == EPathFollowingStatus::Moving)
    {
        OnPathFinished(EPathFollowingResult::Aborted);
    }
}

void UPathFollowingComponent::SetMoveSegment(int32 SegmentStartIndex)
{
    // With three points, starts 0 and 1 are accepted and 2 is refused, as no point follows it.
    if (!bHasPath || !Path.IsValidIndex(SegmentStartIndex) || !Path.IsValidIndex(SegmentStartIndex + 1))
    {
        return;
    }
    MoveSegmentStartIndex = SegmentStartIndex;
    MoveSegmentEndIndex = SegmentStartIndex + 1;
}

void UPathFollowingComponent::OnPathFinished(EPathFollowingResult::Type Result)
{
    // Must be saved before CurrentRequestId is reset.
    LastFinishedRequestId = CurrentRequestId;
    LastMoveResult = Result;
    CurrentRequestId = InvalidAIRequestID;
    Status = EPathFollowingStatus::Idle;
    bHasPath = false;
    // Keeps the points' memory, so that the next request of a similar path does not allocate.
    Path.PathPoints.clear();
    MoveSegmentStartIndex = 0;
    MoveSegmentEndIndex = 0;
}

bool UPathFollowingComponent::HasReached(const FVector& PawnLocation, const FVector& Point,
                                         float Radius) const
{
    const FVector Delta = Point - PawnLocation;
    return Delta.SizeSquared2D() <= Radius * Radius && std::abs(Delta.Z) <= GoalHeightTolerance;
}

void UPathFollowingComponent::ResetBlockDetection()
{
    // The old locations stay in the array, but they are not read until a full set of new samples
    // has overwritten them. A zero timer makes the next tick take the first sample.
    SampleCount = 0;
    NextSample = 0;
    TimeToNextSample = 0.f;
}

bool UPathFollowingComponent::IsBlocked(const FVector& PawnLocation, float DeltaSeconds)
{
    // With the default 0.5 s and 10 samples, the first verdict comes about 4.5 s into a move, nine
    // intervals after the first sample.
    TimeToNextSample -= DeltaSeconds;
    if (TimeToNextSample > 0.f)
    {
        return false;
    }
    // Adding the interval, not assigning it, carries a late frame's overshoot into the next wait.
    TimeToNextSample += BlockDetectionInterval;
    LocationSamples[static_cast<size_t>(NextSample)] = PawnLocation;
    NextSample = (NextSample + 1) % BlockDetectionSampleCount;
    SampleCount = SampleCount < BlockDetectionSampleCount ? SampleCount + 1 : SampleCount;
    if (SampleCount < BlockDetectionSampleCount)
    {
        return false;
    }
    FVector Centre;
    for (const FVector& Sample : LocationSamples)
    {
        Centre += Sample;
    }
    Centre = Centre / static_cast<float>(BlockDetectionSampleCount);
    for (const FVector& Sample : LocationSamples)
    {
        // One sample outside the sphere is enough to count as progress; height counts too.
        if ((Sample - Centre).SizeSquared() > BlockDetectionDistance * BlockDetectionDistance)
        {
            return false;
        }
    }
    return true;
}

void UPathFollowingComponent::TickComponent(float DeltaSeconds)
{
    Super::TickComponent(DeltaSeconds);
    if (Status != EPathFollowingStatus::Moving)
    {
        return;
    }
    APawn* Pawn = GetPawn();
    // The pawn can be lost in mid-move, so it is looked up every tick.
    if (Pawn == nullptr || MovementComp == nullptr || !bHasPath)
    {
        OnPathFinished(EPathFollowingResult::OffPath);
        return;
    }
    const FVector Location = Pawn->GetActorLocation();

    // Advance past every point already reached or passed (a fast pawn may pass several).
    while (MoveSegmentEndIndex + 1 < Path.Num())
    {
        const FVector SegmentStart = Path.PathPoints[static_cast<size_t>(MoveSegmentStartIndex)].Location;
        const FVector SegmentEnd = Path.PathPoints[static_cast<size_t>(MoveSegmentEndIndex)].Location;
        FVector Along = SegmentEnd - SegmentStart;
        Along.Z = 0.f;
        FVector Beyond = Location - SegmentEnd;
        Beyond.Z = 0.f;
        // A positive dot product means the pawn is past the end point along the segment, however
        // far to the side. From (0, 0) to (100, 0) with the pawn at (120, 40) it is 100 * 20 =
        // 2000: passed, though outside the default reach radius of 15.
        const bool bPassed = FVector::DotProduct(Along, Beyond) > 0.f;
        if (!HasReached(Location, SegmentEnd, SegmentReachRadius) && !bPassed)
        {
            break;
        }
        // An unchanged start index shows that the segment was not taken; without this test the
        // loop would never end.
        const int32 Before = MoveSegmentStartIndex;
        SetMoveSegment(MoveSegmentEndIndex);
        if (MoveSegmentStartIndex == Before || Status != EPathFollowingStatus::Moving)
        {
            break; // a subclass refused the segment, or the hook ended the move
        }
    }
    // A finished move has emptied Path, so indexing its points below would be out of range.
    if (Status != EPathFollowingStatus::Moving)
    {
        return;
    }

    const FVector Goal = Path.GetEndLocation();
    // Tested on the last segment alone, so a path that passes close to its goal early on is still
    // walked to the end.
    if (MoveSegmentEndIndex == Path.Num() - 1 &&
        HasReached(Location, Goal, std::max(AcceptanceRadius, SegmentReachRadius)))
    {
        OnPathFinished(EPathFollowingResult::Success);
        return;
    }
    // Comes after the arrival test, so a pawn standing at its goal succeeds and is not reported as
    // blocked.
    if (IsBlocked(Location, DeltaSeconds))
    {
        OnPathFinished(EPathFollowingResult::Blocked);
        return;
    }
    FVector Direction = Path.PathPoints[static_cast<size_t>(MoveSegmentEndIndex)].Location - Location;
    Direction.Z = 0.f;
    Pawn->AddMovementInput(Direction.GetSafeNormal(), 1.f);
}
