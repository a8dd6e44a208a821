#include "Engine/World/Collision.h"
#include "Support/TestMacros.h"
#include "WorldTestContext.h"

#include <gtest/gtest.h>

namespace
{
const FBox UnitBox(FVector(-1.f, -1.f, -1.f), FVector(1.f, 1.f, 1.f));
const FVector Small(0.5f, 0.5f, 0.5f);
} // namespace

TEST(BoxSweep, HitsTheFaceItMovesInto)
{
    // The moving box touches the target when its centre is 1 + 0.5 from the target's centre.
    Collision::FBoxSweepResult R;
    ASSERT_TRUE(Collision::SweepBoxAgainstBox(FVector(-5.f, 0.f, 0.f), FVector(5.f, 0.f, 0.f), Small, UnitBox, R));
    EXPECT_NEAR(R.Time, 3.5f / 10.f, 1e-6f);
    EXPECT_VECTOR_NEAR(R.Normal, FVector(-1.f, 0.f, 0.f), 1e-6f);
    EXPECT_FALSE(R.bStartPenetrating);
}

TEST(BoxSweep, TouchingIsNoContactUnlessMovingInto)
{
    struct FCase
    {
        const char* Name;
        FVector Start;
        FVector End;
        bool bHit;
    };
    // Resting on top of the box: its bottom at z = 1.
    const FCase Cases[] = {
        {"sliding along the top", {0.f, 0.f, 1.5f}, {3.f, 0.f, 1.5f}, false},
        {"lifting off the top", {0.f, 0.f, 1.5f}, {0.f, 0.f, 3.f}, false},
        {"pressing into the top", {0.f, 0.f, 1.5f}, {0.f, 0.f, 0.f}, true},
        {"passing beside it", {-5.f, 2.f, 0.f}, {5.f, 2.f, 0.f}, false},
        {"stopping short", {-5.f, 0.f, 0.f}, {-2.f, 0.f, 0.f}, false},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        Collision::FBoxSweepResult R;
        EXPECT_EQ(Collision::SweepBoxAgainstBox(C.Start, C.End, Small, UnitBox, R), C.bHit);
    }
}

TEST(BoxSweep, StartingInsideReportsTheShortestWayOut)
{
    Collision::FBoxSweepResult R;
    ASSERT_TRUE(Collision::SweepBoxAgainstBox(FVector(0.f, 0.f, 1.2f), FVector(0.f, 0.f, 1.2f), Small, UnitBox, R));
    EXPECT_TRUE(R.bStartPenetrating);
    EXPECT_VECTOR_NEAR(R.Normal, FVector(0.f, 0.f, 1.f), 1e-6f);
    EXPECT_NEAR(R.PenetrationDepth, 0.3f, 1e-5f);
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
                                                    FQuat::Identity(), ECC_Visibility, FCollisionShape::MakeSphere(1.f)));
    EXPECT_EQ(Hit.GetActor(), Other);
    EXPECT_EQ(Ctx.GetWorld().GetActors().size(), 1u);
}
