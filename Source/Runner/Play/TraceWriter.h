#pragma once

// FTraceWriter: the per-frame state of a play session as CSV, after each frame, one row per actor
// of the level: the player, the AI characters, the lifts, then the other actors, each in level
// order:
//
//   frame,time,paused,level,actor,class,x,y,z,pitch,yaw,roll,vx,vy,vz,mode,<the game module's
//   columns>,view_x,view_y,view_z,view_pitch,view_yaw,view_roll,fov
//
// Units: time is the session's game time (s), which stands still on paused frames (paused is 1
// there, else 0); positions in cm (a character's capsule centre, another actor's root), the
// actor's rotation and the view's in degrees, velocities in cm/s, mode the EMovementMode number,
// fov the view's horizontal field of view in degrees. The game module's columns are its
// observer's (Runner/Play/GameObserver.h; without one: max_walk_speed, cm/s). Columns that do
// not apply are left empty: velocity and mode for actors that are not characters, the view (the
// player controller's camera view of the frame) for every row but the player's.
// Floats are written with a fixed number of decimals (as "%.4f" writes them) so a trace is
// byte-identical from run to run. Rows are formatted into a fixed buffer: writing allocates
// nothing.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Result.h"
#include "Engine/Object/WeakObjectPtr.h"

#include <cstdio>
#include <vector>

class AActor;
class APlayerController;
class FPlayedLevel;
class UWorld;

class FTraceWriter
{
public:
    // The column names, as the header line has them (without its line end).
    static FString Header();

    FTraceWriter() = default;
    ~FTraceWriter();
    FTraceWriter(const FTraceWriter&) = delete;
    FTraceWriter& operator=(const FTraceWriter&) = delete;

    // Creates (truncates) Path and writes the header; an Io error when it cannot.
    TResult<void> Open(const FString& Path);
    bool IsOpen() const { return File != nullptr; }
    // The actors of a level just built (none kept when the trace is not open).
    void Begin(const FPlayedLevel& Level);
    void WriteFrame(uint64 Frame, double Time);
    // Flushes and closes; an Io error when the data could not be written.
    TResult<void> Close();

private:
    struct FRow
    {
        TWeakObjectPtr<AActor> Actor;
        FString Label;
        FString ClassName;
        // The player's row carries the view of this controller.
        TWeakObjectPtr<APlayerController> ViewOf;
    };
    // Formats one actor's row into Out; its length with the line end, or 0 when the actor is gone
    // (or the row does not fit: only values far outside any level make one that long).
    size_t FormatRow(const FRow& Row, uint64 Frame, double Time, bool bPaused, char* Out, size_t Size) const;

    std::FILE* File = nullptr;
    FString Path;
    FString LevelName;
    TWeakObjectPtr<UWorld> World;
    std::vector<FRow> Rows;
};
