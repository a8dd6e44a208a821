#pragma once

// FMinimalViewInfo ("MinimalViewInfo"): one camera view: where it is, where it looks and how
// wide. Cameras fill it; the player's camera step reads it from its view target.

#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"

struct FMinimalViewInfo
{
    DECLARE_USTRUCT(FMinimalViewInfo)

    FVector Location;
    FRotator Rotation;
    // Horizontal field of view (degrees).
    float FOV = 90.f;
    // Width / height of the view.
    float AspectRatio = 1.33333333f;
    bool bConstrainAspectRatio = false;
};
