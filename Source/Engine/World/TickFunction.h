#pragma once

// FTickFunction: work the world runs once per frame, in a fixed order of stages. Within a stage,
// tick functions run in the order they were registered, so a frame is deterministic.

#include "Engine/Core/CoreTypes.h"

enum class ETickStage : uint8
{
    ActorTick,     // actors' and components' own ticks (the character's tick)
    Movement,      // movement components' updates
    SpringArm,     // spring arms place their end sockets
    PathFollowing, // path followers advance along their paths
    BehaviorTree,  // behavior trees run their tasks
    Camera,        // after the latent actions: player cameras take their view of the frame
    Count,
};
// Between BehaviorTree and Camera the world updates its latent actions, so the camera sees
// everything that moved in the frame.

class FTickFunction
{
public:
    virtual ~FTickFunction() = default;
    // DeltaSeconds: the frame's game time step (seconds).
    virtual void ExecuteTick(float DeltaSeconds) = 0;

    ETickStage TickStage = ETickStage::ActorTick;
    // Whether it still runs while the game is paused.
    bool bTickEvenWhenPaused = false;
    bool bTickEnabled = true;
    // Set by the world while registered.
    bool bRegistered = false;
};
