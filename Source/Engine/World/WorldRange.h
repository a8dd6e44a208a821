#pragma once

// The ranges of the values that reach the world: where a location, a speed, an acceleration or
// a scale of gravity may lie. A value beyond its range is refused where it comes in (a property
// written by a script, a level file or an ini file; a location a script passes), and a step of
// the simulation that would leave the world's range is undone (CharacterMovementComponent), so
// that nothing downstream ever meets a number whose square, sum or product overflows a float.
// The README's "Ranges of world values" lists them; this is the one place they are set.

#include "Engine/Core/Vector.h"
#include "Engine/Object/Property.h"

#include <cmath>

namespace WorldRange
{
// Largest distance from the origin on any axis, and largest half size of a box (cm): level
// files, world:addBox, spawning and the location setters take nothing beyond it.
inline constexpr float MaxCoordinate = 1048576.f;
// Largest speed on any axis (cm/s): the world's half width in a second.
inline constexpr float MaxSpeed = 1048576.f;
// Largest acceleration or deceleration (cm/s²): the top speed from rest in 1/16 of a second.
inline constexpr float MaxAcceleration = 16.f * MaxSpeed;
// Largest scale of gravity, friction or control (a factor): a thousand times the world's.
inline constexpr float MaxFactor = 1000.f;

inline constexpr FValueRange Coordinate{-MaxCoordinate, MaxCoordinate, "a distance in cm"};
inline constexpr FValueRange Speed{-MaxSpeed, MaxSpeed, "a speed in cm/s"};
inline constexpr FValueRange Acceleration{-MaxAcceleration, MaxAcceleration, "an acceleration in cm/s²"};
inline constexpr FValueRange Factor{-MaxFactor, MaxFactor, "a factor"};

// Whether Location is within MaxCoordinate of the origin on every axis (NaN is not).
inline bool IsWithinRange(const FVector& Location)
{
    return std::fabs(Location.X) <= MaxCoordinate && std::fabs(Location.Y) <= MaxCoordinate &&
           std::fabs(Location.Z) <= MaxCoordinate;
}
// Whether Velocity is within MaxSpeed on every axis (NaN is not).
inline bool IsWithinSpeed(const FVector& Velocity)
{
    return std::fabs(Velocity.X) <= MaxSpeed && std::fabs(Velocity.Y) <= MaxSpeed &&
           std::fabs(Velocity.Z) <= MaxSpeed;
}
} // namespace WorldRange
