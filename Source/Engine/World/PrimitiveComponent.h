#pragma once

// UPrimitiveComponent: a scene component with a shape. A primitive with a collision shape (box,
// capsule) blocks movement and sweeps while it is registered in a world and its collision is on;
// it collides as an axis-aligned box around its location, whatever its rotation.

#include "Engine/Core/Box.h"
#include "Engine/World/SceneComponent.h"

class UPrimitiveComponent : public USceneComponent
{
    DECLARE_UCLASS(UPrimitiveComponent, USceneComponent)

public:
    explicit UPrimitiveComponent(const FObjectInitializer& Initializer);

    // Half size of the box this primitive collides as, scale applied; false when it has no shape.
    virtual bool GetCollisionExtent(FVector& OutExtent) const;
    // The world box it collides as (meaningful when GetCollisionExtent is true).
    FBox GetCollisionBox() const;

    bool IsSimulatingPhysics() const { return bSimulatePhysics; }
    void SetSimulatePhysics(bool bSimulate) { bSimulatePhysics = bSimulate; }

    // Turns blocking on or off (a pawn whose collision is off passes through everything).
    void SetCollisionEnabled(bool bEnabled);
    bool IsCollisionEnabled() const { return bCollisionEnabled; }

    // Scale applied to the rendering bounds (culling, shadows); collision does not use it.
    float BoundsScale = 1.f;
    // A body that physics moves (the physics handle can grab only these).
    bool bSimulatePhysics = false;

    // The world's collision entry of this primitive (INDEX_NONE while it has none).
    int32 CollisionIndex = INDEX_NONE;

protected:
    void OnRegister() override;
    void OnUnregister() override;
    void OnUpdateTransform() override;
    // The shape changed size: the world's entry follows.
    void UpdateCollision();

private:
    bool bCollisionEnabled = true;
};
