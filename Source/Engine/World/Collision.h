#pragma once

// The collision vocabulary of this world: channels, the shapes a query moves and the query's
// options. The world's collision (World.h) is made of boxes (static level geometry and box
// components, each turned any way) and capsules (characters); queries sweep boxes, spheres and
// capsules through it and report true contact points and surface normals (HitResult.h).

#include "Engine/Core/Box.h"
#include "Engine/Core/MathUtility.h"
#include "Engine/Core/Name.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/World/WorldRange.h"

#include <cmath>

class AActor;
class UPrimitiveComponent;

// What a query is looking for. Every blocking shape of this world blocks every channel; the
// channel names the purpose of a query (the spring arm probes on ECC_Camera).
enum ECollisionChannel : uint8
{
    ECC_WorldStatic,
    ECC_WorldDynamic,
    ECC_Pawn,
    ECC_Visibility,
    ECC_Camera,
    ECC_PhysicsBody,
};
UMBRIX_DECLARE_ENUM(ECollisionChannel)

enum class ECollisionShape : uint8
{
    Box,
    Sphere,
    // Upright along its own Z axis: a cylinder capped by two hemispheres.
    Capsule,
};

// A shape to sweep or test, in its own frame (engine units).
struct FCollisionShape
{
    ECollisionShape ShapeType = ECollisionShape::Box;
    // Box: the half size. Sphere: (radius, radius, radius). Capsule: (radius, radius, half
    // height), the half height measured from the centre to the tip, so never below the radius.
    FVector Extent;

    static FCollisionShape MakeBox(const FVector& HalfSize) { return {ECollisionShape::Box, HalfSize}; }
    static FCollisionShape MakeSphere(float Radius)
    {
        return {ECollisionShape::Sphere, FVector(Radius, Radius, Radius)};
    }
    static FCollisionShape MakeCapsule(float Radius, float HalfHeight)
    {
        return {ECollisionShape::Capsule, FVector(Radius, Radius, HalfHeight < Radius ? Radius : HalfHeight)};
    }

    float GetSphereRadius() const { return Extent.X; }
    float GetCapsuleRadius() const { return Extent.X; }
    float GetCapsuleHalfHeight() const { return Extent.Z; }

    // Finite and at least Collision::MinHalfSize on every axis: a shape the collision accepts.
    // A flat or empty shape is never handed to the collision (it has no inside to block with).
    bool IsValid() const;
};

struct FCollisionQueryParams
{
    // Names the query for debugging ("SpringArm"); create it once, not per query.
    FName TraceTag;
    // The query passes through every shape of this actor (the querying actor itself).
    const AActor* IgnoredActor = nullptr;

    FCollisionQueryParams() = default;
    FCollisionQueryParams(FName InTag, const AActor* InIgnoredActor)
        : TraceTag(InTag), IgnoredActor(InIgnoredActor)
    {
    }
};

namespace Collision
{
// Smallest half size of a shape on any axis (engine units): thinner boxes are refused.
inline constexpr float MinHalfSize = 0.01f;
// Largest half size or distance from the origin the collision takes (engine units): the
// world's range (WorldRange.h).
inline constexpr float MaxCoordinate = WorldRange::MaxCoordinate;
using WorldRange::IsWithinRange;
// Gap (engine units) a sweep keeps from the surface it hits, measured along the surface's
// normal, so that the next sweep starts outside it rather than in or on it.
inline constexpr float SkinDistance = 0.03f;
// Overlaps shallower than this (engine units) count as touching, not as penetrating.
inline constexpr float PenetrationTolerance = 0.01f;
} // namespace Collision

// Rigid bodies (primitives that simulate physics), in the engine's units: cm, kg, s.
namespace Physics
{
// Mass of a simulated body that was given none (kg).
inline constexpr float DefaultMass = 20.f;
// Coulomb friction and bounciness of every body and box (Bullet combines two bodies' values by
// multiplying them): wood on wood, a dull bounce.
inline constexpr float DefaultFriction = 0.6f;
inline constexpr float DefaultRestitution = 0.1f;
// Share of a body's velocity and spin lost per second: none in flight (a body falls as gravity
// says), a little to rolling.
inline constexpr float LinearDamping = 0.f;
inline constexpr float AngularDamping = 0.1f;
// A body slower than both thresholds (cm/s, rad/s) for DeactivationSeconds falls asleep: it stops
// moving until something touches or pushes it, and its primitive's OnComponentSleep event is
// raised. (The play's timeline says "comes to rest" earlier, on the first frame a watched actor
// stops moving.)
inline constexpr float LinearSleepingThreshold = 5.f;
inline constexpr float AngularSleepingThreshold = 0.2f;
inline constexpr float DeactivationSeconds = 2.f;
// Longest step the dynamics takes: a longer frame is split into equal steps.
inline constexpr float MaxStepSeconds = 1.f / 30.f;

// A mass a body can simulate with: finite and above zero.
inline bool IsValidMass(float MassKg)
{
    return MassKg > 0.f && MassKg <= 1.e9f;
}
} // namespace Physics

inline bool FCollisionShape::IsValid() const
{
    auto Ok = [](float V)
    { return FMath::IsFinite(V) && V >= Collision::MinHalfSize && V <= Collision::MaxCoordinate; };
    return Ok(Extent.X) && Ok(Extent.Y) && Ok(Extent.Z);
}
