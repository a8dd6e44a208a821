/*
 * Turns the state of a running level into timeline events by comparing it, after each frame, with
 * what was remembered from the frame before. Begin records the starting state of a level, and
 * AfterFrame then checks the pause state, characters, lifts, actors, sound volumes and config
 * files in that order. Each watcher adds an event only for a difference and then stores the new
 * state, so the old values have to be used before they are overwritten. The level is held by plain
 * pointer between calls, so it must outlive the watching; objects in it may be destroyed at any
 * time, which is why they are held weakly.
 */
#include "Runner/Play/LevelWatch.h"

#include "Engine/AI/AIController.h"
#include "Engine/AI/BTTaskNode.h"
#include "Engine/AI/BehaviorTree.h"
#include "Engine/AI/BehaviorTreeComponent.h"
#include "Engine/AI/PathFollowingComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/Settings/SoundClass.h"
#include "Engine/World/CapsuleComponent.h"
#include "Engine/World/HitResult.h"
#include "Engine/World/PrimitiveComponent.h"
#include "Engine/World/World.h"
#include "Runner/Play/LevelBuilder.h"
#include "Runner/Play/Timeline.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace
{
// An actor moved when its location changed by more than this in a frame (engine units).
constexpr float MoveThreshold = 0.01f;

double D(float Value)
{
    return static_cast<double>(Value);
}

// The switch has no default, so a compiler can warn when the enum gains a value; "?" covers a
// number outside the enum.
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

// The words complete the phrase "move ..." in a TaskFinished line. A blocked move normally gets a
// longer message naming the blocker, so "blocked" is printed only when the character is already
// gone.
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
    : Timeline(InTimeline), ConfigDir(std::move(InConfigDir)), GameLabel(Timeline.Intern("game")),
      ConfigLabel(Timeline.Intern("config"))
{
    for (const char* Name : {"Engine", "Game", "Input", "GameUserSettings"})
    {
        FFileState& File = Files.emplace_back();
        File.Name = Timeline.Intern(FString(Name) + ".ini");
        File.Path = ConfigDir + "/" + Timeline.GetLabel(File.Name);
        // Taken now as the baseline, so files that already exist are not reported as saved when
        // the first change in the folder is noticed.
        ReadFile(File);
    }
    FolderState.Path = ConfigDir;
    ReadFile(FolderState);
}

// Inode and time together identify one saved state of a file: a file replaced by renaming another
// over it gets a new inode even if the times happen to match. A path that cannot be read becomes
// inode 0 and time -1, and WatchFiles relies on the negative time to recognise it.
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

// Timeline time is the world's game time plus the offset given to Begin, so a level that begins at
// offset 12.5 logs its second 3 as 15.5. It does not advance while the game is paused. Without a
// world only the offset is left.
double FLevelWatch::Now() const
{
    const UWorld* OwnWorld = World.Get();
    return TimeOffset + (OwnWorld ? D(OwnWorld->GetTimeSeconds()) : 0.0);
}

// Starts over for a level: every list is cleared and refilled, and the present state becomes the
// baseline, so only later changes are reported. Call it once the level is built and before the
// first AfterFrame.
void FLevelWatch::Begin(const FPlayedLevel& InLevel, double InTimeOffset)
{
    TimeOffset = InTimeOffset;
    Level = &InLevel;
    World = InLevel.World;
    Characters.clear();
    Lifts.clear();
    Actors.clear();
    bPaused = World.IsValid() && World->IsPaused();

    // Returns null for a pawn that is missing or is no ACharacter, and such a pawn is not watched.
    // The pointer goes into a vector that grows with the next character, so it must be used before
    // AddCharacter is called again.
    auto AddCharacter = [this](APawn* Pawn, const FString& Label) -> FCharacterState*
    {
        auto* Character = Cast<ACharacter>(Pawn);
        if (Character == nullptr)
        {
            return nullptr;
        }
        FCharacterState& State = Characters.emplace_back();
        State.Character = Character;
        State.Label = Timeline.Intern(Label);
        const UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
        State.MovementMode = Movement ? static_cast<uint8>(Movement->MovementMode) : 0;
        State.bCrouched = Character->bIsCrouched;
        State.Game = GetGameObserver().WatchCharacter(*Character);
        return &State;
    };
    AddCharacter(InLevel.Player.Get(), "Player");
    for (size_t I = 0; I < InLevel.AI.size(); ++I)
    {
        const FPlayedAI& AI = InLevel.AI[I];
        if (FCharacterState* State = AddCharacter(AI.Pawn.Get(), AI.Name))
        {
            // Only AI characters get a controller here. The player's stays unset, which is what
            // keeps path and tree watching away from it.
            State->Controller = AI.Controller;
            State->Level = &InLevel;
            State->AIIndex = I;
            // Assumes a tree is running whenever there is one. A tree that finishes within the
            // first frame is then still seen as a change from running to stopped, and its tasks
            // and result are logged.
            State->bTreeRunning = AI.Tree.IsValid();
        }
    }
    for (const FPlayedActor& Lift : InLevel.Lifts)
    {
        // The rider list starts empty, so anyone already aboard at the first look is reported as
        // added.
        FLiftState& State = Lifts.emplace_back();
        State.Lift = Lift.Actor;
        State.Label = Timeline.Intern(Lift.Name);
    }
    for (const FPlayedActor& Actor : InLevel.Actors)
    {
        if (AActor* Placed = Actor.Actor.Get())
        {
            // The spawn position is the first reference for movement. Actors that are already gone
            // are left out rather than reported as destroyed.
            Actors.push_back({Placed, Timeline.Intern(Actor.Name), Placed->GetActorLocation(), false, false});
        }
    }
    SoundClasses = InLevel.SoundClasses;
    Volumes.clear();
    for (const auto& SoundClass : SoundClasses)
    {
        // Volumes runs parallel to SoundClasses, index for index, so a class that is gone still
        // takes a slot, with 0.
        Volumes.push_back(SoundClass.IsValid() ? SoundClass->Properties.Volume : 0.f);
    }
}

// Call once after each world tick with that frame's length, which the landing speed is worked out
// from. It does nothing when the world is gone.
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
        // The length of a pause is measured in real time, because the game clock gives the same
        // value at both ends of it.
        const double RealSeconds = D(OwnWorld->GetRealTimeSeconds());
        if (bPaused)
        {
            const AActor* Pauser = OwnWorld->GetPauser();
            PausedAtRealSeconds = RealSeconds;
            Timeline.Add(Now(), GameLabel, ETimelineEvent::GamePaused, "by %s, the game clock stops",
                         {Pauser ? FTimelineArg("by", Timeline.Intern(Pauser->GetName()))
                                 : FTimelineArg("by", "nobody")});
        }
        else
        {
            Timeline.Add(Now(), GameLabel, ETimelineEvent::GameResumed, "after %.3f s of real time",
                         {{"real_seconds", RealSeconds - PausedAtRealSeconds}});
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

// Compares one character's movement mode and crouch with the last frame, then lets the game's own
// observer look. A jump and landing that both happen between two calls leave no trace, since only
// the mode at the end of the frame is seen.
void FLevelWatch::WatchCharacter(FCharacterState& State, float DeltaSeconds)
{
    ACharacter* Character = State.Character.Get();
    if (Character == nullptr)
    {
        return;
    }
    const UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
    const double T = Now();
    if (Movement != nullptr)
    {
        const uint8 Mode = static_cast<uint8>(Movement->MovementMode);
        const bool bWasFalling = State.MovementMode == MOVE_Falling;
        if (Mode == MOVE_Falling && !bWasFalling)
        {
            const float Vz = Movement->Velocity.Z;
            // Both a jump and a step off a ledge switch to falling; the sign of the vertical speed
            // separates them. Rising counts as a jump, zero or sinking as leaving the ground.
            if (Vz > 0.f)
            {
                UPathFollowingComponent* Follower =
                    State.Controller.IsValid() ? State.Controller->GetPathFollowingComponent() : nullptr;
                // The segment number means something only while a move is under way, so a jump
                // without one, such as the player's, is logged without it.
                if (Follower != nullptr && Follower->GetStatus() == EPathFollowingStatus::Moving)
                {
                    Timeline.Add(T, State.Label, ETimelineEvent::JumpsAtPathSegment,
                                 "segment %d, vertical speed %.1f cm/s",
                                 {{"segment", Follower->GetCurrentPathIndex()}, {"vertical_speed", Vz}});
                }
                else
                {
                    Timeline.Add(T, State.Label, ETimelineEvent::Jumps, "vertical speed %.1f cm/s",
                                 {{"vertical_speed", Vz}});
                }
            }
            else
            {
                Timeline.Add(T, State.Label, ETimelineEvent::LeavesGround, "at %v",
                             {{"at", Character->GetActorLocation()}});
            }
        }
        else if (bWasFalling && Mode == MOVE_Walking)
        {
            // By now the landing has changed the velocity, so the impact speed is rebuilt from the
            // last frame's value plus one frame of gravity. With -500 cm/s before, gravity -980,
            // scale 1 and a frame of 0.02 s, that is -500 - 19.6 = -519.6 cm/s.
            const float LandingSpeed =
                State.VelocityZ + OwnWorldGravity(Character) * Movement->GravityScale * DeltaSeconds;
            // Falling speeds are negative, so the hardest landing is the smallest number: -900
            // replaces -520.
            Timeline.HardestLandingSpeed = std::min(Timeline.HardestLandingSpeed, LandingSpeed);
            State.Game->Lands(Timeline, T, State.Label, *Character, LandingSpeed);
        }
        // Stored only after the checks above, which need the previous mode and vertical speed.
        State.MovementMode = Mode;
        State.VelocityZ = Movement->Velocity.Z;
    }
    if (Character->bIsCrouched != State.bCrouched)
    {
        State.bCrouched = Character->bIsCrouched;
        State.Game->CrouchChanged(Timeline, T, State.Label, *Character,
                                  State.bCrouched ? ETimelineEvent::StartsCrouching
                                                  : ETimelineEvent::StopsCrouching);
    }
    State.Game->AfterFrame(Timeline, T, State.Label, *Character);
    if (State.Controller.IsValid())
    {
        // The path comes before the tree, because WatchTree may look for a blocker in the
        // direction of the segment end that WatchPath keeps.
        WatchPath(State, *Character);
        WatchTree(State);
    }
}

float FLevelWatch::OwnWorldGravity(const ACharacter* Character)
{
    const UWorld* CharacterWorld = Character->GetWorld();
    return CharacterWorld ? CharacterWorld->GetGravityZ() : 0.f;
}

// Logs each path segment once, when the follower reaches it. The request id is compared along with
// the index, so a new move that starts on the same index as the old one is still reported.
void FLevelWatch::WatchPath(FCharacterState& State, ACharacter& Character)
{
    const UPathFollowingComponent* Follower = State.Controller->GetPathFollowingComponent();
    if (Follower == nullptr || Follower->GetStatus() != EPathFollowingStatus::Moving)
    {
        // Forgetting the index makes the next move report its first segment again. SegmentEnd is
        // deliberately not reset: FindBlocker needs it after the move has ended.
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
    // The position was stored above, so an index outside the path is passed over once and not
    // looked at again until it changes.
    if (Index < 0 || Index >= Path.Num())
    {
        return;
    }
    const FNavPathPoint& Start = Path.PathPoints[static_cast<size_t>(Index)];
    State.SegmentEnd = Path.PathPoints[static_cast<size_t>(std::min(Index + 1, Path.Num() - 1))].Location;
    Timeline.Add(Now(), State.Label, ETimelineEvent::PathSegment,
                 "%d of %d from %v, area flags 0x%04x, at %v",
                 {{"segment", Index},
                  {"segments", Path.Num() - 1},
                  {"from", Start.Location},
                  {"area_flags", Start.GetAreaFlags()},
                  {"at", Character.GetActorLocation()}});
}

// Works out from two snapshots, the active task and whether the tree runs, what happened to the
// level's move tasks in between. Events come out in the order finished task, tasks passed at once,
// started task, finished tree. Task numbers are positions in the tree's Tasks list and also index
// AI.Tasks, so both lists must keep the same order.
void FLevelWatch::WatchTree(FCharacterState& State)
{
    const FPlayedAI& AI = State.Level->AI[State.AIIndex];
    const UBehaviorTree* Tree = AI.Tree.Get();
    auto* Brain = Cast<UBehaviorTreeComponent>(State.Controller->BrainComponent);
    // A tree that was stopped last time and is stopped now has nothing to report. One that has
    // just stopped goes on, so that its end is logged.
    if (Tree == nullptr || Brain == nullptr || (!State.bTreeRunning && !Brain->IsRunning()))
    {
        return;
    }
    int32 Active = -1;
    if (const UBTTaskNode* Task = Brain->GetActiveTask())
    {
        const auto Found = std::find(Tree->Tasks.begin(), Tree->Tasks.end(), Task);
        // -1 stands for no active task, and also for one that is not in the tree's own list.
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
    // Every task event starts "%d/%d %s to %v": its number, how many, its class and its goal.
    auto TaskName = [&](int32 Index)
    { return Timeline.Intern(AI.Tasks[static_cast<size_t>(Index)].Task.Name); };
    auto TaskGoal = [&](int32 Index) { return AI.Tasks[static_cast<size_t>(Index)].Goal; };
    // The task that was in progress has finished: its move ended one way or another.
    if (State.ActiveTask >= 0)
    {
        const UPathFollowingComponent* Follower = State.Controller->GetPathFollowingComponent();
        const EPathFollowingResult::Type Move =
            Follower ? Follower->GetLastMoveResult() : EPathFollowingResult::Invalid;
        // The task's result is inferred from where the tree went: it succeeded if a later task is
        // active or the whole tree ended in success. From task 1 to task 2 is "Succeeded"; a tree
        // that stopped with Failed gives "Failed". The move's result is kept apart, so a task can
        // succeed although its move was blocked.
        const bool bGoesOn = Active > State.ActiveTask ||
                             (!bRunning && Brain->GetLastTreeResult() == EBTNodeResult::Succeeded);
        FTaskOutcome Outcome{AI.Name,
                             State.ActiveTask,
                             Move == EPathFollowingResult::Success   ? EMoveOutcome::Arrived
                             : Move == EPathFollowingResult::Blocked ? EMoveOutcome::Blocked
                                                                     : EMoveOutcome::Other,
                             bGoesOn,
                             Character ? Character->GetActorLocation() : FVector(),
                             {}};
        if (Outcome.Outcome == EMoveOutcome::Blocked && Character != nullptr)
        {
            // What stood in the way, and where: "blocked by Player at (0.0, 0.0, 88.0)".
            Outcome.Blocker = FindBlocker(*Character, State.SegmentEnd);
            // Shared by both messages below. Indexes count from 0 but are shown from 1, so the
            // first of three tasks reads "1/3".
            const FTimelineArg Task{"task", State.ActiveTask + 1};
            const FTimelineArg Tasks{"tasks", NumTasks};
            const FTimelineArg Class{"task_class", TaskName(State.ActiveTask)};
            const FTimelineArg Goal{"goal", TaskGoal(State.ActiveTask)};
            const FTimelineArg Result{"result", bGoesOn ? "Succeeded" : "Failed"};
            // An empty name means the sweep met nothing, and then there is no position to print
            // either.
            if (Outcome.Blocker.Name.empty())
            {
                Timeline.Add(T, State.Label, ETimelineEvent::TaskFinished,
                             "%d/%d %s to %v: %s, move blocked by %s",
                             {Task, Tasks, Class, Goal, Result, {"blocked_by", "nothing in its way"}});
            }
            else
            {
                Timeline.Add(T, State.Label, ETimelineEvent::TaskFinished,
                             "%d/%d %s to %v: %s, move blocked by %s at %v",
                             {Task,
                              Tasks,
                              Class,
                              Goal,
                              Result,
                              {"blocked_by", Timeline.Intern(Outcome.Blocker.Name)},
                              {"blocker_at", Outcome.Blocker.Location}});
            }
        }
        else
        {
            Timeline.Add(T, State.Label, ETimelineEvent::TaskFinished, "%d/%d %s to %v: %s, move %s",
                         {{"task", State.ActiveTask + 1},
                          {"tasks", NumTasks},
                          {"task_class", TaskName(State.ActiveTask)},
                          {"goal", TaskGoal(State.ActiveTask)},
                          {"result", bGoesOn ? "Succeeded" : "Failed"},
                          {"move", MoveResultName(Move)}});
        }
        if (TaskObserver)
        {
            TaskObserver(Outcome);
        }
        // The task just reported is done with, so the loop below begins at the one after it.
        State.NextTask = State.ActiveTask + 1;
    }
    // Tasks that finished the moment they started, never in progress: the tree went past them,
    // so they succeeded (already at the goal, or a force-success move that could not start).
    const int32 PassedUpTo = Active >= 0 ? Active
                             : (!bRunning && Brain->GetLastTreeResult() == EBTNodeResult::Succeeded)
                                 ? NumTasks
                                 : State.NextTask;
    // With 5 tasks, going from active task 1 to active task 4 sets NextTask to 2 and PassedUpTo to
    // 4, so tasks 2 and 3 are reported here. Had the tree ended in success instead, tasks 2, 3 and
    // 4 would be. If it failed, PassedUpTo equals NextTask and nothing is.
    for (int32 Index = State.NextTask; Index < PassedUpTo; ++Index)
    {
        const FLevelMoveTask& Task = AI.Tasks[static_cast<size_t>(Index)];
        // Height is ignored: 40 cm off in X and 30 in Y is a distance of 50, which is there for a
        // radius of 50 whatever the difference in Z.
        const bool bThere = Character != nullptr &&
                            (Character->GetActorLocation() - Task.Goal).Size2D() <= Task.AcceptanceRadius;
        Timeline.Add(
            T, State.Label, ETimelineEvent::TaskFinished, "%d/%d %s to %v: %s at once, %s",
            {{"task", Index + 1},
             {"tasks", NumTasks},
             {"task_class", TaskName(Index)},
             {"goal", Task.Goal},
             {"result", "Succeeded"},
             {"why", bThere ? "already at the goal" : "the move could not start (unreachable goal)"}});
        if (TaskObserver)
        {
            TaskObserver({AI.Name,
                          Index,
                          bThere ? EMoveOutcome::AlreadyThere : EMoveOutcome::CouldNotStart,
                          true,
                          Character ? Character->GetActorLocation() : FVector(),
                          {}});
        }
    }
    State.NextTask = std::max(State.NextTask, PassedUpTo);
    if (Active >= 0)
    {
        Timeline.Add(T, State.Label, ETimelineEvent::TaskStarted, "%d/%d %s to %v",
                     {{"task", Active + 1},
                      {"tasks", NumTasks},
                      {"task_class", TaskName(Active)},
                      {"goal", TaskGoal(Active)}});
        // Also takes NextTask back when the tree returns to an earlier task, so that tasks passed
        // from there on are reported again.
        State.NextTask = Active;
    }
    if (!bRunning && State.bTreeRunning)
    {
        const char* Result = TaskResultName(Brain->GetLastTreeResult());
        if (Character != nullptr)
        {
            Timeline.Add(T, State.Label, ETimelineEvent::TreeFinished, "%s at %v",
                         {{"result", Result}, {"at", Character->GetActorLocation()}});
        }
        else
        {
            Timeline.Add(T, State.Label, ETimelineEvent::TreeFinished, "%s at ?", {{"result", Result}});
        }
    }
    // Kept to the end, because everything above compares with the old values.
    State.ActiveTask = Active;
    State.bTreeRunning = bRunning;
}

// Finds the name the level file uses for an actor, trying the player, the AI pawns, the lifts and
// then the placed actors. The early return for null matters: a destroyed entry's weak pointer also
// gives null and would otherwise match. An empty result means the actor is not one of the level's
// own.
FString FLevelWatch::LevelName(const AActor* Actor) const
{
    if (Level == nullptr || Actor == nullptr)
    {
        return {};
    }
    if (Actor == Level->Player.Get())
    {
        return "Player";
    }
    for (const FPlayedAI& AI : Level->AI)
    {
        if (Actor == AI.Pawn.Get())
        {
            return AI.Name;
        }
    }
    for (const auto* List : {&Level->Lifts, &Level->Actors})
    {
        for (const FPlayedActor& Placed : *List)
        {
            if (Actor == Placed.Actor.Get())
            {
                return Placed.Name;
            }
        }
    }
    return {};
}

FMoveBlocker FLevelWatch::FindBlocker(const ACharacter& Character, const FVector& Toward) const
{
    // The AI's capsule swept level from where it stopped towards the end of its segment: the
    // first shape it meets within this distance is what held it (it pressed against it for the
    // seconds of the block detection, so the shape is within a step or two).
    constexpr float SearchDistance = 60.f; // cm
    const UWorld* OwnWorld = Character.GetWorld();
    const UCapsuleComponent* Capsule = Character.GetCapsuleComponent();
    FCollisionShape Shape;
    if (OwnWorld == nullptr || Capsule == nullptr || !Capsule->GetCollisionShape(Shape))
    {
        return {};
    }
    const FVector Start = Character.GetActorLocation();
    FVector Direction = Toward - Start;
    Direction.Z = 0.f;
    // Standing within 0.01 cm of the end leaves no usable direction to sweep in.
    if (Direction.SizeSquared() < 1e-4f)
    {
        return {};
    }
    // From (0, 0, 88) towards (300, 400, 88) the direction is (0.6, 0.8, 0), and the sweep ends 60
    // cm on at (36, 48, 88).
    Direction = Direction.GetSafeNormal();
    FHitResult Hit;
    static const FName Tag("BlockedMove");
    const FCollisionQueryParams Params(Tag, &Character);
    if (!OwnWorld->SweepSingleByChannel(Hit, Start, Start + Direction * SearchDistance, FQuat::Identity(),
                                        ECC_Pawn, Shape, Params))
    {
        return {};
    }
    if (const AActor* Actor = Hit.GetActor())
    {
        const FString Name = LevelName(Actor);
        // An actor the level did not name goes by its object name, so the result is not mistaken
        // for an empty one.
        return {Name.empty() ? Actor->GetName() : Name, Actor->GetActorLocation()};
    }
    // A hit without an actor is the level's static geometry. It has no location of its own to
    // give, so the point of contact is used.
    return {"a static box", Hit.ImpactPoint};
}

// Only the player is given a level name; other riders go by their object name. Rider must not be
// null.
FTimelineLabel FLevelWatch::RiderName(const UObject* Rider)
{
    return Timeline.Intern(Level != nullptr && Rider == Level->Player.Get() ? FString("Player")
                                                                            : Rider->GetName());
}

// Riders is one buffer shared by all lifts and refilled on each call, while State.Riders keeps
// this lift's previous list. The old list is weak, so a rider destroyed while aboard is noticed as
// gone.
void FLevelWatch::WatchLift(FLiftState& State)
{
    const AActor* Lift = State.Lift.Get();
    if (Lift == nullptr || !GetGameObserver().GetLiftRiders(*Lift, Riders))
    {
        return;
    }
    const bool bSame = Riders.size() == State.Riders.size() &&
                       std::equal(Riders.begin(), Riders.end(), State.Riders.begin(),
                                  [](const UObject* A, const FWeakObjectPtr& B) { return A == B.Get(); });
    // The comparison depends on order. The same riders in another order get past it, but the loops
    // below then find nobody added or removed, and only the stored list changes.
    if (bSame)
    {
        return;
    }
    const double T = Now();
    for (const FWeakObjectPtr& Old : State.Riders)
    {
        if (std::find(Riders.begin(), Riders.end(), Old.Get()) == Riders.end())
        {
            // The count is the one after all changes of the frame: when two of three riders leave
            // together, both lines say 1 aboard.
            Timeline.Add(T, State.Label, ETimelineEvent::LiftRiderRemoved, "%s, %d aboard",
                         {Old.IsValid() ? FTimelineArg("rider", RiderName(Old.Get()))
                                        : FTimelineArg("rider", "a destroyed character"),
                          {"aboard", Riders.size()}});
        }
    }
    for (const UObject* Rider : Riders)
    {
        const bool bKnown = std::any_of(State.Riders.begin(), State.Riders.end(),
                                        [Rider](const FWeakObjectPtr& Old) { return Old.Get() == Rider; });
        if (!bKnown && Rider != nullptr)
        {
            Timeline.Add(T, State.Label, ETimelineEvent::LiftRiderAdded, "%s, %d aboard, lift at %v",
                         {{"rider", RiderName(Rider)},
                          {"aboard", Riders.size()},
                          {"lift_at", Lift->GetActorLocation()}});
        }
    }
    State.Riders.assign(Riders.begin(), Riders.end());
}

// Reports when an actor starts and stops moving, and its destruction once. After that the stored
// flag keeps further frames silent.
void FLevelWatch::WatchActor(FActorState& State)
{
    const AActor* Actor = State.Actor.Get();
    if (Actor == nullptr || Actor->bPendingKillPending)
    {
        if (!State.bDestroyed)
        {
            State.bDestroyed = true;
            // The actor may no longer exist, so its position from the last frame is given.
            Timeline.Add(Now(), State.Label, ETimelineEvent::Destroyed, "last at %v",
                         {{"last_at", State.Location}});
        }
        return;
    }
    const FVector Location = Actor->GetActorLocation();
    // Measured against the last frame, not against where the actor came to rest, so a drift of
    // less than the threshold per frame does not count as movement however far it leads.
    const bool bMoving = (Location - State.Location).Size() > MoveThreshold;
    if (bMoving != State.bMoving)
    {
        State.bMoving = bMoving;
        // A start is placed where the actor stood before this frame's step, a stop where it stands
        // now.
        Timeline.Add(Now(), State.Label, bMoving ? ETimelineEvent::StartsMoving : ETimelineEvent::ComesToRest,
                     "at %v", {{"at", bMoving ? State.Location : Location}});
    }
    State.Location = Location;
}

// The comparison is exact, so a volume that fades over several frames gives an event for each
// frame in which it changed.
void FLevelWatch::WatchVolumes()
{
    for (size_t I = 0; I < SoundClasses.size(); ++I)
    {
        const USoundClass* SoundClass = SoundClasses[I].Get();
        if (SoundClass == nullptr || SoundClass->Properties.Volume == Volumes[I])
        {
            continue;
        }
        Timeline.Add(Now(), SoundClass->GetName(), ETimelineEvent::VolumeChanged, "%.3f -> %.3f",
                     {{"from", Volumes[I]}, {"to", SoundClass->Properties.Volume}});
        Volumes[I] = SoundClass->Properties.Volume;
    }
}

void FLevelWatch::WatchFiles()
{
    const unsigned long FolderInode = FolderState.Inode;
    const long long FolderModified = FolderState.ModifiedNs;
    ReadFile(FolderState);
    // A folder's time changes when an entry is created, renamed or removed, so an ordinary frame
    // costs one stat call. Writing into an existing file does not touch the folder; such a change
    // is noticed with the next one that does.
    if (FolderState.Inode == FolderInode && FolderState.ModifiedNs == FolderModified)
    {
        return;
    }
    for (FFileState& File : Files)
    {
        const unsigned long OldInode = File.Inode;
        const long long OldModified = File.ModifiedNs;
        ReadFile(File);
        // A file that has disappeared is not a save. Its stored time is now -1, so it does count
        // as saved when it comes back.
        if (File.ModifiedNs >= 0 && (File.Inode != OldInode || File.ModifiedNs != OldModified))
        {
            Timeline.Add(Now(), ConfigLabel, ETimelineEvent::FileSaved, "%s in the config folder",
                         {{"file", File.Name}});
        }
    }
}
