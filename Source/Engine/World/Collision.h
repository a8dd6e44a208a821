#pragma once

// The collision vocabulary of this world: channels, the shapes a query sweeps, the query's
// options, and the one exact test everything reduces to: an axis-aligned box swept against an
// axis-aligned box.
//
// The world is made of boxes: static boxes, box components and capsules (a capsule collides as
// the box around it, radius by radius by half height). A swept sphere collides as the cube
// around it, so it is exact against faces and slightly early at box edges and corners.

#include "Engine/Core/Box.h"
#include "Engine/Core/Name.h"
#include "Engine/Object/ClassBuilder.h"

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

// The shape a sweep moves, reduced to the half size of the box it collides as (engine units).
struct FCollisionShape
{
    FVector Extent;

    static FCollisionShape MakeBox(const FVector& HalfSize) { return {HalfSize}; }
    static FCollisionShape MakeSphere(float Radius) { return {FVector(Radius, Radius, Radius)}; }
    static FCollisionShape MakeCapsule(float Radius, float HalfHeight) { return {FVector(Radius, Radius, HalfHeight)}; }
};

struct FCollisionQueryParams
{
    // Names the query for debugging ("SpringArm"); create it once, not per query.
    FName TraceTag;
    // The query passes through every shape of this actor (the querying actor itself).
    const AActor* IgnoredActor = nullptr;

    FCollisionQueryParams() = default;
    FCollisionQueryParams(FName InTag, const AActor* InIgnoredActor) : TraceTag(InTag), IgnoredActor(InIgnoredActor) {}
};

namespace Collision
{
// Distance (engine units) a sweep stops short of the surface it hits, so the next sweep starts
// outside it rather than exactly on it.
inline constexpr float PullBackDistance = 0.01f;

struct FBoxSweepResult
{
    // Fraction of the move at first contact, in [0, 1].
    float Time = 1.f;
    // Face normal of Target at the contact, pointing out of Target.
    FVector Normal;
    // The box already overlapped Target at the start (Time 0; Normal is the shortest way out).
    bool bStartPenetrating = false;
    // While penetrating: how far along Normal the box must move to be out (engine units).
    float PenetrationDepth = 0.f;
};

// Sweeps the box of half size Extent from Start to End (its centre) against Target. Touching
// without moving into the target is no hit, so a box resting on a floor slides freely along it
// and lifts off it freely. A zero move is an overlap test. Returns whether they meet.
bool SweepBoxAgainstBox(const FVector& Start, const FVector& End, const FVector& Extent, const FBox& Target,
                        FBoxSweepResult& OutResult);
} // namespace Collision
