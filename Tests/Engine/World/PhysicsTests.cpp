// Bodies that simulate physics: falling, landing, resting, stacking, and what is refused.

#include "Engine/Object/ScriptClass.h"
#include "Engine/World/BoxComponent.h"
#include "Engine/World/Collision.h"
#include "WorldTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
const FVector CrateExtent(20.f, 20.f, 20.f);

UPrimitiveComponent* Body(AActor* Actor)
{
    return static_cast<UPrimitiveComponent*>(Actor->GetRootComponent());
}

UPrimitiveComponent* SpawnCrate(FWorldTestContext& Ctx, const FVector& Center,
                                float Mass = Physics::DefaultMass)
{
    UPrimitiveComponent* Crate = Body(Ctx.SpawnBox<AActor>(Center, CrateExtent));
    Crate->MassInKg = Mass;
    Crate->SetSimulatePhysics(true);
    return Crate;
}
} // namespace

TEST(WorldPhysics, ACrateFallsWithGravityLandsAndSleepsOnTheFloor)
{
    FWorldTestContext Ctx;
    Ctx.AddFloor(0.f);
    const float StartZ = 300.f + CrateExtent.Z;
    UPrimitiveComponent* Crate = SpawnCrate(Ctx, FVector(0.f, 0.f, StartZ));
    ASSERT_TRUE(Crate->IsSimulatingPhysics());
    EXPECT_FLOAT_EQ(Crate->GetMass(), Physics::DefaultMass);
    const float G = -Ctx.GetWorld().GetGravityZ();
    const float Dt = Ctx.GetStepSeconds();
    // Until contact (300 cm take 0.78 s) the height is g t^2 / 2 below the start, within what a
    // fixed step of the integration can be off by (g dt t).
    for (int Frame = 1; Frame <= 42; ++Frame)
    {
        Ctx.Step();
        const float T = static_cast<float>(Frame) * Dt;
        const float Expected = StartZ - 0.5f * G * T * T;
        ASSERT_NEAR(Crate->GetComponentLocation().Z, Expected, G * Dt * T + 0.01f) << "at " << T << " s";
    }
    ASSERT_TRUE(Ctx.SimulateUntil([&] { return !Crate->RigidBodyIsAwake(); }, 10.f)) << "it comes to rest";
    EXPECT_NEAR(Crate->GetComponentLocation().Z, CrateExtent.Z, 0.5f) << "on the floor, its half height up";
    EXPECT_NEAR(Crate->GetComponentLocation().X, 0.f, 0.5f);
    EXPECT_NEAR(Crate->GetComponentRotation().Pitch, 0.f, 0.5f) << "flat on its face";
    const FVector Rest = Crate->GetComponentLocation();
    Ctx.Simulate(5.f);
    EXPECT_EQ(Crate->GetComponentLocation(), Rest) << "asleep, it does not move";
}

TEST(WorldPhysics, AStackOfTenCratesStandsForAMinute)
{
    FWorldTestContext Ctx;
    Ctx.AddFloor(0.f);
    std::vector<UPrimitiveComponent*> Stack;
    for (int I = 0; I < 10; ++I)
    {
        Stack.push_back(SpawnCrate(Ctx, FVector(0.f, 0.f,
                                                CrateExtent.Z + 2.f * CrateExtent.Z * static_cast<float>(I) +
                                                    0.1f * static_cast<float>(I + 1))));
    }
    Ctx.Simulate(3.f);
    std::vector<FVector> Settled;
    for (const UPrimitiveComponent* Crate : Stack)
    {
        Settled.push_back(Crate->GetComponentLocation());
    }
    Ctx.Simulate(60.f);
    for (size_t I = 0; I < Stack.size(); ++I)
    {
        EXPECT_LT((Stack[I]->GetComponentLocation() - Settled[I]).Size(), 0.2f) << "crate " << I;
        EXPECT_NEAR(Settled[I].Z, CrateExtent.Z * (2.f * static_cast<float>(I) + 1.f), 1.f) << "crate " << I;
    }
}

TEST(WorldPhysics, CratesRestOnEachOtherAndOnOtherBoxes)
{
    FWorldTestContext Ctx;
    Ctx.AddFloor(0.f);
    // A box that does not simulate (a lift's platform, a table): a crate lands on it.
    Ctx.SpawnBox<AActor>(FVector(300.f, 0.f, 50.f), FVector(100.f, 100.f, 10.f));
    UPrimitiveComponent* Crate = SpawnCrate(Ctx, FVector(300.f, 0.f, 200.f));
    Ctx.Simulate(4.f);
    EXPECT_NEAR(Crate->GetComponentLocation().Z, 60.f + CrateExtent.Z, 0.5f);
}

TEST(WorldPhysics, AnInvalidMassSimulatesNothingAndNoNaNReachesTheWorld)
{
    for (const float Mass :
         {0.f, -5.f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        FWorldTestContext Ctx;
        Ctx.AddFloor(0.f);
        UPrimitiveComponent* Crate = SpawnCrate(Ctx, FVector(0.f, 0.f, 100.f), Mass);
        Ctx.Simulate(1.f);
        EXPECT_EQ(Crate->GetComponentLocation(), FVector(0.f, 0.f, 100.f)) << "mass " << Mass;
        EXPECT_EQ(Crate->GetMass(), 0.f);
    }
    FWorldTestContext Ctx;
    Ctx.AddFloor(0.f);
    UPrimitiveComponent* Crate = SpawnCrate(Ctx, FVector(0.f, 0.f, 100.f));
    Crate->AddForce(FVector(std::numeric_limits<float>::quiet_NaN(), 0.f, 0.f));
    Crate->SetPhysicsLinearVelocity(FVector(0.f, std::numeric_limits<float>::infinity(), 0.f));
    Ctx.Simulate(1.f);
    EXPECT_FALSE(Crate->GetComponentLocation().ContainsNaN());
    EXPECT_NEAR(Crate->GetComponentLocation().Z, CrateExtent.Z, 0.5f);
}

TEST(WorldPhysics, TurningSimulationOffLeavesTheBodyWhereItIs)
{
    FWorldTestContext Ctx;
    Ctx.AddFloor(0.f);
    UPrimitiveComponent* Crate = SpawnCrate(Ctx, FVector(0.f, 0.f, 300.f));
    Ctx.Simulate(0.3f);
    Crate->SetSimulatePhysics(false);
    const FVector Held = Crate->GetComponentLocation();
    Ctx.Simulate(1.f);
    EXPECT_EQ(Crate->GetComponentLocation(), Held);
    EXPECT_LT(Held.Z, 300.f);
    Crate->SetSimulatePhysics(true);
    Ctx.Simulate(3.f);
    EXPECT_NEAR(Crate->GetComponentLocation().Z, CrateExtent.Z, 0.5f);
}

TEST(WorldPhysics, ACrateRidesAMovingLift)
{
    FWorldTestContext Ctx;
    Ctx.AddFloor(0.f);
    AActor* Lift = Ctx.SpawnBox<AActor>(FVector(0.f, 0.f, 10.f), FVector(150.f, 150.f, 10.f));
    UPrimitiveComponent* Crate = SpawnCrate(Ctx, FVector(0.f, 0.f, 20.f + CrateExtent.Z + 0.5f));
    Ctx.Simulate(3.f);
    ASSERT_NEAR(Crate->GetComponentLocation().Z, 20.f + CrateExtent.Z, 0.5f) << "resting on the lift";
    // Up 150 over 3 s, then sideways 100 over 2 s, as a level's lift moves (placed each frame).
    for (int Frame = 1; Frame <= 180; ++Frame)
    {
        Lift->SetActorLocation(FVector(0.f, 0.f, 10.f + 150.f * static_cast<float>(Frame) / 180.f));
        Ctx.Step();
    }
    EXPECT_NEAR(Crate->GetComponentLocation().Z, 170.f + CrateExtent.Z, 1.f) << "carried up";
    for (int Frame = 1; Frame <= 120; ++Frame)
    {
        Lift->SetActorLocation(FVector(100.f * static_cast<float>(Frame) / 120.f, 0.f, 160.f));
        Ctx.Step();
    }
    Ctx.Simulate(1.f);
    EXPECT_NEAR(Crate->GetComponentLocation().X, 100.f, 5.f) << "and along, by friction";
    EXPECT_NEAR(Crate->GetComponentLocation().Z, 170.f + CrateExtent.Z, 1.f);
}

TEST(WorldPhysics, ABodyBelowTheKillHeightIsDestroyed)
{
    FWorldTestContext Ctx;
    Ctx.GetWorld().SetKillZ(-500.f);
    Ctx.AddFloor(0.f, 100.f); // a small floor: the second crate misses it
    UPrimitiveComponent* Kept = SpawnCrate(Ctx, FVector(0.f, 0.f, 100.f));
    UPrimitiveComponent* Lost = SpawnCrate(Ctx, FVector(1000.f, 0.f, 100.f));
    AActor* LostActor = Lost->GetOwner();
    // 600 cm of fall take about 1.1 s.
    Ctx.Simulate(1.f);
    EXPECT_FALSE(LostActor->bPendingKillPending) << "still above the kill height";
    Ctx.Simulate(0.5f);
    EXPECT_EQ(Ctx.GetWorld().GetActors().size(), 1u) << "the crate that fell past the floor is gone";
    EXPECT_NEAR(Kept->GetComponentLocation().Z, CrateExtent.Z, 0.5f);
}

TEST(WorldPhysics, ABodySpawnedInsideTheFloorIsPushedOutNotLaunched)
{
    FWorldTestContext Ctx;
    Ctx.AddFloor(0.f);
    UPrimitiveComponent* Crate = SpawnCrate(Ctx, FVector(0.f, 0.f, 5.f)); // 15 cm into the floor
    float Highest = Crate->GetComponentLocation().Z;
    for (int Frame = 0; Frame < 180; ++Frame)
    {
        Ctx.Step();
        Highest = std::max(Highest, Crate->GetComponentLocation().Z);
    }
    EXPECT_NEAR(Crate->GetComponentLocation().Z, CrateExtent.Z, 0.5f) << "out, resting on the floor";
    EXPECT_LT(Highest, CrateExtent.Z + 2.f) << "moved out, not thrown up";
}

// The queries and the dynamics are one world: a body the step moved is found where it is now,
// even when it moved further than its broad-phase box's slack in one frame.
TEST(WorldPhysics, QueriesFindAFastBodyWhereTheStepLeftIt)
{
    FWorldTestContext Ctx;
    Ctx.AddFloor(0.f);
    UPrimitiveComponent* Crate = SpawnCrate(Ctx, FVector(0.f, 0.f, 2000.f));
    Crate->SetPhysicsLinearVelocity(FVector(0.f, 0.f, -2400.f)); // 40 cm a frame and more
    const FCollisionShape Probe = FCollisionShape::MakeSphere(5.f);
    FVector Before = Crate->GetComponentLocation();
    for (int Frame = 0; Frame < 60 && Crate->GetComponentLocation().Z > 200.f; ++Frame)
    {
        Ctx.Step();
        const FVector Now = Crate->GetComponentLocation();
        ASSERT_GT(Before.Z - Now.Z, 30.f) << "the crate moves past its slack and its size in a frame";
        FHitResult Hit;
        // Across the crate's middle, from the side: hits it where it is now...
        const FVector From = Now + FVector(-100.f, 0.f, 0.f);
        ASSERT_TRUE(Ctx.GetWorld().SweepSingleByChannel(Hit, From, Now + FVector(100.f, 0.f, 0.f),
                                                        FQuat::Identity(), ECC_Pawn, Probe))
            << "frame " << Frame;
        EXPECT_EQ(Hit.GetComponent(), Crate);
        EXPECT_NEAR(Hit.Location.X, -CrateExtent.X - 5.f, 0.1f);
        // ...and not where it was a frame ago.
        EXPECT_FALSE(Ctx.GetWorld().OverlapBlockingTestByChannel(Before, FQuat::Identity(), ECC_Pawn, Probe))
            << "frame " << Frame;
        Before = Now;
    }
}

// Contact pairs are looked for where a box is filed anew: a sleeping crate is woken and pushed
// by a kinematic box moved into it, and lands on a box added under it after it began to fall.
TEST(WorldPhysics, ASleepingCrateIsPushedByAKinematicBoxAndLandsOnABoxAddedLater)
{
    FWorldTestContext Ctx;
    Ctx.AddFloor(0.f);
    UPrimitiveComponent* Crate = SpawnCrate(Ctx, FVector(0.f, 0.f, CrateExtent.Z + 0.1f));
    ASSERT_TRUE(Ctx.SimulateUntil([&] { return !Crate->RigidBodyIsAwake(); }, 5.f)) << "asleep";
    AActor* Pusher = Ctx.SpawnBox<AActor>(FVector(-200.f, 0.f, 30.f), FVector(20.f, 50.f, 30.f));
    for (int Frame = 1; Frame <= 120; ++Frame)
    {
        Pusher->SetActorLocation(FVector(-200.f + 2.f * static_cast<float>(Frame), 0.f, 30.f));
        Ctx.Step();
    }
    // The pusher's face ended at X = 60; the crate is pushed ahead of it.
    EXPECT_GT(Crate->GetComponentLocation().X, 60.f + CrateExtent.X - 2.f);

    UPrimitiveComponent* Falling = SpawnCrate(Ctx, FVector(1000.f, 0.f, 400.f));
    Ctx.Step(5);
    Ctx.GetWorld().AddStaticBox(FVector(1000.f, 0.f, 100.f), FVector(60.f, 60.f, 10.f));
    Ctx.Simulate(3.f);
    EXPECT_NEAR(Falling->GetComponentLocation().Z, 110.f + CrateExtent.Z, 0.5f) << "on the box added later";
}

// Bodies moved many times with no step in between (more refiles than the broad phase keeps
// apart) are paired all over again at the next step: the box that ended inside a sleeping crate
// pushes it out.
TEST(WorldPhysics, ManyMovesBetweenStepsLoseNoContact)
{
    FWorldTestContext Ctx;
    Ctx.AddFloor(0.f);
    UPrimitiveComponent* Crate = SpawnCrate(Ctx, FVector(0.f, 0.f, CrateExtent.Z + 0.1f));
    ASSERT_TRUE(Ctx.SimulateUntil([&] { return !Crate->RigidBodyIsAwake(); }, 5.f)) << "asleep";
    std::vector<AActor*> Boxes;
    for (int I = 0; I < 50; ++I)
    {
        Boxes.push_back(Ctx.SpawnBox<AActor>(FVector(-1000.f, 200.f * static_cast<float>(I + 1), 30.f),
                                             FVector(10.f, 10.f, 10.f)));
    }
    // 50 boxes walked 40 times 24.4 units each without a step, the last one ending 5 units into
    // the crate (its face at X = -15, the crate's at -20).
    for (int Move = 1; Move <= 40; ++Move)
    {
        for (size_t I = 0; I < Boxes.size(); ++I)
        {
            const float Y = I + 1 == Boxes.size() ? 0.f : 200.f * static_cast<float>(I + 1);
            Boxes[I]->SetActorLocation(FVector(-1000.f + 24.375f * static_cast<float>(Move), Y, 30.f));
        }
    }
    ASSERT_FLOAT_EQ(Boxes.back()->GetActorLocation().X, -25.f);
    Ctx.Simulate(1.f);
    EXPECT_GT(Crate->GetComponentLocation().X, 3.f) << "pushed out, not left inside";
}

// The engine's "comes to rest" event: OnComponentSleep is raised once, in the step the body
// falls asleep (DeactivationSeconds after it stopped), and again after each time it is woken.
TEST(WorldPhysics, ABodyFallingAsleepRaisesOnComponentSleepOnce)
{
    FWorldTestContext Ctx;
    Ctx.AddFloor(0.f);
    std::vector<float> SleptAt;
    ScriptClass::FResult Sleepy = ScriptClass::CreateScriptClass(
        UBoxComponent::StaticClass(), "SleepRecordingBox",
        {{"OnComponentSleep", [&](UObject* Self, UFunction*, void*)
          {
              EXPECT_FALSE(static_cast<UPrimitiveComponent*>(Self)->RigidBodyIsAwake());
              SleptAt.push_back(Ctx.GetWorld().GetTimeSeconds());
          }}});
    ASSERT_TRUE(Sleepy.IsOk()) << Sleepy.GetError().Message;
    AActor* Actor = Ctx.GetWorld().SpawnActor<AActor>();
    auto* Crate = NewObject<UBoxComponent>(Actor, Sleepy.GetValue());
    Crate->BoxExtent = CrateExtent;
    Actor->SetRootComponent(Crate);
    Crate->SetWorldLocation(FVector(0.f, 0.f, 100.f));
    Crate->RegisterComponent();
    Crate->SetSimulatePhysics(true);

    ASSERT_TRUE(Ctx.SimulateUntil([&] { return !Crate->RigidBodyIsAwake(); }, 10.f));
    ASSERT_EQ(SleptAt.size(), 1u);
    EXPECT_GE(SleptAt[0], Physics::DeactivationSeconds) << "asleep only after resting that long";
    Ctx.Simulate(3.f);
    EXPECT_EQ(SleptAt.size(), 1u) << "sleeping on raises nothing";
    Crate->SetPhysicsLinearVelocity(FVector(0.f, 0.f, 300.f));
    ASSERT_TRUE(Ctx.SimulateUntil([&] { return !Crate->RigidBodyIsAwake(); }, 10.f));
    EXPECT_EQ(SleptAt.size(), 2u) << "woken and at rest again";
}
