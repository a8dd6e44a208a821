#pragma once

// The soft limiter at the end of the mix. Samples within [-Knee, Knee] pass unchanged, bit for
// bit; above the knee the curve bends smoothly towards 1 (its slope is 1 at the knee and falls
// off as 1 / (1 + u)^2), so a mix of many loud voices never leaves [-1, 1] and never wraps, and a
// loud sine keeps a rounded top instead of the flat top a clamp gives it:
//
//   |y| = |x|                                  for |x| <= Knee
//   |y| = Knee + (1 - Knee) * u / (1 + u)      u = (|x| - Knee) / (1 - Knee), above it
//
// A rational curve rather than tanh: one division for a sample above the knee, so a hot mix costs
// little more than a quiet one.

#include <cmath>

namespace Audio
{
inline constexpr float LimiterKnee = 0.5f;

inline float SoftLimit(float X)
{
    const float Magnitude = std::fabs(X);
    if (!(Magnitude > LimiterKnee))
    {
        // NaN cannot reach here (decoded samples and gains are finite); it would leave as 0.
        return Magnitude == Magnitude ? X : 0.f;
    }
    constexpr float Range = 1.f - LimiterKnee;
    const float U = (Magnitude - LimiterKnee) / Range;
    const float Limited = LimiterKnee + Range * (U / (1.f + U));
    return std::copysign(std::fmin(Limited, 1.f), X);
}
} // namespace Audio
