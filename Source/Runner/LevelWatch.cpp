#include "Runner/LevelWatch.h"

#include "Engine/AI/AIController.h"
#include "Engine/AI/BTTaskNode.h"
#include "Engine/AI/BehaviorTree.h"
#include "Engine/AI/BehaviorTreeComponent.h"
#include "Engine/AI/PathFollowingComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/GameFramework/PhysicsHandleComponent.h"
#include "Engine/Settings/SoundClass.h"
#include "Engine/World/PrimitiveComponent.h"
#include "Engine/World/World.h"
#include "Runner/LevelLoader.h"
#include "Runner/Timeline.h"
#include "UmbrixGame/Character/LiftBase.h"
#include "UmbrixGame/Character/RotatedSpringArmComponent.h"
#include "UmbrixGame/Character/UmbrixBaseCharacter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace
{
// An actor moved when its location changed by more than this in a frame (engine units).
constexpr float MoveThreshold = 0.01f;

FString Vec(const FVector& V)
{
    return Format("(%.1f, %.1f, %.1f)", static_cast<double>(V.X), static_cast<double>(V.Y),
                  static_cast<double>(V.Z));
}

double D(float Value)
{
    return static_cast<double>(Value);
}

bool IsZero(const FRotator& R)
{
    return R.Pitch == 0.f && R.Yaw == 0.f && R.Roll == 0.f;
}

const char* TaskResultName(EBTNodeResult::Type Result)
{
    switch (Result)
    {
    case EBTNodeResult::Succeeded:
        return "Succeeded";
    case EBTNodeResult::Failed:
        return "Failed";
    case EBTNodeResult::Aborted:
        return "Aborted";
    case EBTNodeResult::InProgress:
        return "InProgress";
    }
    return "?";
}

const char* MoveResultName(EPathFollowingResult::Type Result)
{
    switch (Result)
    {
    case EPathFollowingResult::Success:
        return "arrived";
    case EPathFollowingResult::Blocked:
        return "blocked";
    case EPathFollowingResult::OffPath:
        return "off its path";
    case EPathFollowingResult::Aborted:
        return "aborted";
    case EPathFollowingResult::Invalid:
        return "no move";
    }
    return "?";
}
} // namespace

FLevelWatch::FLevelWatch(FTimeline& InTimeline, FString InConfigDir)
    : Timeline(InTimeline), ConfigDir(std::move(InConfigDir))
{
    for (const char* Name : {"Engine", "Game", "Input", "GameUserSettings"})
    {
        FFileState& File = Files.emplace_back();
        File.Name = FString(Name) + ".ini";
        File.Path = ConfigDir + "/" + File.Name;
        ReadFile(File);
    }
    FolderState.Path = ConfigDir;
    ReadFile(FolderState);
}

void FLevelWatch::ReadFile(FFileState& File)
{
    struct stat Info = {};
    if (::stat(File.Path.c_str(), &Info) != 0)
    {
        File.Inode = 0;
        File.ModifiedNs = -1;
        return;
    }
    File.Inode = static_cast<unsigned long>(Info.st_ino);
    File.ModifiedNs = static_cast<long long>(Info.st_mtim.tv_sec) * 1000000000LL + Info.st_mtim.tv_nsec;
}

double FLevelWatch::Now() const
{
    const UWorld* OwnWorld = World.Get();
    return TimeOffset + (OwnWorld ? D(OwnWorld->GetTimeSeconds()) : 0.0);
}

void FLevelWatch::Begin(const FPlayedLevel& InLevel, double InTimeOffset)
{
    TimeOffset = InTimeOffset;
    Level = &InLevel;
    World = InLevel.World;
    Characters.clear();
    Lifts.clear();
    Actors.clear();
    bPaused = World.IsValid() && World->IsPaused();

    auto AddCharacter = [this](APawn* Pawn, FString Label) -> FCharacterState*
    {
        auto* Character = Cast<ACharacter>(Pawn);
        if (Character == nullptr)
        {
            return nullptr;
        }
        FCharacterState& State = Characters.emplace_back();
        State.Character = Character;
        State.Label = std::move(Label);
        const UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
        State.MovementMode = Movement ? static_cast<uint8>(Movement->MovementMode) : 0;
        State.bCrouched = Character->bIsCrouched;
        return &State;
    };
    AddCharacter(InLevel.Player.Get(), "Player");
    for (size_t I = 0; I < InLevel.AI.size(); ++I)
    {
        const FPlayedAI& AI = InLevel.AI[I];
        if (FCharacterState* State = AddCharacter(AI.Pawn.Get(), AI.Name))
        {
            State->Controller = AI.Controller;
            State->Level = &InLevel;
            State->AIIndex = I;
            State->bTreeRunning = AI.Tree.IsValid();
        }
    }
    for (const FPlayedActor& Lift : InLevel.Lifts)
    {
        FLiftState& State = Lifts.emplace_back();
        State.Lift = Cast<ALiftBase>(Lift.Actor.Get());
        State.Label = Lift.Name;
    }
    for (const FPlayedActor& Actor : InLevel.Actors)
    {
        if (AActor* Placed = Actor.Actor.Get())
        {
            Actors.push_back({Placed, Actor.Name, Placed->GetActorLocation(), false});
        }
    }
    SoundClasses = InLevel.SoundClasses;
    Volumes.clear();
    for (const auto& SoundClass : SoundClasses)
    {
        Volumes.push_back(SoundClass.IsValid() ? SoundClass->Properties.Volume : 0.f);
    }
}

void FLevelWatch::AfterFrame(float DeltaSeconds)
{
    UWorld* OwnWorld = World.Get();
    if (OwnWorld == nullptr)
    {
        return;
    }
    if (OwnWorld->IsPaused() != bPaused)
    {
        bPaused = OwnWorld->IsPaused();
        const double RealSeconds = D(OwnWorld->GetRealTimeSeconds());
        if (bPaused)
        {
            const AActor* Pauser = OwnWorld->GetPauser();
            PausedAtRealSeconds = RealSeconds;
            Timeline.Add(Now(), "game", ETimelineEvent::GamePaused,
                         "by " + (Pauser ? Pauser->GetName() : FString("nobody")) + ", the game clock stops");
        }
        else
        {
            Timeline.Add(Now(), "game", ETimelineEvent::GameResumed,
                         Format("after %.3f s of real time", RealSeconds - PausedAtRealSeconds));
        }
    }
    for (FCharacterState& State : Characters)
    {
        WatchCharacter(State, DeltaSeconds);
    }
    for (FLiftState& State : Lifts)
    {
        WatchLift(State);
    }
    for (FActorState& State : Actors)
    {
        WatchActor(State);
    }
    WatchVolumes();
    WatchFiles();
}

void FLevelWatch::WatchCharacter(FCharacterState& State, float DeltaSeconds)
{
    ACharacter* Character = State.Character.Get();
    if (Character == nullptr)
    {
        return;
    }
    const UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
    auto* Umbrix = Cast<AUmbrixBaseCharacter>(Character);
    const double T = Now();
    if (Movement != nullptr)
    {
        const uint8 Mode = static_cast<uint8>(Movement->MovementMode);
        const bool bWasFalling = State.MovementMode == MOVE_Falling;
        if (Mode == MOVE_Falling && !bWasFalling)
        {
            const float Vz = Movement->Velocity.Z;
            if (Vz > 0.f)
            {
                UPathFollowingComponent* Follower =
                    State.Controller.IsValid() ? State.Controller->GetPathFollowingComponent() : nullptr;
                if (Follower != nullptr && Follower->GetStatus() == EPathFollowingStatus::Moving)
                {
                    Timeline.Add(T, State.Label, ETimelineEvent::JumpsAtPathSegment,
                                 Format("segment %d, vertical speed %.1f cm/s",
                                        Follower->GetCurrentPathIndex(), D(Vz)));
                }
                else
                {
                    Timeline.Add(T, State.Label, ETimelineEvent::Jumps,
                                 Format("vertical speed %.1f cm/s", D(Vz)));
                }
            }
            else
            {
                Timeline.Add(T, State.Label, ETimelineEvent::LeavesGround,
                             "at " + Vec(Character->GetActorLocation()));
            }
        }
        else if (bWasFalling && Mode == MOVE_Walking)
        {
            const float LandingSpeed =
                State.VelocityZ + OwnWorldGravity(Character) * Movement->GravityScale * DeltaSeconds;
            FString Details = Format("vertical speed %.1f cm/s", D(LandingSpeed));
            if (Umbrix != nullptr)
            {
                Details += Format(", eye bob target %.2f", D(Umbrix->TargetEyeOffset));
                Timeline.DeepestLandingBob = std::min(Timeline.DeepestLandingBob, Umbrix->TargetEyeOffset);
            }
            Timeline.HardestLandingSpeed = std::min(Timeline.HardestLandingSpeed, LandingSpeed);
            Timeline.Add(T, State.Label, ETimelineEvent::Lands, Details);
        }
        State.MovementMode = Mode;
        State.VelocityZ = Movement->Velocity.Z;
    }
    if (Character->bIsCrouched != State.bCrouched)
    {
        State.bCrouched = Character->bIsCrouched;
        FString Details = Format("eye height %.1f", D(Character->BaseEyeHeight));
        if (Umbrix != nullptr)
        {
            Details += Format(", crouch eye offset %.2f", D(Umbrix->CrouchEyeOffset));
        }
        Timeline.Add(T, State.Label,
                     State.bCrouched ? ETimelineEvent::StartsCrouching : ETimelineEvent::StopsCrouching,
                     Details);
    }
    if (Umbrix == nullptr)
    {
        return;
    }
    if (Umbrix->IsRunning != State.bRunning)
    {
        State.bRunning = Umbrix->IsRunning;
        State.bBonusAtCap = false;
        const float MaxWalkSpeed = Movement ? Movement->MaxWalkSpeed : 0.f;
        Timeline.Add(T, State.Label,
                     State.bRunning ? ETimelineEvent::StartsRunning : ETimelineEvent::StopsRunning,
                     Format("speed bonus %.2f, max walk speed %.2f", D(Umbrix->BonusSpeed), D(MaxWalkSpeed)));
    }
    Timeline.LargestSpeedBonus = std::max(Timeline.LargestSpeedBonus, Umbrix->BonusSpeed);
    const float Cap = Umbrix->IsZoomed ? Umbrix->MaxBonusSpeedZoomed : Umbrix->MaxBonusSpeed;
    if (State.bRunning && !State.bBonusAtCap && Cap > 0.f && Umbrix->BonusSpeed >= Cap)
    {
        State.bBonusAtCap = true;
        Timeline.Add(T, State.Label, ETimelineEvent::SpeedBonusAtCap,
                     Format("bonus %.2f, max walk speed %.2f", D(Umbrix->BonusSpeed),
                            D(Movement ? Movement->MaxWalkSpeed : 0.f)));
    }
    if (const URotatedSpringArmComponent* Arm = Umbrix->CameraLean)
    {
        const bool bLeaning = !IsZero(Arm->TargetRotation);
        if (bLeaning != State.bLeaning)
        {
            State.bLeaning = bLeaning;
            const FRotator& R = Arm->TargetRotation;
            Timeline.Add(T, State.Label,
                         bLeaning ? ETimelineEvent::StartsLeaning : ETimelineEvent::StopsLeaning,
                         Format("arm target rotation (%.1f, %.1f, %.1f), socket %s", D(R.Pitch), D(R.Yaw),
                                D(R.Roll), Vec(Arm->GetRelativeSocketLocation()).c_str()));
        }
    }
    if (Umbrix->IsHoldingItem != State.bHolding)
    {
        State.bHolding = Umbrix->IsHoldingItem;
        if (State.bHolding)
        {
            // What the handle holds now; remembered, since releasing it forgets it.
            State.HeldItem = Umbrix->PhysicsHandle ? Umbrix->PhysicsHandle->GetGrabbedComponent() : nullptr;
        }
        const UPrimitiveComponent* Item = State.HeldItem.Get();
        const FString ItemName = Item && Item->GetOwner() ? Item->GetOwner()->GetName() : FString("nothing");
        const FVector At = Item ? Item->GetComponentLocation() : FVector();
        if (State.bHolding)
        {
            State.HoldStart = At;
            Timeline.Add(T, State.Label, ETimelineEvent::PicksUpItem, ItemName + " at " + Vec(At));
        }
        else
        {
            Timeline.Add(T, State.Label, ETimelineEvent::DropsItem,
                         ItemName + " at " + Vec(At) +
                             Format(", carried %.1f", D((At - State.HoldStart).Size())));
            State.HeldItem.Reset();
        }
    }
    if (State.Controller.IsValid())
    {
        WatchPath(State, *Character);
        WatchTree(State);
    }
}

float FLevelWatch::OwnWorldGravity(const ACharacter* Character)
{
    const UWorld* CharacterWorld = Character->GetWorld();
    return CharacterWorld ? CharacterWorld->GetGravityZ() : 0.f;
}

void FLevelWatch::WatchPath(FCharacterState& State, ACharacter& Character)
{
    const UPathFollowingComponent* Follower = State.Controller->GetPathFollowingComponent();
    if (Follower == nullptr || Follower->GetStatus() != EPathFollowingStatus::Moving)
    {
        State.PathIndex = -1;
        return;
    }
    const int32 Index = Follower->GetCurrentPathIndex();
    if (Follower->GetCurrentRequestId() == State.RequestId && Index == State.PathIndex)
    {
        return;
    }
    State.RequestId = Follower->GetCurrentRequestId();
    State.PathIndex = Index;
    const FNavigationPath& Path = Follower->GetPath();
    if (Index < 0 || Index >= Path.Num())
    {
        return;
    }
    const FNavPathPoint& Start = Path.PathPoints[static_cast<size_t>(Index)];
    Timeline.Add(Now(), State.Label, ETimelineEvent::PathSegment,
                 Format("%d of %d from %s, area flags 0x%04x, at %s", Index, Path.Num() - 1,
                        Vec(Start.Location).c_str(), Start.GetAreaFlags(),
                        Vec(Character.GetActorLocation()).c_str()));
}

void FLevelWatch::WatchTree(FCharacterState& State)
{
    const FPlayedAI& AI = State.Level->AI[State.AIIndex];
    const UBehaviorTree* Tree = AI.Tree.Get();
    auto* Brain = Cast<UBehaviorTreeComponent>(State.Controller->BrainComponent);
    if (Tree == nullptr || Brain == nullptr || (!State.bTreeRunning && !Brain->IsRunning()))
    {
        return;
    }
    int32 Active = -1;
    if (const UBTTaskNode* Task = Brain->GetActiveTask())
    {
        const auto Found = std::find(Tree->Tasks.begin(), Tree->Tasks.end(), Task);
        Active = Found == Tree->Tasks.end() ? -1 : static_cast<int32>(Found - Tree->Tasks.begin());
    }
    const bool bRunning = Brain->IsRunning();
    if (Active == State.ActiveTask && bRunning == State.bTreeRunning)
    {
        return;
    }
    const double T = Now();
    const int32 NumTasks = static_cast<int32>(AI.Tasks.size());
    const ACharacter* Character = State.Character.Get();
    auto TaskLabel = [&](int32 Index)
    {
        const FLevelMoveTask& Task = AI.Tasks[static_cast<size_t>(Index)];
        return Format("%d/%d %s to %s", Index + 1, NumTasks, Task.Task.Name.c_str(), Vec(Task.Goal).c_str());
    };
    // The task that was in progress has finished: its move ended one way or another.
    if (State.ActiveTask >= 0)
    {
        const UPathFollowingComponent* Follower = State.Controller->GetPathFollowingComponent();
        const EPathFollowingResult::Type Move =
            Follower ? Follower->GetLastMoveResult() : EPathFollowingResult::Invalid;
        const bool bGoesOn = Active > State.ActiveTask ||
                             (!bRunning && Brain->GetLastTreeResult() == EBTNodeResult::Succeeded);
        Timeline.Add(T, State.Label, ETimelineEvent::TaskFinished,
                     TaskLabel(State.ActiveTask) + ": " + (bGoesOn ? "Succeeded" : "Failed") + ", move " +
                         MoveResultName(Move));
        State.NextTask = State.ActiveTask + 1;
    }
    // Tasks that finished the moment they started, never in progress: the tree went past them,
    // so they succeeded (already at the goal, or a force-success move that could not start).
    const int32 PassedUpTo = Active >= 0 ? Active
                             : (!bRunning && Brain->GetLastTreeResult() == EBTNodeResult::Succeeded)
                                 ? NumTasks
                                 : State.NextTask;
    for (int32 Index = State.NextTask; Index < PassedUpTo; ++Index)
    {
        const FLevelMoveTask& Task = AI.Tasks[static_cast<size_t>(Index)];
        const bool bThere = Character != nullptr &&
                            (Character->GetActorLocation() - Task.Goal).Size2D() <= Task.AcceptanceRadius;
        Timeline.Add(T, State.Label, ETimelineEvent::TaskFinished,
                     TaskLabel(Index) + ": Succeeded at once, " +
                         (bThere ? "already at the goal" : "the move could not start (unreachable goal)"));
    }
    State.NextTask = std::max(State.NextTask, PassedUpTo);
    if (Active >= 0)
    {
        Timeline.Add(T, State.Label, ETimelineEvent::TaskStarted, TaskLabel(Active));
        State.NextTask = Active;
    }
    if (!bRunning && State.bTreeRunning)
    {
        Timeline.Add(T, State.Label, ETimelineEvent::TreeFinished,
                     FString(TaskResultName(Brain->GetLastTreeResult())) + " at " +
                         (Character ? Vec(Character->GetActorLocation()) : FString("?")));
    }
    State.ActiveTask = Active;
    State.bTreeRunning = bRunning;
}

FString FLevelWatch::RiderName(const UObject* Rider) const
{
    return Level != nullptr && Rider == Level->Player.Get() ? FString("Player") : Rider->GetName();
}

void FLevelWatch::WatchLift(FLiftState& State)
{
    const ALiftBase* Lift = State.Lift.Get();
    if (Lift == nullptr)
    {
        return;
    }
    const auto& Now_ = Lift->BasedCharacters;
    const bool bSame =
        Now_.size() == State.Riders.size() &&
        std::equal(Now_.begin(), Now_.end(), State.Riders.begin(),
                   [](const AUmbrixBaseCharacter* A, const FWeakObjectPtr& B) { return A == B.Get(); });
    if (bSame)
    {
        return;
    }
    const double T = Now();
    for (const FWeakObjectPtr& Old : State.Riders)
    {
        if (std::find(Now_.begin(), Now_.end(), Old.Get()) == Now_.end())
        {
            Timeline.Add(T, State.Label, ETimelineEvent::LiftRiderRemoved,
                         (Old.IsValid() ? RiderName(Old.Get()) : FString("a destroyed character")) +
                             Format(", %d aboard", static_cast<int>(Now_.size())));
        }
    }
    for (AUmbrixBaseCharacter* Rider : Now_)
    {
        const bool bKnown = std::any_of(State.Riders.begin(), State.Riders.end(),
                                        [Rider](const FWeakObjectPtr& Old) { return Old.Get() == Rider; });
        if (!bKnown && Rider != nullptr)
        {
            Timeline.Add(T, State.Label, ETimelineEvent::LiftRiderAdded,
                         RiderName(Rider) + Format(", %d aboard, lift at %s", static_cast<int>(Now_.size()),
                                                   Vec(Lift->GetActorLocation()).c_str()));
        }
    }
    State.Riders.assign(Now_.begin(), Now_.end());
}

void FLevelWatch::WatchActor(FActorState& State)
{
    const AActor* Actor = State.Actor.Get();
    if (Actor == nullptr)
    {
        return;
    }
    const FVector Location = Actor->GetActorLocation();
    const bool bMoving = (Location - State.Location).Size() > MoveThreshold;
    if (bMoving != State.bMoving)
    {
        State.bMoving = bMoving;
        Timeline.Add(Now(), State.Label, bMoving ? ETimelineEvent::StartsMoving : ETimelineEvent::ComesToRest,
                     "at " + Vec(bMoving ? State.Location : Location));
    }
    State.Location = Location;
}

void FLevelWatch::WatchVolumes()
{
    for (size_t I = 0; I < SoundClasses.size(); ++I)
    {
        const USoundClass* SoundClass = SoundClasses[I].Get();
        if (SoundClass == nullptr || SoundClass->Properties.Volume == Volumes[I])
        {
            continue;
        }
        Timeline.Add(Now(), SoundClass->GetName(), ETimelineEvent::VolumeChanged,
                     Format("%.3f -> %.3f", D(Volumes[I]), D(SoundClass->Properties.Volume)));
        Volumes[I] = SoundClass->Properties.Volume;
    }
}

void FLevelWatch::WatchFiles()
{
    const FFileState Before = FolderState;
    ReadFile(FolderState);
    if (FolderState.Inode == Before.Inode && FolderState.ModifiedNs == Before.ModifiedNs)
    {
        return;
    }
    for (FFileState& File : Files)
    {
        const unsigned long OldInode = File.Inode;
        const long long OldModified = File.ModifiedNs;
        ReadFile(File);
        if (File.ModifiedNs >= 0 && (File.Inode != OldInode || File.ModifiedNs != OldModified))
        {
            Timeline.Add(Now(), "config", ETimelineEvent::FileSaved, File.Name + " in the config folder");
        }
    }
}
