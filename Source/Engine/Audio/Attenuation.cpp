/*
 * Turns where a sound lies relative to the listener into one distance gain and a left and right
 * pair.
 */
#include "Engine/Audio/Attenuation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Audio
{
float DistanceGain(float Distance, const FSoundAttenuation& Attenuation)
{
    if (!(Distance > Attenuation.InnerRadius))
    {
        return 1.f;
    }
    if (!(Attenuation.FalloffDistance > 0.f))
    {
        return 0.f;
    }
    // With the default radii, 2200 cm gives 1 - 1800 / 3600 = 0.5.
    return std::clamp(1.f - (Distance - Attenuation.InnerRadius) / Attenuation.FalloffDistance, 0.f, 1.f);
}

FStereoGains PanGains(const FVector& Location, const FRotator& Rotation, const FVector& Source)
{
    FVector Forward;
    FVector Right;
    FVector Up;
    Rotation.GetAxes(Forward, Right, Up);
    const FVector Direction = (Source - Location).GetSafeNormal();
    // Rounding can push the dot product just past 1; clamped, the angle stays within 0 to pi / 2.
    const float Side = std::clamp(FVector::DotProduct(Direction, Right), -1.f, 1.f);
    const double Angle = (static_cast<double>(Side) + 1.0) * std::numbers::pi / 4.0;
    return {static_cast<float>(std::cos(Angle)), static_cast<float>(std::sin(Angle))};
}
} // namespace Audio
