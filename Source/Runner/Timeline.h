#pragma once

// FTimeline: what happened during a play session, in order: the game time (seconds), who it
// happened to (an actor's name, "game", "script"...), the kind of event and the values that
// matter, e.g.
//
//     3.467  Player                lands              vertical speed -585.1 cm/s, eye bob target -49.0
//
// Each event is printed as it is added (unless the timeline is quiet) and counted; the summary
// at the end lists every kind with its count and the extremes worth knowing. Events are rare
// (state changes, not frames), so adding one may allocate.

#include "Engine/Core/CoreTypes.h"

#include <array>
#include <cstdio>
#include <vector>

enum class ETimelineEvent : uint8
{
    LevelStarted,
    StartsRunning,
    StopsRunning,
    SpeedBonusAtCap,
    Jumps,
    LeavesGround,
    Lands,
    StartsCrouching,
    StopsCrouching,
    StartsLeaning,
    StopsLeaning,
    PicksUpItem,
    DropsItem,
    LiftRiderAdded,
    LiftRiderRemoved,
    GamePaused,
    GameResumed,
    FileSaved,
    SaveFailed,
    VolumeChanged,
    StartsMoving,
    ComesToRest,
    PathSegment,
    JumpsAtPathSegment,
    TaskStarted,
    TaskFinished,
    TreeFinished,
    LoadingScreenShown,
    LevelChanged,
    ScriptNote,
    ViewportOpened,
    VideoModeApplied,
    CursorConfined,
    CursorReleased,
    // A navmesh cache file was there but unusable; the mesh was built afresh.
    NavMeshRebuilt,
    // The engine ignored a request (Engine/Object/Diagnostics.h), and why.
    Ignored,
    // Two key bindings now collide.
    KeyConflict,
    Count,
};

// The word shown in the timeline ("lands", "lift rider added").
const char* TimelineEventName(ETimelineEvent Kind);

struct FTimelineEntry
{
    double Time = 0.0; // game seconds
    FString Actor;
    ETimelineEvent Kind = ETimelineEvent::ScriptNote;
    FString Details;
};

class FTimeline
{
public:
    // Out: where events are printed as they come (null: not printed).
    explicit FTimeline(std::FILE* InOut) : Out(InOut) {}

    void Add(double Time, const FString& Actor, ETimelineEvent Kind, FString Details = {});

    const std::vector<FTimelineEntry>& GetEntries() const { return Entries; }
    int32 Count(ETimelineEvent Kind) const { return Counts[static_cast<size_t>(Kind)]; }

    // Extremes collected by the watchers for the summary.
    float HardestLandingSpeed = 0.f; // cm/s, most negative vertical speed at a landing
    float DeepestLandingBob = 0.f;   // the most negative TargetEyeOffset a landing set
    float LargestSpeedBonus = 0.f;   // cm/s

    // The summary: game time played, frames, the levels, then every kind of event seen.
    void WriteSummary(std::FILE* To, double GameSeconds, uint64 Frames,
                      const std::vector<FString>& Levels) const;

private:
    std::FILE* Out;
    std::vector<FTimelineEntry> Entries;
    std::array<int32, static_cast<size_t>(ETimelineEvent::Count)> Counts{};
};

// Fixed formatting for the timeline and the trace: printf-style into an FString.
FString Format(const char* Pattern, ...) __attribute__((format(printf, 1, 2)));
