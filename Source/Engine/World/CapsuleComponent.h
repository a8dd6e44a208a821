#pragma once

// UCapsuleComponent: an upright capsule, the collision of characters. CapsuleHalfHeight is the
// distance from the centre to the top (hemisphere included), so it is at least the radius. It
// collides as the capsule it is, turned with the component.

#include "Engine/World/PrimitiveComponent.h"

class UCapsuleComponent : public UPrimitiveComponent
{
    DECLARE_UCLASS(UCapsuleComponent, UPrimitiveComponent)

public:
    explicit UCapsuleComponent(const FObjectInitializer& Initializer);

    // Sets both sizes (engine units, before scale); the half height is raised to the radius.
    void SetCapsuleSize(float NewRadius, float NewHalfHeight);
    // Size at construction: no collision update.
    void InitCapsuleSize(float NewRadius, float NewHalfHeight);

    float GetUnscaledCapsuleRadius() const { return CapsuleRadius; }
    float GetUnscaledCapsuleHalfHeight() const { return CapsuleHalfHeight; }
    // Radius scaled by the smaller horizontal scale, half height by the vertical one.
    float GetScaledCapsuleRadius() const;
    float GetScaledCapsuleHalfHeight() const;
    bool GetCollisionShape(FCollisionShape& OutShape) const override;

    float CapsuleHalfHeight = 44.f;
    float CapsuleRadius = 22.f;
};
