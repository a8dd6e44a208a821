#pragma once

// UNavArea_Jump: Navigation area crossed by jumping.

#include "Engine/Object/ClassBuilder.h"
#include "Engine/AI/NavArea.h"

// Bit numbers of the 16-bit navigation area-flags word.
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
