#pragma once

// UBoxComponent: a blocking box of half size BoxExtent (engine units, before scale), turned with
// the component. A box thinner than Collision::MinHalfSize on an axis does not collide.

#include "Engine/World/PrimitiveComponent.h"

class UBoxComponent : public UPrimitiveComponent
{
    DECLARE_UCLASS(UBoxComponent, UPrimitiveComponent)

public:
    explicit UBoxComponent(const FObjectInitializer& Initializer);

    void SetBoxExtent(FVector InBoxExtent);
    FVector GetScaledBoxExtent() const;
    bool GetCollisionShape(FCollisionShape& OutShape) const override;

    FVector BoxExtent = FVector(32.f, 32.f, 32.f);
};
