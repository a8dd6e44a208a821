#pragma once

// FNavAgentSelector: which navigation agents an area applies to, one bit per agent index
// (bit 0 is the default agent, the character capsule). Registered as the record
// "NavAgentSelector".

#include "Engine/Object/ClassBuilder.h"

struct FNavAgentSelector
{
    DECLARE_USTRUCT(FNavAgentSelector)

    // Every agent by default.
    static constexpr int32 AllAgents = 0x7FFFFFFF;

    int32 PackedBits = AllAgents;

    constexpr bool Contains(int32 AgentIndex) const
    {
        return AgentIndex >= 0 && AgentIndex < 31 && ((PackedBits >> AgentIndex) & 1) != 0;
    }
    constexpr void Set(int32 AgentIndex, bool bSupported)
    {
        if (AgentIndex >= 0 && AgentIndex < 31)
        {
            PackedBits = bSupported ? (PackedBits | (1 << AgentIndex)) : (PackedBits & ~(1 << AgentIndex));
        }
    }
};
