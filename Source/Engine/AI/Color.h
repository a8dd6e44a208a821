#pragma once

// FColor: an 8-bit-per-channel colour (debug drawing), registered as the record "Color".

#include "Engine/Object/ClassBuilder.h"

struct FColor
{
    DECLARE_USTRUCT(FColor)

    uint8 R = 0;
    uint8 G = 0;
    uint8 B = 0;
    uint8 A = 255;

    constexpr FColor() = default;
    constexpr FColor(uint8 InR, uint8 InG, uint8 InB, uint8 InA = 255) : R(InR), G(InG), B(InB), A(InA) {}
    constexpr bool operator==(const FColor&) const = default;
};
