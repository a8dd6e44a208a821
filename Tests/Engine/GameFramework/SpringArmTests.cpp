/*
 * Checks where a spring arm puts the camera attached to its end: behind the arm when it turns, in
 * front of a wall, and under the inherit and lag settings. Each test builds a fresh world and a
 * small rig, changes the arm's settings or rotation, then updates the arm and reads the camera's
 * world transform. The update has to come after the change, because the expected camera position
 * is the result of that tick.
 */
#include "Engine/GameFramework/CameraComponent.h"
#include "Engine/GameFramework/SpringArmComponent.h"
#include "Support/TestMacros.h"
#include "Engine/World/WorldTestContext.h"

#include <gtest/gtest.h>

namespace
{
// An arm at the world origin as an actor's root, with a camera on its end.
struct FArmRig
{
    // The arm becomes the root and the camera is attached to it before registration, so both are
    // registered as one finished tree. The collision test is off by default here, which leaves the
    // camera exactly 100 behind unless a test asks for the probe.
    explicit FArmRig(FWorldTestContext& Ctx)
    {
        Owner = Ctx.Spawn<AActor>(FVector::ZeroVector());
        Arm = NewObject<USpringArmComponent>(Owner);
        Camera = NewObject<UCameraComponent>(Owner);
        Owner->SetRootComponent(Arm);
        Camera->AttachTo(Arm, "AnySocket");
        Arm->TargetArmLength = 100.f;
        Arm->bDoCollisionTest = false;
        Owner->RegisterAllComponents();
    }
    AActor* Owner;
    USpringArmComponent* Arm;
    UCameraComponent* Camera;
};
} // namespace

TEST(SpringArm, TheEndSocketTurnsWithTheArmAndCarriesTheChildren)
{
    FWorldTestContext Ctx;
    FArmRig Rig(Ctx);
    // At yaw 90 the arm faces +Y, so 100 behind it is (0, -100, 0) in the world, while the offset
    // relative to the arm stays on its own X axis.
    Rig.Arm->SetWorldRotation(FRotator(0.f, 90.f, 0.f));
    Rig.Arm->TickComponent(Ctx.GetStepSeconds());
    EXPECT_VECTOR_NEAR(Rig.Camera->GetComponentLocation(), FVector(0.f, -100.f, 0.f), 1e-3f);
    EXPECT_ROTATOR_NEAR(Rig.Camera->GetComponentRotation(), FRotator(0.f, 90.f, 0.f), 1e-3f);
    EXPECT_VECTOR_NEAR(Rig.Arm->GetRelativeSocketLocation(), FVector(-100.f, 0.f, 0.f), 1e-3f)
        << "relative to the arm, the socket is straight behind";
}

TEST(SpringArm, TheCollisionProbeStopsAtAWall)
{
    FWorldTestContext Ctx;
    // A wall whose face is 40 behind the origin.
    Ctx.GetWorld().AddStaticBox(FVector(-50.f, 0.f, 0.f), FVector(10.f, 100.f, 100.f));
    FArmRig Rig(Ctx);
    Rig.Arm->bDoCollisionTest = true;
    Ctx.Step();
    // The probe (radius 12) stops 12 before the face.
    EXPECT_VECTOR_NEAR(Rig.Camera->GetComponentLocation(), FVector(-28.f, 0.f, 0.f), 0.05f);
}

TEST(SpringArm, InheritFlagsTakeTheRelativeRotation)
{
    FWorldTestContext Ctx;
    FArmRig Rig(Ctx);
    Rig.Arm->bInheritYaw = false;
    Rig.Arm->SetRelativeRotation(FRotator(0.f, 90.f, 0.f));
    Rig.Arm->RelativeRotation.Yaw = 0.f; // placed at yaw 90, but the arm takes its yaw from 0
    Rig.Arm->TickComponent(Ctx.GetStepSeconds());
    // Had the arm used its placed yaw of 90, the camera would be at (0, -100, 0) instead.
    EXPECT_VECTOR_NEAR(Rig.Camera->GetComponentLocation(), FVector(-100.f, 0.f, 0.f), 1e-3f);
}

TEST(SpringArm, RotationLagFollowsThePreviousRotation)
{
    FWorldTestContext Ctx;
    FArmRig Rig(Ctx);
    Rig.Arm->bEnableCameraRotationLag = true;
    Rig.Arm->CameraRotationLagSpeed = 10.f;
    Rig.Arm->SetWorldRotation(FRotator(0.f, 90.f, 0.f));
    // The step times the lag speed is 0.05 * 10 = 0.5, the share of the turn made in this tick.
    // The tick length is passed in directly to get that round number.
    Rig.Arm->TickComponent(0.05f);
    // Half way from yaw 0 to 90.
    EXPECT_ROTATOR_NEAR(Rig.Camera->GetComponentRotation(), FRotator(0.f, 45.f, 0.f), 1e-2f);
}
