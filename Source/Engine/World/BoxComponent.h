#pragma once

// UBoxComponent: a blocking box of half size BoxExtent (engine units, before scale).

#include "Engine/World/PrimitiveComponent.h"

class UBoxComponent : public UPrimitiveComponent
{
    DECLARE_UCLASS(UBoxComponent, UPrimitiveComponent)

public:
    explicit UBoxComponent(const FObjectInitializer& Initializer);

    void SetBoxExtent(FVector InBoxExtent);
    FVector GetScaledBoxExtent() const;
    bool GetCollisionExtent(FVector& OutExtent) const override;

    FVector BoxExtent = FVector(32.f, 32.f, 32.f);
};
