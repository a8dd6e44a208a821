#pragma once

// Recast is Y up; the engine is Z up. Recast (x, y, z) = engine (X, Z, Y).

#include "Engine/Core/Vector.h"

inline void ToRecast(const FVector& V, float* Out)
{
    Out[0] = V.X;
    Out[1] = V.Z;
    Out[2] = V.Y;
}

inline FVector FromRecast(const float* V)
{
    return FVector(V[0], V[2], V[1]);
}
