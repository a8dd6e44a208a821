#pragma once

// ANavModifierVolume: a box in the level that tags the navmesh floor inside it with an area
// class (a jump strip, a crouch passage). The box is BoxExtent around the actor's location. The
// world's navmesh picks the volumes up when it is (re)built.

#include "Engine/Core/Box.h"
#include "Engine/World/Actor.h"

class ANavModifierVolume : public AActor
{
    DECLARE_UCLASS(ANavModifierVolume, AActor)

public:
    explicit ANavModifierVolume(const FObjectInitializer& Initializer);

    FBox GetBounds() const;

    // Half size of the box (engine units).
    FVector BoxExtent = FVector(100.f, 100.f, 100.f);
    // A UNavArea subclass; null leaves the floor as it is. Classes live as long as the process.
    UClass* AreaClass = nullptr;
};
