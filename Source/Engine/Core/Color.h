#pragma once

// FLinearColor: a colour in linear RGB (each channel 0 to 1 for a surface's albedo) with an
// opacity. Light adds up linearly in it; a picture is encoded to sRGB only when it is written
// (linear 0.5 is sRGB 188 of 255).

struct FLinearColor
{
    float R = 0.f;
    float G = 0.f;
    float B = 0.f;
    float A = 1.f;

    constexpr FLinearColor() = default;
    constexpr FLinearColor(float InR, float InG, float InB, float InA = 1.f) : R(InR), G(InG), B(InB), A(InA)
    {
    }
    constexpr bool operator==(const FLinearColor&) const = default;
};
