#pragma once

// Types shared by AI movement: move request ids and the outcomes of move requests and moves.

#include "Engine/Object/ClassBuilder.h"

// Identifies one move request of a path follower; 0 is no request.
using FAIRequestID = uint32;
inline constexpr FAIRequestID InvalidAIRequestID = 0;

// What a move request did at once. Registered as "EPathFollowingRequestResult".
namespace EPathFollowingRequestResult
{
enum Type : uint8
{
    // No move: no pawn, no navmesh, or no path to the goal.
    Failed,
    // The pawn already stands within the acceptance radius of the goal: nothing to do.
    AlreadyAtGoal,
    // The move runs; it finishes later with an EPathFollowingResult.
    RequestSuccessful,
};
} // namespace EPathFollowingRequestResult
UMBRIX_DECLARE_ENUM(EPathFollowingRequestResult::Type)

// How a move ended.
namespace EPathFollowingResult
{
enum Type : uint8
{
    // Reached the goal within the acceptance radius.
    Success,
    // Made no progress for a while.
    Blocked,
    // Lost the path (the pawn or its movement went away).
    OffPath,
    // Stopped from outside, or replaced by a new request.
    Aborted,
    // No move has finished yet.
    Invalid,
};
} // namespace EPathFollowingResult

// What the path follower is doing.
namespace EPathFollowingStatus
{
enum Type : uint8
{
    Idle,
    Moving,
};
} // namespace EPathFollowingStatus
