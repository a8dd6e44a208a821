#pragma once

// FHitResult ("HitResult"): what a sweep ran into. Time is the fraction of the sweep (0 to 1) at
// which the swept shape first touched; Location is where the shape's centre was then, and
// ImpactPoint the point of contact on the surface that was hit. Normal is the sweep's normal (the
// direction the shape is pushed back along), ImpactNormal the surface's: they differ where a
// round shape meets a box's edge (CollisionScene.h). Actor and Component are null for static
// world geometry.

#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"

class AActor;
class UPrimitiveComponent;

struct FHitResult
{
    DECLARE_USTRUCT(FHitResult)

    bool bBlockingHit = false;
    // The sweep started inside the shape it hit: Time is 0 and Normal points out of the shape.
    bool bStartPenetrating = false;
    float Time = 1.f;
    // While penetrating: how far along Normal the shape must move to be free (engine units).
    float PenetrationDepth = 0.f;
    FVector Location;
    FVector ImpactPoint;
    FVector Normal;
    FVector ImpactNormal;
    // The start and the end of the sweep, as asked for.
    FVector TraceStart;
    FVector TraceEnd;
    TWeakObjectPtr<AActor> Actor;
    TWeakObjectPtr<UPrimitiveComponent> Component;

    FHitResult() = default;
    FHitResult(const FVector& Start, const FVector& End) : Location(End), TraceStart(Start), TraceEnd(End) {}

    AActor* GetActor() const;
    UPrimitiveComponent* GetComponent() const;
};
