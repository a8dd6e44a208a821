#pragma once

// FLevelWatch: turns what happens in a played level into timeline events by looking at the
// engine's state once per frame, after the world has ticked, and comparing it with the frame
// before. It touches nothing: the module and the level's objects behave exactly as without it.
//
// What it looks at:
//   characters (the player and the AI): movement mode (jumps, leaving the ground, landings with
//     the landing speed), crouching, and what the game module's watch of the character adds
//     (Runner/Play/GameObserver.h: FCharacterWatch);
//   AI characters: path segments (and jumps at their start), behavior tree tasks and results;
//   lifts: riders added and removed (who rides a lift, as the game module's observer says);
//   other actors of the level: starting to move and coming to rest;
//   the game: pause and resume, the sound classes' volumes, and the user's ini files in the
//     config folder (a file that a save replaced).
//
// Landing speed: the movement integrates gravity before it detects the floor, so the speed at
// the landing is the last falling frame's vertical speed plus one step of gravity.

#include "Engine/Core/Rotator.h"
#include "Engine/Core/Vector.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Runner/Play/GameObserver.h"
#include "Runner/Play/TaskOutcome.h"
#include "Runner/Play/Timeline.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class ACharacter;
class AActor;
class AAIController;
class FPlayedLevel;
class UBehaviorTree;
class USoundClass;
class UWorld;

class FLevelWatch
{
public:
    // ConfigDir: the folder of the user's ini files.
    FLevelWatch(FTimeline& InTimeline, FString ConfigDir);

    // Starts watching a level that was just built (forgets the previous one). TimeOffset: the
    // session's game time when the level's world started its clock (seconds), added to event
    // times so that the timeline runs on across changes of level.
    void Begin(const FPlayedLevel& Level, double TimeOffset);
    // After each frame.
    void AfterFrame(float DeltaSeconds);
    // Hears how each behavior tree task ended, as the timeline says it (empty: nobody).
    void SetTaskObserver(std::function<void(const FTaskOutcome&)> Observer)
    {
        TaskObserver = std::move(Observer);
    }

private:
    struct FCharacterState
    {
        TWeakObjectPtr<ACharacter> Character;
        FTimelineLabel Label;
        uint8 MovementMode = 0;
        float VelocityZ = 0.f;
        bool bCrouched = false;
        // The game module's part of the watch.
        std::unique_ptr<FCharacterWatch> Game;
        // AI only.
        TWeakObjectPtr<AAIController> Controller;
        int32 PathIndex = -1;
        uint32 RequestId = 0;
        const void* PathIdentity = nullptr;
        // Where the current path segment leads (where a blocked AI was heading).
        FVector SegmentEnd;
        int32 ActiveTask = -1;
        int32 NextTask = 0;
        bool bTreeRunning = false;
        uint32 LastFinishedRequest = 0;
        const FPlayedLevel* Level = nullptr;
        size_t AIIndex = 0;
    };
    struct FLiftState
    {
        TWeakObjectPtr<AActor> Lift;
        FTimelineLabel Label;
        std::vector<FWeakObjectPtr> Riders;
    };
    struct FActorState
    {
        TWeakObjectPtr<AActor> Actor;
        FTimelineLabel Label;
        FVector Location;
        bool bMoving = false;
        bool bDestroyed = false;
    };
    struct FFileState
    {
        FTimelineLabel Name;
        FString Path;
        unsigned long Inode = 0;
        long long ModifiedNs = -1;
    };

    void WatchCharacter(FCharacterState& State, float DeltaSeconds);
    void WatchPath(FCharacterState& State, ACharacter& Character);
    void WatchTree(FCharacterState& State);
    void WatchLift(FLiftState& State);
    void WatchActor(FActorState& State);
    void WatchFiles();
    // The timeline's name for a character on a lift.
    FTimelineLabel RiderName(const UObject* Rider);
    // What stands in the way of a blocked AI (Runner/Play/TaskOutcome.h).
    FMoveBlocker FindBlocker(const ACharacter& Character, const FVector& Toward) const;
    // The level's name of one of its actors; empty for an actor the level did not place.
    FString LevelName(const AActor* Actor) const;
    void WatchVolumes();
    static void ReadFile(FFileState& File);
    static float OwnWorldGravity(const ACharacter* Character);
    double Now() const;

    FTimeline& Timeline;
    FString ConfigDir;
    FTimelineLabel GameLabel;
    FTimelineLabel ConfigLabel;
    TWeakObjectPtr<UWorld> World;
    const FPlayedLevel* Level = nullptr;
    std::vector<FCharacterState> Characters;
    std::vector<FLiftState> Lifts;
    std::vector<FActorState> Actors;
    std::vector<FFileState> Files;
    // The config folder itself: files are saved by renaming a new file into it, which changes
    // the folder, so the files are looked at only in frames where the folder changed.
    FFileState FolderState;
    std::vector<TWeakObjectPtr<USoundClass>> SoundClasses;
    std::vector<float> Volumes;
    // Who rides the lift being looked at (scratch, kept for its capacity).
    std::vector<const UObject*> Riders;
    bool bPaused = false;
    double PausedAtRealSeconds = 0.0;
    double TimeOffset = 0.0;
    std::function<void(const FTaskOutcome&)> TaskObserver;
};
