#pragma once

// Area classes for the navigation tests: a jump strip (Default | Jump = 0x3), a crouch-only
// region (Default | Crouch = 0x5), a region with a cost to enter and a cheap road, and a gate that
// costs only to enter.

#include "Engine/AI/NavArea.h"

namespace NavTestFlag
{
inline constexpr uint8 Jump = 1;
inline constexpr uint8 Crouch = 2;
} // namespace NavTestFlag

class UTestJumpArea : public UNavArea
{
    DECLARE_UCLASS(UTestJumpArea, UNavArea)

public:
    explicit UTestJumpArea(const FObjectInitializer& Initializer) : Super(Initializer)
    {
        AreaFlags |= FlagMask(NavTestFlag::Jump);
    }
};

class UTestCrouchArea : public UNavArea
{
    DECLARE_UCLASS(UTestCrouchArea, UNavArea)

public:
    explicit UTestCrouchArea(const FObjectInitializer& Initializer) : Super(Initializer)
    {
        AreaFlags |= FlagMask(NavTestFlag::Crouch);
    }
};

class UTestTollArea : public UNavArea
{
    DECLARE_UCLASS(UTestTollArea, UNavArea)

public:
    explicit UTestTollArea(const FObjectInitializer& Initializer) : Super(Initializer)
    {
        FixedAreaEnteringCost = 500.f;
        DefaultCost = 2.f;
    }
};

// A road, cheaper to walk than the default floor.
class UTestRoadArea : public UNavArea
{
    DECLARE_UCLASS(UTestRoadArea, UNavArea)

public:
    explicit UTestRoadArea(const FObjectInitializer& Initializer) : Super(Initializer) { DefaultCost = 0.2f; }
};

// Plain floor to walk on, but dear to enter.
class UTestGateArea : public UNavArea
{
    DECLARE_UCLASS(UTestGateArea, UNavArea)

public:
    explicit UTestGateArea(const FObjectInitializer& Initializer) : Super(Initializer)
    {
        FixedAreaEnteringCost = 2000.f;
    }
};

// An area whose content broke its cost (must stay above 0).
class UTestFreeArea : public UNavArea
{
    DECLARE_UCLASS(UTestFreeArea, UNavArea)

public:
    explicit UTestFreeArea(const FObjectInitializer& Initializer) : Super(Initializer) { DefaultCost = 0.f; }
};
