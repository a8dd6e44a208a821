#pragma once

// FCollisionScene: the collision and physics of one world, on one Bullet world
// (btDiscreteDynamicsWorld) that holds the level's static boxes and one rigid body per blocking
// primitive: fixed, kinematic (a primitive the game moves) or simulated. It answers the world's
// sweeps and overlap tests with engine types, over the same bodies the dynamics moves, where
// they are this frame. Only UWorld and UPrimitiveComponent use it: nothing outside Engine/World
// sees Bullet.
//
// A world makes its scene with the first shape to collide with, so a world with none (the class
// default object, a script's empty world) builds no Bullet objects. The world fills the weak
// pointers of a hit from the primitive the scene names.
//
// Conventions of the answers (FHitResult):
//   - a sweep stops Collision::SkinDistance short of the surface it hits (measured along the
//     surface's normal, for a shape moving straight into it), so the next sweep starts outside;
//   - touching a surface without moving into it is no hit: a shape resting on a floor slides
//     along it and lifts off it freely;
//   - a sweep that starts inside a shape (deeper than Collision::PenetrationTolerance) and moves
//     further in reports bStartPenetrating, Time 0, Normal the shortest way out and
//     PenetrationDepth how far along it; moving out of it is no hit;
//   - Normal is the direction from the contact to the swept shape's core (the way it is pushed
//     back); ImpactNormal is the normal of the surface that was hit: for a box, the face at the
//     contact that most opposes the move (a capsule caught on a box's edge gets the edge's
//     slanted Normal but the face's ImpactNormal).
// Sweeps walk the broad phase's trees for candidates and advance the shape towards each one by
// the gap between their closest points (Bullet's GJK; exact closest points for a sphere, or a
// capsule along a box's axis, against a box). The candidates near a sweep are kept for the same
// actor's next sweeps from about the same place until another body changes.
// Queries allocate nothing once the scene has warmed up (the scene keeps its walk's stack and
// candidate list).
//
// The broad phase keeps a tree per kind of body (static boxes, large static boxes such as floors,
// kinematic bodies, simulated bodies; collision filter groups name the kind), so a crowd's
// sweeps walk the trees they are fast on; contact pairs are kept only where a simulated body
// takes part.
//
// Physics: a primitive that simulates physics is a simulated body; every other blocking
// primitive is kinematic (placed where the component is, its velocity taken from its move since
// the last step). Units at the Bullet boundary are the engine's: centimetres, kilograms, seconds
// (forces in kg cm/s^2); Bullet's thresholds that carry a length are set in centimetres here (see
// CollisionScene.cpp).
// StepPhysics runs the dynamics one fixed step of the frame's time (no interpolation, so a play
// is the same every time) and moves each awake body's primitive to where the step left it.

#include "Engine/Core/OrientedBox.h"
#include "Engine/Core/Transform.h"
#include "Engine/World/Collision.h"

#include <memory>
#include <vector>

struct FHitResult;
class AActor;
class UPrimitiveComponent;

// A blocking primitive's entry in the scene; opaque outside CollisionScene.cpp.
struct FCollisionBody;

class FCollisionScene
{
public:
    FCollisionScene();
    ~FCollisionScene();
    FCollisionScene(const FCollisionScene&) = delete;
    FCollisionScene& operator=(const FCollisionScene&) = delete;

    // Adds a static box, turned by the box's own axes (FOrientedBox::GetAxes, the turn the
    // navigation mesh gives it too). False, and nothing added, when its size is not a valid box
    // shape or its centre or rotation is not finite (such a box never reaches Bullet).
    bool AddStaticBox(const FOrientedBox& Box);

    // Gives Primitive (owned by Owner) a body of Shape (valid) placed at Transform's location
    // and rotation (the shape already carries the scale), or reshapes and moves its existing
    // Body. Returns it.
    FCollisionBody* SetBody(FCollisionBody* Body, UPrimitiveComponent& Primitive, const AActor* Owner,
                            const FCollisionShape& Shape, const FTransform& Transform);
    // The primitive moved: its body follows (the broad phase is touched only when the body
    // leaves the slack box it was filed under).
    void MoveBody(FCollisionBody& Body, const FTransform& Transform);
    void DestroyBody(FCollisionBody* Body);
    int32 GetNumBodies() const;
    // Once per frame: keeps the broad phase's tree balanced as bodies move (a small share of its
    // leaves is refiled each call).
    void EndFrame();
    // Clears every primitive's pointer to its body (the world is going away first).
    void ReleasePrimitives();

    // Gravity along Z (cm/s^2) of the bodies that simulate physics.
    void SetGravityZ(float GravityZ);
    // Advances the simulated bodies by DeltaSeconds (in equal steps of at most 1/30 s) and writes
    // each awake one's place back to its primitive. Nothing when no body simulates.
    void StepPhysics(float DeltaSeconds);
    // Of a simulated body (zero, and no effect, for any other): velocity (cm/s), angular velocity
    // (rad/s), mass (kg); a force (kg cm/s^2) or torque applied until the next step; whether it
    // is awake (a body at rest falls asleep and wakes when touched or pushed).
    bool IsSimulated(const FCollisionBody& Body) const;
    FVector GetLinearVelocity(const FCollisionBody& Body) const;
    void SetLinearVelocity(FCollisionBody& Body, const FVector& Velocity);
    FVector GetAngularVelocity(const FCollisionBody& Body) const;
    void SetAngularVelocity(FCollisionBody& Body, const FVector& RadiansPerSecond);
    float GetMass(const FCollisionBody& Body) const;
    void AddForce(FCollisionBody& Body, const FVector& Force);
    void AddTorque(FCollisionBody& Body, const FVector& Torque);
    bool IsAwake(const FCollisionBody& Body) const;
    int32 GetNumSimulatedBodies() const;
    // The primitives of the simulated bodies whose place is below KillZ (cm), in the order of
    // the scene's list (kept by the scene: valid until the next call; no allocation).
    const std::vector<UPrimitiveComponent*>& FindFallenBodies(float KillZ);
    // The primitives whose bodies fell asleep in the last StepPhysics, in the order of the
    // scene's list (kept by the scene: valid until the next step; no allocation).
    const std::vector<UPrimitiveComponent*>& GetBodiesFallenAsleep() const;

    // Sweeps Shape (valid), turned by Rotation, from Start to End (Start != End, finite); true
    // with OutHit filled when it hits a shape not owned by IgnoredActor. OutHit's Actor and
    // Component are left to the caller: OutPrimitive is the primitive hit (null for static
    // geometry).
    bool Sweep(FHitResult& OutHit, UPrimitiveComponent*& OutPrimitive, const FVector& Start,
               const FVector& End, const FQuat& Rotation, const FCollisionShape& Shape,
               const AActor* IgnoredActor) const;
    // The deepest overlap of Shape at Location with a shape not owned by IgnoredActor: true with
    // OutHit (bStartPenetrating, Normal the way out, PenetrationDepth) and OutPrimitive as for
    // Sweep when there is one deeper than Collision::PenetrationTolerance.
    bool FindPenetration(FHitResult& OutHit, UPrimitiveComponent*& OutPrimitive, const FVector& Location,
                         const FQuat& Rotation, const FCollisionShape& Shape,
                         const AActor* IgnoredActor) const;

private:
    struct FImpl;
    std::unique_ptr<FImpl> Impl;
};
