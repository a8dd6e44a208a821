/*
 * Builds the record of a play session that the pictures are drawn from. Begin opens a new level,
 * copies its geometry and starts one track per actor; AfterFrame then extends those tracks and
 * hands over to RecordRig for the player's camera values. MoveRefused and TaskFinished look up an
 * AI's track by name and fill in its goals. Tracks belong to one level, while the rig samples run
 * on through all levels in one list. Before the first Begin the other recording calls change
 * nothing.
 */
#include "Runner/Play/Pictures/PlayRecording.h"

#include "Engine/AI/AIController.h"
#include "Engine/AI/NavModifierVolume.h"
#include "Engine/AI/PathFollowingComponent.h"
#include "Engine/AI/RecastNavMesh.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/BoxComponent.h"
#include "Engine/World/World.h"
#include "Runner/Play/LevelBuilder.h"
#include "UmbrixGame/AI/NavArea_Jump.h"
#include "UmbrixGame/Character/RotatedSpringArmComponent.h"
#include "UmbrixGame/Character/UmbrixBaseCharacter.h"

namespace
{
// A track starts with the actor's present place as its first point, so AfterFrame can read
// Points.back() without a test. Rotation and extent are taken once, here, and are not followed
// later.
FRecordedTrack MakeTrack(const AActor& Actor, FString Label, ERecordedKind Kind)
{
    FRecordedTrack Track;
    Track.Label = std::move(Label);
    Track.ClassName = Actor.GetClass()->GetName();
    Track.Kind = Kind;
    Track.Rotation = Actor.GetActorRotation();
    if (const auto* Box = Cast<UBoxComponent>(Actor.GetRootComponent()))
    {
        Track.Extent = Box->BoxExtent;
    }
    Track.Points.push_back(Actor.GetActorLocation());
    return Track;
}
} // namespace

void FPlayRecorder::Begin(const FPlayedLevel& Level)
{
    FLevelRecording& Recording = Levels.emplace_back();
    Recording.Name = Level.Name;
    // Live holds the newest level's actors only, so its indices start at 0 again together with the
    // new Tracks. Rig and Repeated are left alone on purpose: the plot spans the levels.
    Live.clear();
    World = Level.World;
    Player = Level.Player.Get();
    PlayerController = Level.PlayerController.Get();
    UWorld* OwnWorld = Level.World.Get();
    // Without a world the level keeps just its name, and Live stays empty, so AfterFrame adds no
    // points to it.
    if (OwnWorld == nullptr)
    {
        return;
    }
    for (const FOrientedBox& Box : OwnWorld->GetStaticBoxes())
    {
        Recording.Boxes.push_back(Box);
    }
    for (AActor* Actor : OwnWorld->GetActors())
    {
        const auto* Volume = Cast<ANavModifierVolume>(Actor);
        if (Volume == nullptr || Volume->AreaClass == nullptr)
        {
            continue;
        }
        // The volume names a class, not an object, so the flags come from that class's default
        // object. The cast holds only while AreaClass is a UNavArea class.
        const auto* Area = static_cast<const UNavArea*>(Volume->AreaClass->GetDefaultObject());
        Recording.NavAreas.push_back({Volume->GetActorLocation(), Volume->BoxExtent,
                                      Volume->AreaClass->GetName(), Area->GetAreaFlags()});
    }
    if (ARecastNavMesh* NavData = ARecastNavMesh::Get(*OwnWorld))
    {
        if (const FNavMesh* Mesh = NavData->GetNavMesh())
        {
            Mesh->ForEachPolygon(
                [&Recording](const FVector* Corners, int32 NumCorners, uint16 AreaFlags) {
                    Recording.Polygons.push_back(
                        {std::vector<FVector>(Corners, Corners + NumCorners), AreaFlags});
                });
        }
    }
    // Adds to Tracks and Live together or to neither. AfterFrame pairs the two by index, so
    // nothing else may add to just one of them.
    auto Add = [&](AActor* Actor, const FString& Label, ERecordedKind Kind, AAIController* Controller)
    {
        if (Actor != nullptr)
        {
            Recording.Tracks.push_back(MakeTrack(*Actor, Label, Kind));
            Live.push_back({Actor, Controller});
        }
    };
    Add(Level.Player.Get(), "Player", ERecordedKind::Player, nullptr);
    for (const FPlayedAI& AI : Level.AI)
    {
        Add(AI.Pawn.Get(), AI.Name, ERecordedKind::AI, AI.Controller.Get());
        // Tracks.back() is this AI's track only if Add found a pawn. Without the test, a missing
        // pawn's goals would land on the track added before it.
        if (AI.Pawn.IsValid())
        {
            for (size_t Task = 0; Task < AI.Tasks.size(); ++Task)
            {
                FRecordedGoal& Goal = Recording.Tracks.back().Goals.emplace_back();
                Goal.Location = AI.Tasks[Task].Goal;
                Goal.AcceptanceRadius = AI.Tasks[Task].AcceptanceRadius;
                Goal.Task = static_cast<int32>(Task);
            }
        }
    }
    for (const FPlayedActor& Lift : Level.Lifts)
    {
        Add(Lift.Actor.Get(), Lift.Name, ERecordedKind::Lift, nullptr);
    }
    for (const FPlayedActor& Actor : Level.Actors)
    {
        Add(Actor.Actor.Get(), Actor.Name, ERecordedKind::Actor, nullptr);
    }
}

void FPlayRecorder::AfterFrame(double Time)
{
    if (Levels.empty())
    {
        return;
    }
    FLevelRecording& Recording = Levels.back();
    for (size_t I = 0; I < Live.size(); ++I)
    {
        FLive& Entry = Live[I];
        const AActor* Actor = Entry.Actor.Get();
        if (Actor == nullptr)
        {
            continue;
        }
        FRecordedTrack& Track = Recording.Tracks[I];
        const FVector Here = Actor->GetActorLocation();
        // The distance is measured from the last point kept, not from the last frame, so slow
        // movement adds up: at 0.4 cm a frame the third frame (1.2 cm) adds a point.
        if ((Here - Track.Points.back()).Size() >= MinStep)
        {
            Track.Points.push_back(Here);
        }
        if (const auto* Character = Cast<ACharacter>(const_cast<AActor*>(Actor)))
        {
            const UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
            const bool bFalling = Movement != nullptr && Movement->MovementMode == MOVE_Falling;
            // A takeoff is the frame in which falling begins with upward speed. Walking off a
            // ledge starts without it and adds no jump, and an upward push later in the same fall
            // is not counted either.
            if (bFalling && !Entry.bWasFalling && Movement->Velocity.Z > 0.f)
            {
                Track.Jumps.push_back(Here);
            }
            Entry.bWasFalling = bFalling;
        }
        const AAIController* Controller = Entry.Controller.Get();
        const UPathFollowingComponent* Follower =
            Controller ? Controller->GetPathFollowingComponent() : nullptr;
        // A new request id marks a new move, so each path is copied once and not on every frame.
        // While the new path is not yet valid, RequestId stays as it was and the next frame tries
        // again.
        if (Follower != nullptr && Follower->GetCurrentRequestId() != Entry.RequestId &&
            Follower->GetPath().IsValid())
        {
            Entry.RequestId = Follower->GetCurrentRequestId();
            FRecordedPath& Path = Track.Paths.emplace_back();
            for (const FNavPathPoint& Point : Follower->GetPath().PathPoints)
            {
                Path.Points.push_back(Point.Location);
                Path.JumpSegments.push_back(Point.HasAreaFlag(ENavAreaFlag::Jump));
            }
        }
    }
    RecordRig(Time);
}

// Searches the newest level only, and the first of two equal names wins. The result points into
// the Tracks vector, so it must not be held while tracks are added.
FRecordedTrack* FPlayRecorder::FindAI(const FString& Name)
{
    if (Levels.empty())
    {
        return nullptr;
    }
    for (FRecordedTrack& Track : Levels.back().Tracks)
    {
        if (Track.Kind == ERecordedKind::AI && Track.Label == Name)
        {
            return &Track;
        }
    }
    return nullptr;
}

void FPlayRecorder::MoveRefused(const FString& AI, const FString& Why)
{
    if (FRecordedTrack* Track = FindAI(AI))
    {
        // A later refusal replaces an earlier one. It must arrive before TaskFinished, which hands
        // it to the goal.
        Track->PendingRefusal = Why;
    }
}

void FPlayRecorder::TaskFinished(const FTaskOutcome& Outcome)
{
    FRecordedTrack* Track = FindAI(Outcome.AI);
    // Task serves as the index into Goals. The negative test comes first, as the cast would turn
    // -1 into a huge number.
    if (Track == nullptr || Outcome.Task < 0 || static_cast<size_t>(Outcome.Task) >= Track->Goals.size())
    {
        return;
    }
    FRecordedGoal& Goal = Track->Goals[static_cast<size_t>(Outcome.Task)];
    Goal.Outcome = Outcome.Outcome;
    Goal.StoppedAt = Outcome.StoppedAt;
    Goal.Blocker = Outcome.Blocker;
    if (Outcome.Outcome == EMoveOutcome::CouldNotStart)
    {
        Goal.Refusal = std::move(Track->PendingRefusal);
    }
    // Also drops a refusal when the task ended in another way, so that it cannot stick to a later
    // goal.
    Track->PendingRefusal.clear();
}

void FPlayRecorder::RecordRig(double Time)
{
    const auto* Character = Cast<AUmbrixBaseCharacter>(Player.Get());
    if (Character == nullptr)
    {
        return;
    }
    FRigSample Sample;
    Sample.Time = Time;
    Sample.bPaused = World.IsValid() && World->IsPaused();
    Sample.EyeOffset = Character->EyeOffset;
    Sample.TargetEyeOffset = Character->TargetEyeOffset;
    Sample.CrouchEyeOffset = Character->CrouchEyeOffset;
    Sample.BonusSpeed = Character->BonusSpeed;
    if (const UCharacterMovementComponent* Movement = Character->GetCharacterMovement())
    {
        Sample.MaxWalkSpeed = Movement->MaxWalkSpeed;
    }
    if (Character->CameraLean != nullptr)
    {
        Sample.ArmSocket = Character->CameraLean->GetRelativeSocketLocation();
    }
    if (const APlayerController* Controller = PlayerController.Get())
    {
        Sample.ViewPitch = Controller->GetCameraView().Rotation.Pitch;
        Sample.FieldOfView = Controller->GetCameraView().FOV;
    }
    // Each repeat overwrites the one before. With equal frames at 1.0, 1.1 and 1.2 s and a change
    // at 1.3 s, Rig ends up with 1.0, 1.2 and 1.3.
    if (!Rig.empty() && Sample.SameValues(Rig.back()))
    {
        Repeated = Sample;
        return;
    }
    // The end of the still run goes in before the new sample. Without it the plot would draw a
    // slope from 1.0 to 1.3 s instead of a flat line up to 1.2 s.
    if (Repeated)
    {
        Rig.push_back(*Repeated);
        Repeated.reset();
    }
    Rig.push_back(Sample);
}

// Adds the waiting repeat to a copy only, so recording can go on afterwards.
std::vector<FRigSample> FPlayRecorder::GetRig() const
{
    std::vector<FRigSample> All = Rig;
    if (Repeated)
    {
        All.push_back(*Repeated);
    }
    return All;
}

// Compares exactly, so the smallest change ends a run. A field added to FRigSample must be added
// here too, or a change in it alone could be lost.
bool FRigSample::SameValues(const FRigSample& Other) const
{
    return bPaused == Other.bPaused && EyeOffset == Other.EyeOffset &&
           TargetEyeOffset == Other.TargetEyeOffset && CrouchEyeOffset == Other.CrouchEyeOffset &&
           BonusSpeed == Other.BonusSpeed && MaxWalkSpeed == Other.MaxWalkSpeed &&
           ArmSocket == Other.ArmSocket && ViewPitch == Other.ViewPitch && FieldOfView == Other.FieldOfView;
}
