#pragma once

// How a 3D voice's loudness and stereo balance follow from where it is heard.
//
// Distance: full gain within InnerRadius of the listener, then falling linearly to silence over
// FalloffDistance (engine units, cm): the engines' default curve (400 and 3,600 by default, so a
// sound dies out 40 m away).
//
//   gain(d) = 1                                           d <= InnerRadius
//           = 1 - (d - InnerRadius) / FalloffDistance     up to InnerRadius + FalloffDistance
//           = 0                                           beyond
//
// Panning: equal power between the two channels, by where the sound lies to the listener's left
// or right: with s = the cosine between the listener's right axis and the direction to the sound
// (from -1, fully left, to 1, fully right; 0 ahead, behind, above, or at the listener), the
// angle a = (s + 1) pi / 4 gives left = cos a, right = sin a. A sound straight ahead plays at
// 0.7071 in each channel, so its power is that of a 2D sound at gain 1.

#include "Engine/Core/Rotator.h"
#include "Engine/Core/Vector.h"

struct FSoundAttenuation
{
    float InnerRadius = 400.f;      // cm, 0 or more
    float FalloffDistance = 3600.f; // cm, 0 or more (0: silent beyond the inner radius)
};

struct FStereoGains
{
    float Left = 1.f;
    float Right = 1.f;
};

namespace Audio
{
// The distance curve above.
float DistanceGain(float Distance, const FSoundAttenuation& Attenuation);
// The equal-power pan of a sound at Source for a listener at Location looking along Rotation.
FStereoGains PanGains(const FVector& Location, const FRotator& Rotation, const FVector& Source);
} // namespace Audio
