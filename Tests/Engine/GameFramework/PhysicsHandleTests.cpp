// The physics handle pulls a body through a spring and damper: it collides on the way, heavier
// bodies lag, and a body let go keeps its velocity.

#include "Engine/GameFramework/PhysicsHandleComponent.h"
#include "Engine/Object/Diagnostics.h"
#include "Engine/World/WorldTestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Half sizes: the crate's centre is 20 above the floor when it rests and 20 short of a wall it
// touches.
const FVector CrateExtent(20.f, 20.f, 20.f);

struct FHandleRig
{
    // Builds a floor, an actor that owns the handle, and a crate that is already held when the
    // constructor returns. The grab point is the crate's centre, so a target location can be
    // compared directly with the crate's location. With the default start the crate hangs at Z
    // 100, clear of the floor at 0.
    explicit FHandleRig(FWorldTestContext& Ctx, float Mass = 20.f,
                        const FVector& Start = FVector(0.f, 0.f, 100.f))
    {
        Ctx.AddFloor(0.f);
        AActor* Holder = Ctx.Spawn<AActor>(FVector::ZeroVector());
        Handle = NewObject<UPhysicsHandleComponent>(Holder);
        Holder->RegisterAllComponents();
        Crate =
            static_cast<UPrimitiveComponent*>(Ctx.SpawnBox<AActor>(Start, CrateExtent)->GetRootComponent());
        // The mass is set and simulation switched on before the grab, so the handle takes hold of
        // a body that already moves under physics with the mass the test asked for.
        Crate->MassInKg = Mass;
        Crate->SetSimulatePhysics(true);
        Handle->GrabComponent(Crate, NAME_None, Start, false);
    }
    UPhysicsHandleComponent* Handle;
    UPrimitiveComponent* Crate;
};
} // namespace

TEST(PhysicsHandle, HoldsACrateSteadilyAtItsTarget)
{
    FWorldTestContext Ctx;
    FHandleRig Rig(Ctx);
    Rig.Handle->SetTargetLocation(FVector(100.f, 0.f, 150.f));
    Ctx.Simulate(2.f);
    EXPECT_LT((Rig.Crate->GetComponentLocation() - FVector(100.f, 0.f, 150.f)).Size(), 1.f)
        << "a 20 kg crate hangs within a centimetre of the target";
    EXPECT_LT(Rig.Crate->GetPhysicsLinearVelocity().Size(), 1.f) << "and does not swing";
}

TEST(PhysicsHandle, ACarriedCrateStopsAtAWall)
{
    FWorldTestContext Ctx;
    FHandleRig Rig(Ctx);
    // A wall whose near face is at x = 200; the target lies behind it.
    Ctx.GetWorld().AddStaticBox(FVector(210.f, 0.f, 100.f), FVector(10.f, 500.f, 100.f));
    Rig.Handle->SetTargetLocation(FVector(400.f, 0.f, 100.f));
    Ctx.Simulate(2.f);
    const FVector At = Rig.Crate->GetComponentLocation();
    // The face at 200 less the half size of 20 puts a touching crate at X 180. The two checks
    // allow 175 to 181: a little give into the wall, and a small gap in front of it.
    EXPECT_LT(At.X, 200.f - CrateExtent.X + 1.f) << "the crate is in front of the wall, not in or past it";
    EXPECT_GT(At.X, 200.f - CrateExtent.X - 5.f) << "pressed against it";
}

TEST(PhysicsHandle, AHeavierBodyLagsFurtherAndSettlesLater)
{
    // Each run builds its own world and rig, so the light and the heavy crate start from the same
    // state and cannot touch each other. The results come back through the two reference
    // parameters.
    auto Run = [](float Mass, float& OutLag, float& OutSettleSeconds)
    {
        FWorldTestContext Ctx;
        FHandleRig Rig(Ctx, Mass);
        const FVector Target(150.f, 0.f, 100.f);
        Rig.Handle->SetTargetLocation(Target);
        Ctx.Step(6); // a tenth of a second after the target jumped
        OutLag = (Rig.Crate->GetComponentLocation() - Target).Size();
        int Frames = 6;
        // Both conditions are needed: a crate that swings through the target is near it but fast,
        // and one at the far end of a swing is slow but not near. The cap of 600 frames, ten
        // seconds at this step, ends the loop if the crate never settles.
        while (Frames < 600 && ((Rig.Crate->GetComponentLocation() - Target).Size() > 5.f ||
                                Rig.Crate->GetPhysicsLinearVelocity().Size() > 5.f))
        {
            Ctx.Step();
            ++Frames;
        }
        OutSettleSeconds = static_cast<float>(Frames) * Ctx.GetStepSeconds();
    };
    float LightLag = 0.f, LightSettle = 0.f, HeavyLag = 0.f, HeavySettle = 0.f;
    Run(20.f, LightLag, LightSettle);
    Run(200.f, HeavyLag, HeavySettle);
    // The margin of 10 cm keeps a tiny numerical difference from passing as lag.
    EXPECT_GT(HeavyLag, LightLag + 10.f);
    EXPECT_GT(HeavySettle, LightSettle);
    EXPECT_LT(LightSettle, 1.f);
}

TEST(PhysicsHandle, ABodyReleasedAtSpeedKeepsMovingThenRests)
{
    FWorldTestContext Ctx;
    FHandleRig Rig(Ctx);
    // The target sweeps along +X at 300 cm/s; the crate follows.
    FVector Target(0.f, 0.f, 100.f);
    for (int Frame = 0; Frame < 60; ++Frame)
    {
        // Six steps make a tenth of a second, so a step is 1/60 s and the target moves 5 cm a
        // frame, 300 cm over the loop. Moving it gradually builds up a steady speed, where one
        // jump would give a changing one.
        Target.X += 300.f * Ctx.GetStepSeconds();
        Rig.Handle->SetTargetLocation(Target);
        Ctx.Step();
    }
    const FVector Velocity = Rig.Crate->GetPhysicsLinearVelocity();
    EXPECT_GT(Velocity.X, 200.f);
    Rig.Handle->ReleaseComponent();
    // Read before stepping, so the distance below is covered without the handle.
    const float ReleasedX = Rig.Crate->GetComponentLocation().X;
    Ctx.Step(6);
    // At more than 200 cm/s, six steps of free flight cover more than about 20 cm; a body stopped
    // by the release would stay near where it was.
    EXPECT_GT(Rig.Crate->GetComponentLocation().X, ReleasedX + 20.f) << "it flies on";
    // Waits for the body to fall asleep, for at most 15 seconds. The assertion ends the test on a
    // timeout, since the height check below means something only for a body at rest.
    ASSERT_TRUE(Ctx.SimulateUntil([&] { return !Rig.Crate->RigidBodyIsAwake(); }, 15.f));
    EXPECT_NEAR(Rig.Crate->GetComponentLocation().Z, CrateExtent.Z, 0.5f) << "and comes to rest on the floor";
}

TEST(PhysicsHandle, AGrabThatConstrainsRotationTurnsTheBodyToTheTargetRotation)
{
    FWorldTestContext Ctx;
    FHandleRig Rig(Ctx);
    // The rig grabbed the crate with its rotation left free, so it is let go and taken again with
    // the last argument true.
    Rig.Handle->ReleaseComponent();
    Rig.Handle->GrabComponent(Rig.Crate, NAME_None, Rig.Crate->GetComponentLocation(), true);
    // The rotator's order is pitch, yaw, roll, so this asks for a quarter turn about the vertical
    // axis while the crate also rises by 50.
    Rig.Handle->SetTargetLocationAndRotation(FVector(0.f, 0.f, 150.f), FRotator(0.f, 90.f, 0.f));
    Ctx.Simulate(1.f);
    EXPECT_NEAR(Rig.Crate->GetComponentRotation().Yaw, 90.f, 1.f);
    EXPECT_NEAR(Rig.Crate->GetComponentRotation().Pitch, 0.f, 1.f);
    EXPECT_LT(Rig.Crate->GetPhysicsAngularVelocityInRadians().Size(), 0.05f) << "and holds it there";
}

// A target beyond the world's range or not finite never reaches the spring: each is reported
// and the target stays where it was; a grab at such a location grabs nothing.
TEST(PhysicsHandle, TargetsBeyondTheWorldsRangeAreRefused)
{
    // Declared before the sink, whose callback holds a reference to it, so the list outlives the
    // callback.
    std::vector<FDiagnostic> Reports;
    const Diagnostics::FScopedSink Sink([&](const FDiagnostic& D) { Reports.push_back(D); });
    FWorldTestContext Ctx;
    FHandleRig Rig(Ctx);
    const FVector Start(0.f, 0.f, 100.f);
    const float Inf = std::numeric_limits<float>::infinity();
    // One value for each way to fail: finite but huge, just one unit past the limit on the
    // negative side, infinite, and not a number.
    const FVector Beyond[] = {FVector(3e38f, 0.f, 0.f), FVector(0.f, -1048577.f, 0.f), FVector(0.f, 0.f, Inf),
                              FVector(std::nanf(""), 0.f, 0.f)};
    // Four locations through two setters give reports 0 to 7, with SetTargetLocation first in each
    // pair. The two bad rotations that follow are reports 8 and 9, ten in all.
    for (const FVector& Location : Beyond)
    {
        Rig.Handle->SetTargetLocation(Location);
        Rig.Handle->SetTargetLocationAndRotation(Location, FRotator::ZeroRotator());
    }
    Rig.Handle->SetTargetRotation(FRotator(0.f, Inf, 0.f));
    // The location is valid here, so the report can come from the rotation alone.
    Rig.Handle->SetTargetLocationAndRotation(Start, FRotator(std::nanf(""), 0.f, 0.f));
    FVector Location;
    FRotator Rotation;
    Rig.Handle->GetTargetLocationAndRotation(Location, Rotation);
    // The target still equals the grab location, because no valid target has been set since the
    // rig took hold of the crate.
    EXPECT_EQ(Location, Start);
    EXPECT_TRUE(FMath::IsFinite(Rotation.Pitch) && FMath::IsFinite(Rotation.Yaw) &&
                FMath::IsFinite(Rotation.Roll));
    ASSERT_EQ(Reports.size(), 10u);
    EXPECT_EQ(Reports[0].Source, "SetTargetLocation");
    EXPECT_NE(Reports[0].Message.find("outside the world's range of 1048576"), FString::npos)
        << Reports[0].Message;
    EXPECT_EQ(Reports[8].Source, "SetTargetRotation");
    EXPECT_NE(Reports[9].Message.find("the rotation is not finite"), FString::npos) << Reports[9].Message;

    // The edge of the range is inside it.
    Rig.Handle->SetTargetLocation(FVector(1048576.f, -1048576.f, 0.f));
    Rig.Handle->GetTargetLocationAndRotation(Location, Rotation);
    EXPECT_EQ(Location, FVector(1048576.f, -1048576.f, 0.f));

    Rig.Handle->ReleaseComponent();
    // The handle is empty after the release, so a grab that was wrongly accepted would show up as
    // a component that is not null.
    Rig.Handle->GrabComponent(Rig.Crate, NAME_None, FVector(0.f, 0.f, 2e6f), false);
    EXPECT_EQ(Rig.Handle->GetGrabbedComponent(), nullptr);
    EXPECT_EQ(Reports.back().Source, "GrabComponent");
}
