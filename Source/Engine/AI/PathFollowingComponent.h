#pragma once

// UPathFollowingComponent: walks a pawn along a navigation path, segment by segment, by giving
// it movement input towards the end of the current segment every frame (ETickStage::
// PathFollowing, after the movement stage, so the input moves the pawn on the next frame).
//
// A move (RequestMove) starts with the first segment. A segment ends when the pawn reaches its
// end point or passes it; the next one then starts. The move succeeds when the pawn stands
// within the acceptance radius of the path's last point; it is blocked when the pawn makes no
// progress for BlockDetectionSampleCount samples; it is aborted by AbortMove or a new request.
//
// Two hooks for subclasses, both extended by calling the base first:
// - SetMovementComponent: the movement component to drive, handed over whenever the follower
//   refreshes its cached components (UpdateCachedComponents: on possession, on each request);
// - SetMoveSegment: called each time a segment starts, with the index of its start point.
//
// Distances compare the pawn's location (its capsule centre) with floor points: horizontally,
// and within GoalHeightTolerance vertically.

#include "Engine/AI/AITypes.h"
#include "Engine/AI/NavigationPath.h"
#include "Engine/World/ActorComponent.h"

#include <array>

class AController;
class APawn;
class UMovementComponent;

class UPathFollowingComponent : public UActorComponent
{
    DECLARE_UCLASS(UPathFollowingComponent, UActorComponent)

public:
    explicit UPathFollowingComponent(const FObjectInitializer& Initializer);

    // Starts following Path (replacing, and aborting, any move in progress). AcceptanceRadius:
    // horizontal distance from the last point that counts as arrived (engine units). Returns
    // the new request's id, or InvalidAIRequestID (and nothing moves) for a path with fewer than
    // two points.
    FAIRequestID RequestMove(const FNavigationPath& InPath, float InAcceptanceRadius);
    // Ends the move in progress with EPathFollowingResult::Aborted.
    void AbortMove();

    // Hands the pawn's movement component (or null) to SetMovementComponent: the pawn of the
    // controller that owns this follower.
    void UpdateCachedComponents();
    virtual void SetMovementComponent(UMovementComponent* MoveComp);
    UMovementComponent* GetMovementComponent() const { return MovementComp; }

    EPathFollowingStatus::Type GetStatus() const { return Status; }
    bool HasPath() const { return bHasPath; }
    const FNavigationPath& GetPath() const { return Path; }
    // Index of the point at which the current segment starts.
    int32 GetCurrentPathIndex() const { return MoveSegmentStartIndex; }
    FAIRequestID GetCurrentRequestId() const { return CurrentRequestId; }
    // The last move that finished, and how.
    FAIRequestID GetLastFinishedRequestId() const { return LastFinishedRequestId; }
    EPathFollowingResult::Type GetLastMoveResult() const { return LastMoveResult; }

    void TickComponent(float DeltaSeconds) override;

    // Vertical distance between the pawn's location and a path point that still counts as there.
    float GoalHeightTolerance = 200.f;
    // Horizontal distance at which an intermediate point counts as reached (and the smallest
    // acceptance radius of a goal: a walking pawn covers about 10 units a frame).
    float SegmentReachRadius = 15.f;
    // Seconds between two samples of the pawn's location for block detection.
    float BlockDetectionInterval = 0.5f;
    // The pawn is blocked when every one of the last samples lies this close to their centre.
    float BlockDetectionDistance = 10.f;
    static constexpr int32 BlockDetectionSampleCount = 10;

protected:
    // Starts the segment from point SegmentStartIndex to the next one. Accepted only when there
    // is a path and both indices name points of it; otherwise the current segment stays.
    virtual void SetMoveSegment(int32 SegmentStartIndex);
    void OnPathFinished(EPathFollowingResult::Type Result);

    AController* GetOwnerController() const;
    APawn* GetPawn() const;

    // The movement component that moves the pawn (the owner controller's pawn's).
    UMovementComponent* MovementComp = nullptr;

private:
    bool HasReached(const FVector& PawnLocation, const FVector& Point, float Radius) const;
    bool IsBlocked(const FVector& PawnLocation, float DeltaSeconds);
    void ResetBlockDetection();

    FNavigationPath Path;
    bool bHasPath = false;
    int32 MoveSegmentStartIndex = 0;
    int32 MoveSegmentEndIndex = 0;
    float AcceptanceRadius = 0.f;
    EPathFollowingStatus::Type Status = EPathFollowingStatus::Idle;
    FAIRequestID CurrentRequestId = InvalidAIRequestID;
    FAIRequestID NextRequestId = 1;
    FAIRequestID LastFinishedRequestId = InvalidAIRequestID;
    EPathFollowingResult::Type LastMoveResult = EPathFollowingResult::Invalid;

    std::array<FVector, BlockDetectionSampleCount> LocationSamples{};
    int32 SampleCount = 0;
    int32 NextSample = 0;
    float TimeToNextSample = 0.f;
};
