#pragma once

// ApplyLevel: builds a level description (Runner/Level/LevelDescription.h) into a world, in the
// order that header documents: culture, the machine's display modes and sound classes, the game
// mode, the static geometry and navigation, lifts, actors, the player and the AI characters with
// their behavior trees. The level's script is not run here (Runner/Play/LevelScript.h runs it).
//
// FPlayedLevel is what a built level leaves behind for the play loop and the timeline: the
// objects it made, by their level names, and the lift motion, a tick function that moves every
// lift with a Motion at the start of each frame (before characters and movement), from the
// world's game clock, so lifts stop while the game is paused. It references actors weakly: the
// world owns them. Destroying an FPlayedLevel stops the lift motion and destroys the objects the
// level made outside the world (sound classes, behavior tree assets).
//
// A build reports its progress (Engine/Core/LoadProgress.h) after each step, between the lifts,
// actors and AI characters it spawns and every 1,024 boxes, and between the navmesh tiles' steps.

#include "Engine/AI/NavMesh.h"
#include "Engine/Core/Result.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/TickFunction.h"
#include "Runner/Level/LevelDescription.h"

#include <memory>
#include <vector>

class AActor;
class AAIController;
class AController;
class AGameMode;
class APawn;
class APlayerController;
class UBehaviorTree;
class USoundClass;
class USoundWave;
class UWorld;

// A lift with a Motion and how it moves.
struct FLiftMotion
{
    TWeakObjectPtr<AActor> Lift;
    FVector Origin;
    FRotator OriginRotation;
    FLevelLiftMotion Motion;
};

// Places every lift of a level where its motion has it at the world's game time.
class FLiftMotionTick final : public FTickFunction
{
public:
    void ExecuteTick(float DeltaSeconds) override;

    TWeakObjectPtr<UWorld> World;
    std::vector<FLiftMotion> Lifts;
};

// Where a lift with Motion stands at game time Seconds: Origin + Offset * (1 - cos(2 pi t / P)) / 2.
FVector LiftLocationAt(const FVector& Origin, const FLevelLiftMotion& Motion, double Seconds);

struct FPlayedActor
{
    FString Name;
    TWeakObjectPtr<AActor> Actor;
};

struct FPlayedAI
{
    FString Name;
    TWeakObjectPtr<APawn> Pawn;
    TWeakObjectPtr<AAIController> Controller;
    // The level's tree, owned by this level (null when the character has no tasks).
    TWeakObjectPtr<UBehaviorTree> Tree;
    std::vector<FLevelMoveTask> Tasks;
};

class FPlayedLevel
{
public:
    FPlayedLevel() = default;
    ~FPlayedLevel();
    FPlayedLevel(const FPlayedLevel&) = delete;
    FPlayedLevel& operator=(const FPlayedLevel&) = delete;

    FString Name;
    TWeakObjectPtr<UWorld> World;
    TWeakObjectPtr<AGameMode> GameMode;
    TWeakObjectPtr<APawn> Player;
    TWeakObjectPtr<APlayerController> PlayerController;
    std::vector<FPlayedActor> Lifts;
    std::vector<FPlayedActor> Actors;
    std::vector<FPlayedAI> AI;
    std::vector<TWeakObjectPtr<USoundClass>> SoundClasses;
    // The level's sounds by their level names, made when the level is played with its sound
    // files (Runner/Play/LevelSounds.h); destroyed with the level.
    std::vector<std::pair<FString, TWeakObjectPtr<USoundWave>>> Sounds;
    FLiftMotionTick LiftMotion;
    // How the level's navmesh was made (built, loaded from the cache, a cache file refused).
    FNavMeshBuildReport NavMeshBuild;
    // Why the level has no navmesh (the builder's message), or empty when it has one. A level
    // whose navmesh cannot be built still plays: its AI moves fail with this reason.
    FString NoNavMeshReason;
    // Why the navmesh was built with its tallest tiles clipped (the builder's refusal of them),
    // or empty.
    FString NavMeshClippedReason;
};

struct FApplyLevelOptions
{
    // The navmesh loads from (and is stored into) the user's navmesh cache.
    bool bNavMeshCache = true;
};

// The level built into its world, or "<file>: <what failed>": Interrupted when Ctrl-C stopped a
// navmesh build, Invalid for anything the level asked that could not be done.
using FApplyLevelResult = TResult<std::unique_ptr<FPlayedLevel>>;

// Builds Level into World (an empty world). Level's classes must be resolved
// (Level.bClassesResolved). On failure what was built so far stays in the world and the error
// names the level and the step; the caller discards the world.
FApplyLevelResult ApplyLevel(UWorld* World, const FLevelDescription& Level,
                             const FApplyLevelOptions& Options = {});
