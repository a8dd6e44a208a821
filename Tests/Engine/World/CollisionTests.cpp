#include "Engine/World/Collision.h"
#include "Support/TestMacros.h"
#include "WorldTestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
const FVector Small(0.5f, 0.5f, 0.5f);
const float Root2 = std::sqrt(2.f);

// Where a sweep that first touches after ContactDistance of its path stops: the skin distance
// short of the surface along its normal, so ContactDistance less SkinDistance / cos(angle of
// incidence).
float ExpectedTime(float ContactDistance, float Length, const FVector& Direction, const FVector& Normal)
{
    const float Cosine = -FVector::DotProduct(Direction, Normal);
    return (ContactDistance - Collision::SkinDistance / Cosine) / Length;
}
} // namespace

// Each case: one static box, one sweep; the contact distance along the path, the normals and
// the impact point worked out by hand.
TEST(WorldSweep, TableOfShapesAndRotations)
{
    struct FCase
    {
        const char* Name;
        FVector TargetCenter;
        FVector TargetExtent;
        FRotator TargetRotation;
        FCollisionShape Shape;
        FQuat ShapeRotation;
        FVector Start;
        FVector End;
        float ContactDistance;
        FVector Normal;
        FVector ImpactNormal;
        FVector ImpactPoint;
    };
    const float Yawed45ContactX = -10.f * Root2; // the sphere's path meets the face's plane there
    const FCase Cases[] = {
        // The moving box touches the target when its centre is 1 + 0.5 from the target's centre.
        {"small box into a unit box's face",
         {},
         {1.f, 1.f, 1.f},
         {},
         FCollisionShape::MakeBox(Small),
         FQuat::Identity(),
         {-5.f, 0.f, 0.f},
         {5.f, 0.f, 0.f},
         3.5f,
         {-1.f, 0.f, 0.f},
         {-1.f, 0.f, 0.f},
         {-1.f, 0.f, 0.f}},
        {"sphere into a face",
         {},
         {10.f, 10.f, 10.f},
         {},
         FCollisionShape::MakeSphere(5.f),
         FQuat::Identity(),
         {-50.f, 0.f, 0.f},
         {50.f, 0.f, 0.f},
         35.f,
         {-1.f, 0.f, 0.f},
         {-1.f, 0.f, 0.f},
         {-10.f, 0.f, 0.f}},
        // Yaw 45 turns the box's -X face to the normal (-1, -1, 0) / sqrt 2, 10 from the centre;
        // the sphere at y = -5 sqrt 2 touches it when -(x + y) / sqrt 2 = 10 + 5.
        {"sphere into a face turned by yaw 45",
         {},
         {10.f, 10.f, 10.f},
         {0.f, 45.f, 0.f},
         FCollisionShape::MakeSphere(5.f),
         FQuat::Identity(),
         {-50.f, -5.f * Root2, 0.f},
         {50.f, -5.f * Root2, 0.f},
         50.f + Yawed45ContactX,
         {-1.f / Root2, -1.f / Root2, 0.f},
         {-1.f / Root2, -1.f / Root2, 0.f},
         {Yawed45ContactX + 2.5f * Root2, -2.5f * Root2, 0.f}},
        // Pitch 30 tilts the top face to the normal (-1/2, 0, cos 30), 10 from the centre. The
        // capsule's lower sphere (centre 54 below the capsule's) touches it when its centre is
        // at height (10 + 34) / cos 30 = 50.807: the capsule's centre at 104.807.
        {"capsule falling onto a ramp of 30 degrees",
         {},
         {200.f, 200.f, 10.f},
         {30.f, 0.f, 0.f},
         FCollisionShape::MakeCapsule(34.f, 88.f),
         FQuat::Identity(),
         {0.f, 0.f, 300.f},
         {0.f, 0.f, 0.f},
         300.f - 104.807f,
         {-0.5f, 0.f, 0.8660254f},
         {-0.5f, 0.f, 0.8660254f},
         {17.f, 0.f, 21.3667f}},
        // A capsule standing 0.03 above the ground walks into a step 30 high: its lower sphere
        // (centre at 34.03) meets the step's edge at x = 50 when 33.761 short of it.
        {"capsule caught on a step's edge",
         {100.f, 0.f, 15.f},
         {50.f, 50.f, 15.f},
         {},
         FCollisionShape::MakeCapsule(34.f, 88.f),
         FQuat::Identity(),
         {-100.f, 0.f, 88.03f},
         {100.f, 0.f, 88.03f},
         150.f - 33.761f,
         {-33.761f / 34.f, 0.f, 4.03f / 34.f},
         {-1.f, 0.f, 0.f},
         {50.f, 0.f, 30.f}},
        // A box turned by yaw 45 reaches 10 sqrt 2 ahead of its centre.
        {"box turned by yaw 45 into a wall",
         {110.f, 0.f, 0.f},
         {10.f, 50.f, 50.f},
         {},
         FCollisionShape::MakeBox({10.f, 10.f, 10.f}),
         FRotator(0.f, 45.f, 0.f).Quaternion(),
         {0.f, 0.f, 0.f},
         {200.f, 0.f, 0.f},
         100.f - 10.f * Root2,
         {-1.f, 0.f, 0.f},
         {-1.f, 0.f, 0.f},
         {100.f, 0.f, 0.f}},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FWorldTestContext Ctx;
        ASSERT_TRUE(Ctx.GetWorld().AddStaticBox(C.TargetCenter, C.TargetExtent, C.TargetRotation));
        FHitResult Hit;
        ASSERT_TRUE(
            Ctx.GetWorld().SweepSingleByChannel(Hit, C.Start, C.End, C.ShapeRotation, ECC_Pawn, C.Shape));
        const FVector Delta = C.End - C.Start;
        const float Length = Delta.Size();
        EXPECT_FALSE(Hit.bStartPenetrating);
        EXPECT_NEAR(Hit.Time, ExpectedTime(C.ContactDistance, Length, Delta / Length, C.Normal), 2e-4f);
        EXPECT_VECTOR_NEAR(Hit.Location, C.Start + Delta * Hit.Time, 1e-3f);
        EXPECT_VECTOR_NEAR(Hit.Normal, C.Normal, 2e-3f);
        EXPECT_VECTOR_NEAR(Hit.ImpactNormal, C.ImpactNormal, 2e-3f);
        EXPECT_VECTOR_NEAR(Hit.ImpactPoint, C.ImpactPoint, 0.05f);
        EXPECT_EQ(Hit.GetActor(), nullptr);
    }
}

TEST(WorldSweep, TouchingIsNoContactUnlessMovingInto)
{
    struct FCase
    {
        const char* Name;
        FVector Start;
        FVector End;
        bool bHit;
    };
    // Resting on top of the unit box: its bottom at z = 1.
    const FCase Cases[] = {
        {"sliding along the top", {0.f, 0.f, 1.5f}, {3.f, 0.f, 1.5f}, false},
        {"lifting off the top", {0.f, 0.f, 1.5f}, {0.f, 0.f, 3.f}, false},
        {"pressing into the top", {0.f, 0.f, 1.5f}, {0.f, 0.f, 0.f}, true},
        {"passing beside it", {-5.f, 2.f, 0.f}, {5.f, 2.f, 0.f}, false},
        {"stopping short", {-5.f, 0.f, 0.f}, {-2.f, 0.f, 0.f}, false},
    };
    FWorldTestContext Ctx;
    Ctx.GetWorld().AddStaticBox(FVector::ZeroVector(), FVector(1.f, 1.f, 1.f));
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FHitResult Hit;
        EXPECT_EQ(Ctx.GetWorld().SweepSingleByChannel(Hit, C.Start, C.End, FQuat::Identity(), ECC_Pawn,
                                                      FCollisionShape::MakeBox(Small)),
                  C.bHit);
        EXPECT_FALSE(Hit.bStartPenetrating);
    }
}

TEST(WorldSweep, StartingInsideIsAWayOutNotAHitAtTimeZero)
{
    FWorldTestContext Ctx;
    Ctx.GetWorld().AddStaticBox(FVector::ZeroVector(), FVector(1.f, 1.f, 1.f));
    const FCollisionShape Shape = FCollisionShape::MakeBox(Small);
    FHitResult Hit;
    // Sunk 0.3 into the top: a zero move reports the shortest way out.
    ASSERT_TRUE(Ctx.GetWorld().SweepSingleByChannel(Hit, FVector(0.f, 0.f, 1.2f), FVector(0.f, 0.f, 1.2f),
                                                    FQuat::Identity(), ECC_Pawn, Shape));
    EXPECT_TRUE(Hit.bStartPenetrating);
    EXPECT_VECTOR_NEAR(Hit.Normal, FVector(0.f, 0.f, 1.f), 1e-3f);
    EXPECT_NEAR(Hit.PenetrationDepth, 0.3f, 1e-3f);
    EXPECT_TRUE(Ctx.GetWorld().OverlapBlockingTestByChannel(FVector(0.f, 0.f, 1.2f), FQuat::Identity(),
                                                            ECC_Pawn, Shape));
    // Moving further in: the same way out; moving out: no hit.
    ASSERT_TRUE(Ctx.GetWorld().SweepSingleByChannel(Hit, FVector(0.f, 0.f, 1.2f), FVector(0.f, 0.f, 0.5f),
                                                    FQuat::Identity(), ECC_Pawn, Shape));
    EXPECT_TRUE(Hit.bStartPenetrating);
    EXPECT_EQ(Hit.Time, 0.f);
    EXPECT_NEAR(Hit.PenetrationDepth, 0.3f, 1e-3f);
    EXPECT_FALSE(Ctx.GetWorld().SweepSingleByChannel(Hit, FVector(0.f, 0.f, 1.2f), FVector(0.f, 0.f, 3.f),
                                                     FQuat::Identity(), ECC_Pawn, Shape));
    // A capsule sunk into a ramp of 30 degrees gets out along the ramp's normal.
    FWorldTestContext Ramp;
    Ramp.GetWorld().AddStaticBox(FVector::ZeroVector(), FVector(200.f, 200.f, 10.f),
                                 FRotator(30.f, 0.f, 0.f));
    ASSERT_TRUE(Ramp.GetWorld().SweepSingleByChannel(Hit, FVector(0.f, 0.f, 100.f), FVector(0.f, 0.f, 100.f),
                                                     FQuat::Identity(), ECC_Pawn,
                                                     FCollisionShape::MakeCapsule(34.f, 88.f)));
    EXPECT_TRUE(Hit.bStartPenetrating);
    EXPECT_VECTOR_NEAR(Hit.Normal, FVector(-0.5f, 0.f, 0.8660254f), 1e-3f);
    // The capsule rests at 104.807 (TableOfShapesAndRotations): 4.807 lower is 4.807 cos 30 deep.
    EXPECT_NEAR(Hit.PenetrationDepth, 4.807f * 0.8660254f, 0.01f);
}

TEST(WorldSweep, FindsTheNearestBlockingShapeAndIgnoresTheQueryingActor)
{
    FWorldTestContext Ctx;
    Ctx.GetWorld().AddStaticBox(FVector(100.f, 0.f, 0.f), FVector(10.f, 100.f, 100.f));
    AActor* Crate = Ctx.SpawnBox<AActor>(FVector(50.f, 0.f, 0.f), FVector(5.f, 5.f, 5.f));

    FHitResult Hit;
    const FCollisionShape Sphere = FCollisionShape::MakeSphere(5.f);
    ASSERT_TRUE(Ctx.GetWorld().SweepSingleByChannel(Hit, FVector::ZeroVector(), FVector(200.f, 0.f, 0.f),
                                                    FQuat::Identity(), ECC_Visibility, Sphere));
    EXPECT_EQ(Hit.GetActor(), Crate);
    EXPECT_NEAR(Hit.Location.X, 40.f, 0.05f) << "the crate's face at 45, less the radius";
    EXPECT_NEAR(Hit.ImpactPoint.X, 45.f, 0.05f);
    EXPECT_VECTOR_NEAR(Hit.ImpactNormal, FVector(-1.f, 0.f, 0.f), 1e-6f);

    ASSERT_TRUE(Ctx.GetWorld().SweepSingleByChannel(Hit, FVector::ZeroVector(), FVector(200.f, 0.f, 0.f),
                                                    FQuat::Identity(), ECC_Visibility, Sphere,
                                                    FCollisionQueryParams(NAME_None, Crate)));
    EXPECT_EQ(Hit.GetActor(), nullptr) << "static geometry belongs to no actor";
    EXPECT_NEAR(Hit.Location.X, 85.f, 0.05f);
    EXPECT_NEAR(Hit.Time, 85.f / 200.f, 1e-3f);
}

TEST(WorldSweep, AnActorsBoxTurnsAndMovesWithIt)
{
    FWorldTestContext Ctx;
    AActor* Crate = Ctx.SpawnBox<AActor>(FVector(50.f, 0.f, 0.f), FVector(10.f, 10.f, 10.f));
    Crate->GetRootComponent()->SetWorldRotation(FRotator(0.f, 45.f, 0.f));
    FHitResult Hit;
    const FCollisionShape Sphere = FCollisionShape::MakeSphere(1.f);
    // Turned by yaw 45 the crate's vertical edge points at the sweep, 10 sqrt 2 before its centre.
    ASSERT_TRUE(Ctx.GetWorld().SweepSingleByChannel(Hit, FVector::ZeroVector(), FVector(200.f, 0.f, 0.f),
                                                    FQuat::Identity(), ECC_Visibility, Sphere));
    EXPECT_EQ(Hit.GetActor(), Crate);
    EXPECT_NEAR(Hit.ImpactPoint.X, 50.f - 10.f * Root2, 0.05f);
    EXPECT_VECTOR_NEAR(Hit.Normal, FVector(-1.f, 0.f, 0.f), 1e-3f) << "an edge pushes straight back";

    Crate->GetRootComponent()->SetWorldLocation(FVector(150.f, 0.f, 0.f));
    ASSERT_TRUE(Ctx.GetWorld().SweepSingleByChannel(Hit, FVector::ZeroVector(), FVector(200.f, 0.f, 0.f),
                                                    FQuat::Identity(), ECC_Visibility, Sphere));
    EXPECT_NEAR(Hit.ImpactPoint.X, 150.f - 10.f * Root2, 0.05f) << "the collision follows the move";
}

TEST(WorldSweep, PrimitivesLeaveTheCollisionWhenTheirActorIsDestroyed)
{
    FWorldTestContext Ctx;
    AActor* Crate = Ctx.SpawnBox<AActor>(FVector(50.f, 0.f, 0.f), FVector(5.f, 5.f, 5.f));
    AActor* Other = Ctx.SpawnBox<AActor>(FVector(80.f, 0.f, 0.f), FVector(5.f, 5.f, 5.f));
    EXPECT_EQ(Ctx.GetWorld().GetNumBlockingPrimitives(), 2);
    Crate->Destroy();
    EXPECT_TRUE(Crate->bPendingKillPending);
    EXPECT_EQ(Ctx.GetWorld().GetNumBlockingPrimitives(), 1);
    Ctx.Step();
    FHitResult Hit;
    ASSERT_TRUE(Ctx.GetWorld().SweepSingleByChannel(Hit, FVector::ZeroVector(), FVector(200.f, 0.f, 0.f),
                                                    FQuat::Identity(), ECC_Visibility,
                                                    FCollisionShape::MakeSphere(1.f)));
    EXPECT_EQ(Hit.GetActor(), Other);
    EXPECT_EQ(Ctx.GetWorld().GetActors().size(), 1u);
}

TEST(WorldSweep, BrokenBoxesAndQueriesAreRefused)
{
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    const float Inf = std::numeric_limits<float>::infinity();
    FWorldTestContext Ctx;
    UWorld& World = Ctx.GetWorld();
    EXPECT_FALSE(World.AddStaticBox(FVector::ZeroVector(), FVector(10.f, 10.f, 0.f))) << "zero thickness";
    EXPECT_FALSE(World.AddStaticBox(FVector::ZeroVector(), FVector(10.f, -1.f, 10.f)));
    EXPECT_FALSE(World.AddStaticBox(FVector::ZeroVector(), FVector(NaN, 10.f, 10.f)));
    EXPECT_FALSE(World.AddStaticBox(FVector(Inf, 0.f, 0.f), FVector(10.f, 10.f, 10.f)));
    EXPECT_FALSE(
        World.AddStaticBox(FVector::ZeroVector(), FVector(10.f, 10.f, 10.f), FRotator(NaN, 0.f, 0.f)));
    EXPECT_TRUE(World.GetStaticBoxes().empty());

    // A box component squashed flat stops colliding instead of reaching the collision.
    AActor* Crate = Ctx.SpawnBox<AActor>(FVector(50.f, 0.f, 0.f), FVector(5.f, 5.f, 5.f));
    EXPECT_EQ(World.GetNumBlockingPrimitives(), 1);
    static_cast<UBoxComponent*>(Crate->GetRootComponent())->SetBoxExtent(FVector(5.f, 0.f, 5.f));
    EXPECT_EQ(World.GetNumBlockingPrimitives(), 0);

    World.AddStaticBox(FVector::ZeroVector(), FVector(10.f, 10.f, 10.f));
    FHitResult Hit;
    EXPECT_FALSE(World.SweepSingleByChannel(Hit, FVector(NaN, 0.f, 0.f), FVector::ZeroVector(),
                                            FQuat::Identity(), ECC_Pawn, FCollisionShape::MakeSphere(1.f)));
    EXPECT_FALSE(World.SweepSingleByChannel(Hit, FVector(-50.f, 0.f, 0.f), FVector::ZeroVector(),
                                            FQuat::Identity(), ECC_Pawn, FCollisionShape::MakeSphere(0.f)));
}
