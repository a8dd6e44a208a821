#pragma once

// Scalar helpers and the engine's float interpolation. Angles are degrees unless a name says
// radians; all arithmetic is single precision, as the engine's.

#include "Engine/Core/CoreTypes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace FMath
{
inline constexpr float Pi = std::numbers::pi_v<float>;
inline constexpr float SmallNumber = 1.e-8f;
inline constexpr float KindaSmallNumber = 1.e-4f;

constexpr float DegreesToRadians(float Degrees)
{
    return Degrees * (Pi / 180.f);
}
constexpr float RadiansToDegrees(float Radians)
{
    return Radians * (180.f / Pi);
}

template <typename T>
constexpr T Clamp(T X, T Lo, T Hi)
{
    return X < Lo ? Lo : (X > Hi ? Hi : X);
}

template <typename T>
constexpr T Square(T X)
{
    return X * X;
}

inline bool IsFinite(float X)
{
    return std::isfinite(X);
}
inline bool IsNaN(float X)
{
    return std::isnan(X);
}

// Moves Current towards Target by DeltaTime * InterpSpeed of the remaining distance.
// Speed exactly 0 jumps to the target; a negative speed leaves Current unchanged (alpha clamps
// to 0); a remaining distance whose square is below 1e-8 snaps to the target.
inline float FInterpTo(float Current, float Target, float DeltaTime, float InterpSpeed)
{
    if (InterpSpeed == 0.f)
    {
        return Target;
    }
    const float Dist = Target - Current;
    if (Dist * Dist < SmallNumber)
    {
        return Target;
    }
    const float Alpha = Clamp(DeltaTime * InterpSpeed, 0.f, 1.f);
    return Current + Dist * Alpha;
}
} // namespace FMath
