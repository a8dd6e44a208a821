#pragma once

// FNavAgentProperties: the size and abilities of the agent a navmesh is built for (engine units,
// centimetres). The default agent is the character capsule: radius 34, half height 88.

#include "Engine/Core/CoreTypes.h"

struct FNavAgentProperties
{
    // Radius of the agent's capsule; floor closer than this to a wall or ledge is not walkable.
    float AgentRadius = 34.f;
    // Full height of the capsule (twice its half height): the clearance a floor needs above it.
    float AgentHeight = 176.f;
    // Highest ledge the agent steps up without jumping.
    float AgentStepHeight = 45.f;
    // Steepest walkable slope (degrees).
    float AgentMaxSlope = 44.f;
};
