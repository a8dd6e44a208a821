#pragma once

// UNavArea: a navigation area class. Content tags regions of the navmesh with an area class;
// the navmesh takes the class default object's values for every region of that class:
// - its 16-bit area-flags word, stored as the flags of the region's polygons and copied onto
//   the path points whose segments cross the region (bits 16 to 31 of a point's flags);
// - DefaultCost, the cost per unit of distance travelled inside the region (1 = plain floor);
// - FixedAreaEnteringCost, a cost added once each time a path enters the region.
//
// Area flags are bit numbers into the word: setting flag f is Flags |= 1 << f, and testing it is
// ((Flags >> f) & 1) == 1. The base class sets bit 0 (the "Default" flag) on every area.

#include "Engine/AI/Color.h"
#include "Engine/AI/NavAgentSelector.h"
#include "Engine/Object/Object.h"

class UNavArea : public UObject
{
    DECLARE_UCLASS(UNavArea, UObject)

public:
    explicit UNavArea(const FObjectInitializer& Initializer);

    // The bit that every area carries (bit number 0).
    static constexpr uint8 DefaultFlagBit = 0;

    static constexpr uint16 FlagMask(uint8 FlagBit)
    {
        return FlagBit < 16 ? static_cast<uint16>(1u << FlagBit) : 0;
    }
    static constexpr bool HasFlag(uint16 AreaFlags, uint8 FlagBit)
    {
        return FlagBit < 16 && ((AreaFlags >> FlagBit) & 1u) == 1u;
    }

    uint16 GetAreaFlags() const { return AreaFlags; }
    float GetFixedAreaEnteringCost() const { return FixedAreaEnteringCost; }
    // Whether regions of this class are built into the navmesh of the given agent.
    bool IsSupportingAgent(int32 AgentIndex) const { return SupportedAgents.Contains(AgentIndex); }

    // Cost per unit of distance inside the area (1 for plain floor; must be above 0).
    float DefaultCost = 1.f;
    // Debug draw colour of the area's polygons.
    FColor DrawColor = FColor(140, 255, 0, 164);
    FNavAgentSelector SupportedAgents;

protected:
    // Cost added once each time a path enters the area (0 or more).
    float FixedAreaEnteringCost = 0.f;
    // The area-flags word (bit numbers as the game's flag enum defines them).
    uint16 AreaFlags = 0;
};
