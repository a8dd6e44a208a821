#include "Engine/World/WorldTestContext.h"
#include "Support/TestMacros.h"
#include "UmbrixGame/Character/RotatedSpringArmComponent.h"

#include <gtest/gtest.h>

namespace
{
struct FArmCase
{
    const char* Name;
    FRotator TargetRotation;
    float ArmLength;
    FVector SocketOffset;
    bool bInheritRoll;
    bool bRotationLag;
    FVector ExpectedSocket;
};

// An arm at the world origin, world rotation zero, no parent, as an actor's root.
URotatedSpringArmComponent* SpawnArm(FWorldTestContext& Ctx)
{
    AActor* Owner = Ctx.Spawn<AActor>(FVector::ZeroVector());
    auto* Arm = NewObject<URotatedSpringArmComponent>(Owner);
    Owner->SetRootComponent(Arm);
    Arm->bDoCollisionTest = false;
    Arm->RegisterComponent();
    return Arm;
}
} // namespace

TEST(RotatedSpringArm, SocketPlacement)
{
    const FArmCase Cases[] = {
        {"straight", {0.f, 0.f, 0.f}, 100.f, {}, true, false, {-100.f, 0.f, 0.f}},
        // The engine arm would also turn the socket to yaw 90; here it keeps yaw 0.
        {"turned", {0.f, 90.f, 0.f}, 100.f, {}, true, false, {0.f, -100.f, 0.f}},
        // The offset rolled by 30 degrees: 6 * (0, sin 30, cos 30).
        {"rolled", {0.f, 0.f, 30.f}, 0.f, {0.f, 0.f, 6.f}, true, false, {0.f, 3.f, 5.196152f}},
        // Roll not inherited: RelativeRotation's roll (0) replaces it, TargetRotation's too.
        {"roll not inherited", {0.f, 0.f, 30.f}, 0.f, {0.f, 0.f, 6.f}, false, false, {0.f, 0.f, 6.f}},
        {"rotation lag ignored", {0.f, 90.f, 0.f}, 100.f, {}, true, true, {0.f, -100.f, 0.f}},
    };
    for (const FArmCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FWorldTestContext Ctx;
        URotatedSpringArmComponent* Arm = SpawnArm(Ctx);
        Arm->TargetRotation = C.TargetRotation;
        Arm->TargetArmLength = C.ArmLength;
        Arm->SocketOffset = C.SocketOffset;
        Arm->bInheritRoll = C.bInheritRoll;
        Arm->bEnableCameraRotationLag = C.bRotationLag;
        Arm->CameraRotationLagSpeed = 2.f;
        Arm->TickComponent(1.f / 60.f);
        EXPECT_VECTOR_NEAR(Arm->GetRelativeSocketLocation(), C.ExpectedSocket, 1e-3f);
        EXPECT_ROTATOR_NEAR(Arm->GetRelativeSocketRotation().Rotator(), FRotator::ZeroRotator(), 1e-3f);
    }
}

TEST(RotatedSpringArm, LocationLagStartsFromThePreviousDesiredLocation)
{
    FWorldTestContext Ctx;
    URotatedSpringArmComponent* Arm = SpawnArm(Ctx);
    Arm->TargetArmLength = 0.f;
    Arm->SetWorldLocation(FVector(10.f, 0.f, 0.f));
    Arm->bEnableCameraLag = true;
    Arm->CameraLagSpeed = 10.f;
    Arm->SetPreviousDesiredLocation(FVector::ZeroVector());
    Arm->TickComponent(0.05f);
    // Half way (10 * 0.05) from (0, 0, 0) to the origin (10, 0, 0).
    EXPECT_VECTOR_NEAR(Arm->GetPreviousDesiredLocation(), FVector(5.f, 0.f, 0.f), 1e-4f);
    EXPECT_VECTOR_NEAR(Arm->GetSocketTransform(NAME_None).GetLocation(), FVector(5.f, 0.f, 0.f), 1e-4f);

    for (const float Speed : {0.f, -1.f})
    {
        SCOPED_TRACE(Speed);
        Arm->CameraLagSpeed = Speed;
        Arm->SetPreviousDesiredLocation(FVector::ZeroVector());
        Arm->TickComponent(0.05f);
        EXPECT_VECTOR_NEAR(Arm->GetPreviousDesiredLocation(), FVector(10.f, 0.f, 0.f), 1e-4f) << "no lag";
    }
}

TEST(RotatedSpringArm, CollisionPlacesTheSocketAtTheHit)
{
    FWorldTestContext Ctx;
    // A wall whose face is 40 units behind the arm.
    Ctx.GetWorld().AddStaticBox(FVector(-50.f, 0.f, 0.f), FVector(10.f, 200.f, 200.f));
    URotatedSpringArmComponent* Arm = SpawnArm(Ctx);
    Arm->TargetArmLength = 100.f;
    Arm->bDoCollisionTest = true;
    Arm->TickComponent(1.f / 60.f);
    // The probe sphere (radius 12) stops with its centre 12 short of the face.
    EXPECT_VECTOR_NEAR(Arm->GetRelativeSocketLocation(), FVector(-28.f, 0.f, 0.f), 0.05f);

    Arm->TargetArmLength = 0.f;
    Arm->TickComponent(1.f / 60.f);
    EXPECT_VECTOR_NEAR(Arm->GetRelativeSocketLocation(), FVector::ZeroVector(), 1e-4f) << "no sweep";
}
