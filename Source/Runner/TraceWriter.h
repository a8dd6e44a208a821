#pragma once

// FTraceWriter: the per-frame state of a play session as CSV, one row per character (the
// player, then the AI characters in level order) per frame, after the frame:
//
//   frame,time,level,actor,x,y,z,vx,vy,vz,mode,eye_offset,crouch_eye_offset,target_eye_offset,
//   bonus_speed,max_walk_speed,arm_socket_x,arm_socket_y,arm_socket_z
//
// time is the world's game time (s); positions are capsule centres and velocities cm/s; mode is
// the EMovementMode number; the eye offsets, bonus speed and arm socket (the lean arm's end
// socket relative to the arm) are left empty for characters that are not UmbrixBaseCharacters.
// Floats are written with a fixed number of decimals ("%.4f") so a trace is byte-identical
// from run to run. Rows are formatted into a fixed buffer: writing allocates nothing.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Object/WeakObjectPtr.h"

#include <cstdio>
#include <vector>

class ACharacter;
class FPlayedLevel;

class FTraceWriter
{
public:
    FTraceWriter() = default;
    ~FTraceWriter();
    FTraceWriter(const FTraceWriter&) = delete;
    FTraceWriter& operator=(const FTraceWriter&) = delete;

    // Creates (truncates) Path and writes the header. False with Error when it cannot.
    bool Open(const FString& Path, FString& Error);
    bool IsOpen() const { return File != nullptr; }
    // The characters of a level just built.
    void Begin(const FPlayedLevel& Level);
    void WriteFrame(uint64 Frame, double Time);
    // Flushes and closes; false with Error when the data could not be written.
    bool Close(FString& Error);

private:
    std::FILE* File = nullptr;
    FString Path;
    FString LevelName;
    std::vector<TWeakObjectPtr<ACharacter>> Characters;
    std::vector<FString> Labels;
};
