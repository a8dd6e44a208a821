#pragma once

// FPlayRecorder: what the pictures of a play session need (LevelMap.h, RigPlot.h), kept while
// the session plays. For each level, when it is built: its static boxes as the world holds them,
// its navigation areas and the navmesh polygons; after each frame: where every actor went (the
// player, the AI characters with the paths they were given and where they jumped, lifts, other
// actors), and the player's camera rig (RigPlot.h). Positions are kept only when they moved by
// at least MinStep, so a track of a character standing still stays one point.
//
// The recorder only reads the level's objects; the session runs it only for --map and --plot.

#include "Engine/Core/OrientedBox.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Runner/Play/TaskOutcome.h"

#include <optional>
#include <vector>

class AActor;
class AAIController;
class APlayerController;
class FPlayedLevel;
class UWorld;

struct FRecordedNavArea
{
    FVector Center;
    FVector Extent;
    FString AreaClass;
    uint16 AreaFlags = 0;
};

struct FRecordedPolygon
{
    std::vector<FVector> Corners;
    uint16 AreaFlags = 0;
};

// A path an AI was given: its points, and whether the segment from each point on is a jump
// segment (its area carries the Jump flag).
struct FRecordedPath
{
    std::vector<FVector> Points;
    std::vector<bool> JumpSegments;
};

// A goal of an AI's behavior tree (its move tasks in order) and how its task ended.
struct FRecordedGoal
{
    FVector Location;
    float AcceptanceRadius = 0.f;
    int32 Task = 0;                      // from 0
    std::optional<EMoveOutcome> Outcome; // none: the task had not ended when the level did
    // A move that could not start: why, in the engine's words ("no path leads from ... to ...").
    FString Refusal;
    FVector StoppedAt;
    FMoveBlocker Blocker;
};

enum class ERecordedKind : uint8
{
    Player,
    AI,
    Lift,
    Actor,
};

struct FRecordedTrack
{
    FString Label;
    FString ClassName;
    ERecordedKind Kind = ERecordedKind::Actor;
    // The footprint: the root box's half size (zero without a box) and the actor's rotation.
    FVector Extent;
    FRotator Rotation;
    std::vector<FVector> Points;
    // Characters: where they left the ground upwards (takeoffs).
    std::vector<FVector> Jumps;
    std::vector<FRecordedPath> Paths;
    // AI characters: their behavior tree's goals.
    std::vector<FRecordedGoal> Goals;
    // The last move the engine refused for this AI, until a task's end claims it.
    FString PendingRefusal;
};

struct FLevelRecording
{
    FString Name;
    std::vector<FOrientedBox> Boxes;
    std::vector<FRecordedNavArea> NavAreas;
    std::vector<FRecordedPolygon> Polygons;
    std::vector<FRecordedTrack> Tracks;
};

// The player's camera rig after one frame (units as in the trace: cm, cm/s, degrees).
struct FRigSample
{
    // The same values (the time aside).
    bool SameValues(const FRigSample& Other) const;

    double Time = 0.0; // the session's game time (s)
    bool bPaused = false;
    float EyeOffset = 0.f;
    float TargetEyeOffset = 0.f;
    float CrouchEyeOffset = 0.f;
    float BonusSpeed = 0.f;
    float MaxWalkSpeed = 0.f;
    FVector ArmSocket; // the lean arm's end socket relative to the arm
    float ViewPitch = 0.f;
    float FieldOfView = 0.f;
};

class FPlayRecorder
{
public:
    static constexpr float MinStep = 1.f; // cm

    // A level just built: its geometry now, its actors from the next frame on.
    void Begin(const FPlayedLevel& Level);
    void AfterFrame(double Time);
    // A behavior tree task of the current level ended (FLevelWatch::SetTaskObserver).
    void TaskFinished(const FTaskOutcome& Outcome);
    // The engine refused a move of the current level's AI (a "MoveToLocation" report): Why is
    // the report's message. A task that then ends without its move starting keeps it.
    void MoveRefused(const FString& AI, const FString& Why);

    const std::vector<FLevelRecording>& GetLevels() const { return Levels; }
    // The rig's samples in time order. A run of frames with the same values keeps only its
    // first and last frame, so a long still stretch costs two samples.
    std::vector<FRigSample> GetRig() const;

private:
    struct FLive
    {
        TWeakObjectPtr<AActor> Actor;
        TWeakObjectPtr<AAIController> Controller;
        uint32 RequestId = 0;
        bool bWasFalling = false;
    };
    void RecordRig(double Time);
    FRecordedTrack* FindAI(const FString& Name);

    std::vector<FLevelRecording> Levels;
    std::vector<FLive> Live;
    std::vector<FRigSample> Rig;
    // The latest sample, when it repeats the last one kept in Rig.
    std::optional<FRigSample> Repeated;
    TWeakObjectPtr<UWorld> World;
    TWeakObjectPtr<AActor> Player;
    TWeakObjectPtr<APlayerController> PlayerController;
};
