#pragma once

// UNavArea_Jump: the navigation area of regions that an AI character crosses by jumping. Its
// area flags are Default and Jump (0x3); cost, entering cost, colour and supported agents are the
// base area's. The path follower of the game (UExtendedPathFollowingComponent) makes the
// character jump whenever it starts a path segment in such a region.

#include "Engine/AI/NavArea.h"
#include "Engine/Object/ClassBuilder.h"

// Bit numbers of the 16-bit navigation area-flags word (masks 0x1, 0x2, 0x4). On a path point
// the word sits in bits 16 to 31 of the point's flags, so Jump is bit 17 there (0x20000).
namespace ENavAreaFlag
{
enum Type : uint8
{
    // Set on every area by the engine's base area class.
    Default,
    // The region must be crossed by jumping.
    Jump,
    // Declared only: nothing sets or reads it.
    Crouch,
};
} // namespace ENavAreaFlag
UMBRIX_DECLARE_ENUM(ENavAreaFlag::Type)

class UNavArea_Jump : public UNavArea
{
    DECLARE_UCLASS(UNavArea_Jump, UNavArea)

public:
    explicit UNavArea_Jump(const FObjectInitializer& Initializer);
};
