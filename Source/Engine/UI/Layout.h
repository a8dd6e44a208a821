#pragma once

// Slot layout values: how a child is aligned inside the space its slot gives it, the space
// kept around it, and how a box shares its length among its slots.

#include "Engine/Core/CoreTypes.h"

enum EHorizontalAlignment : uint8
{
    HAlign_Fill,
    HAlign_Left,
    HAlign_Center,
    HAlign_Right,
};

enum EVerticalAlignment : uint8
{
    VAlign_Fill,
    VAlign_Top,
    VAlign_Center,
    VAlign_Bottom,
};

// Space kept around a slot's content, in slate units.
struct FMargin
{
    float Left = 0.f;
    float Top = 0.f;
    float Right = 0.f;
    float Bottom = 0.f;

    constexpr FMargin() = default;
    constexpr explicit FMargin(float Uniform) : Left(Uniform), Top(Uniform), Right(Uniform), Bottom(Uniform)
    {
    }
    constexpr FMargin(float InLeft, float InTop, float InRight, float InBottom)
        : Left(InLeft), Top(InTop), Right(InRight), Bottom(InBottom)
    {
    }
    constexpr bool operator==(const FMargin&) const = default;
};

// How a box slot's length is chosen: the content's own size, or a share of the space left
// (weighted against the other stretching slots).
enum class ESizeRule : uint8
{
    Auto,
    Stretch,
};

const char* LexToString(EHorizontalAlignment Alignment);
const char* LexToString(EVerticalAlignment Alignment);
const char* LexToString(ESizeRule Rule);
// "(Left Top Right Bottom)".
FString LexToString(const FMargin& Margin);
// A float in its shortest round-trip form ("1", "0.5").
FString FloatToString(float Value);
