#pragma once

// How one move task of an AI's behavior tree ended, as FLevelWatch concludes it (and prints it
// as the "task finished" event): the map draws each goal with it (Pictures/LevelMap.h).

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Vector.h"

enum class EMoveOutcome : uint8
{
    Arrived,
    // The tree went past the task at once: the AI already stood at the goal.
    AlreadyThere,
    // The tree went past the task at once: the move could not start (an unreachable goal).
    CouldNotStart,
    // The AI made no progress; Blocker says what stood in its way.
    Blocked,
    // Any other end (aborted, off its path).
    Other,
};

// What stood in a blocked AI's way: the level's name of the actor ("Player", a lift's or an
// actor's name), or "a static box"; Location is the actor's (a static box: the contact point).
struct FMoveBlocker
{
    FString Name;
    FVector Location;
};

struct FTaskOutcome
{
    FString AI;     // the AI's level name
    int32 Task = 0; // index into its tasks, from 0
    EMoveOutcome Outcome = EMoveOutcome::Other;
    bool bTaskSucceeded = false;
    FVector StoppedAt; // where the AI stood when the task ended
    // Blocked only; Name empty when nothing was found in the way.
    FMoveBlocker Blocker;
};
