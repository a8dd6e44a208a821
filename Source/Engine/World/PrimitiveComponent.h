#pragma once

// UPrimitiveComponent: a scene component with a shape. A primitive with a collision shape (box,
// capsule) blocks movement and sweeps while it is registered in a world and its collision is on;
// its shape is placed at its location and turned with its rotation. The world's entry follows
// the component wherever its world transform is written.

#include "Engine/World/Collision.h"
#include "Engine/World/SceneComponent.h"

struct FCollisionBody;

class UPrimitiveComponent : public USceneComponent
{
    DECLARE_UCLASS(UPrimitiveComponent, USceneComponent)

public:
    explicit UPrimitiveComponent(const FObjectInitializer& Initializer);

    // The shape this primitive collides as, in its own frame with the scale applied; false when
    // it has none.
    virtual bool GetCollisionShape(FCollisionShape& OutShape) const;

    bool IsSimulatingPhysics() const { return bSimulatePhysics; }
    // Makes the primitive a rigid body of the world's physics (gravity, contacts, rest) or
    // takes it out again (it stays where it is). A primitive with no collision shape, or with
    // collision off, simulates nothing; MassInKg must be a valid mass (Physics::IsValidMass).
    void SetSimulatePhysics(bool bSimulate);

    // Of a primitive that simulates (zero, and no effect, otherwise): velocity (cm/s), angular
    // velocity (rad/s), its mass (kg), a force (kg cm/s^2) or torque for the next physics step.
    FVector GetPhysicsLinearVelocity() const;
    void SetPhysicsLinearVelocity(FVector NewVelocity);
    FVector GetPhysicsAngularVelocityInRadians() const;
    void SetPhysicsAngularVelocityInRadians(FVector NewAngularVelocity);
    float GetMass() const;
    void AddForce(FVector Force);
    void AddTorqueInRadians(FVector Torque);
    // False while the body sleeps (at rest until something touches or pushes it).
    bool RigidBodyIsAwake() const;
    // Raises the event OnComponentSleep (implemented by script classes): the world calls it after
    // the step in which the body fell asleep, once each time it does.
    void NotifySleep();

    // Turns blocking on or off (a pawn whose collision is off passes through everything).
    void SetCollisionEnabled(bool bEnabled);
    bool IsCollisionEnabled() const { return bCollisionEnabled; }

    // Scale applied to the rendering bounds (culling, shadows); collision does not use it.
    float BoundsScale = 1.f;
    // A body that physics moves (the physics handle can grab only these).
    bool bSimulatePhysics = false;
    // Mass (kg) of the body while it simulates physics.
    float MassInKg = Physics::DefaultMass;

    // The world's collision entry of this primitive (null while it has none).
    FCollisionBody* CollisionBody = nullptr;

protected:
    void OnRegister() override;
    void OnUnregister() override;
    void OnUpdateTransform() override;
    // The shape changed size: the world's entry follows.
    void UpdateCollision();

private:
    bool bCollisionEnabled = true;
};
