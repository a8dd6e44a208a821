// The player's camera step in a played world: once per frame, after the movement and the spring
// arms, the player controller keeps its view target's view.

#include "CharacterTestRig.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Support/TestMacros.h"

class CameraStepTest : public CharacterTest
{
protected:
    CameraStepTest()
    {
        Character = SpawnCharacter(FVector(0.f, 0.f, 200.f));
        Character->CharacterCameraComponent->FieldOfView = 80.f;
        Controller = Ctx.Spawn<APlayerController>(FVector::ZeroVector());
        Controller->Possess(Character);
        Controller->SetControlRotation(FRotator(-10.f, 30.f, 0.f));
    }

    // The view the character would give right now.
    FMinimalViewInfo ViewNow() const
    {
        FMinimalViewInfo View;
        Character->ComputeViewTargetCamera(Dt, View);
        return View;
    }

    AUmbrixBaseCharacter* Character = nullptr;
    APlayerController* Controller = nullptr;
};

TEST_F(CameraStepTest, EveryFrameKeepsTheViewOfTheMovedCharacter)
{
    // Falling 200, landing, the bob: the view follows every frame, at the eyes the engine reports
    // (the arm has no length, so the camera view and the pawn's view location coincide).
    bool bLanded = false;
    float LowestEye = 1e9f;
    for (int32 Frame = 0; Frame < 120; ++Frame)
    {
        const FVector Before = Controller->GetCameraView().Location;
        Ctx.Step();
        const FMinimalViewInfo& View = Controller->GetCameraView();
        ASSERT_VECTOR_NEAR(View.Location, Character->GetPawnViewLocation(), 1e-3f) << "frame " << Frame;
        ASSERT_VECTOR_NEAR(View.Location, ViewNow().Location, 1e-4f) << "taken after the movement";
        ASSERT_EQ(View.FOV, 80.f);
        if (!bLanded && Frame > 0)
        {
            ASSERT_LT(View.Location.Z, Before.Z) << "the view falls with the character, frame " << Frame;
        }
        bLanded = bLanded || MovementOf(Character)->IsMovingOnGround();
        LowestEye = std::min(LowestEye, View.Location.Z - Character->GetActorLocation().Z);
    }
    EXPECT_TRUE(bLanded);
    EXPECT_LT(LowestEye, Character->BaseEyeHeight - 10.f) << "the landing bob shows in the view";
}

TEST_F(CameraStepTest, TheViewCarriesTheOffsetsAndGoesOnWhilePaused)
{
    Ctx.Simulate(2.f);
    Character->EyeOffset = -20.f;
    Character->TargetEyeOffset = -20.f;
    Character->CrouchEyeOffset = 5.f;
    Ctx.GetWorld().SetPauser(Character);
    Ctx.Step();
    // Paused: the character's tick did not blend the offsets, the camera step still ran.
    const FVector Camera = Character->CharacterCameraComponent->GetComponentLocation();
    EXPECT_VECTOR_NEAR(Controller->GetCameraView().Location,
                       Camera + FVector(0.f, 0.f, Character->LeanHeightOffset - 20.f + 5.f), 1e-3f);
    EXPECT_VECTOR_NEAR(Controller->GetCameraView().Location, Character->GetPawnViewLocation(), 1e-3f);

    // Without an active camera the eyes view point: the pawn's view location, the control rotation.
    Character->CharacterCameraComponent->Deactivate();
    Ctx.Step();
    EXPECT_VECTOR_NEAR(Controller->GetCameraView().Location, Character->GetPawnViewLocation(), 1e-3f);
    EXPECT_ROTATOR_NEAR(Controller->GetCameraView().Rotation, FRotator(-10.f, 30.f, 0.f), 1e-4f);
}

TEST_F(CameraStepTest, AnotherViewTargetAndItsEnd)
{
    // A plain character has no camera: its eyes, BaseEyeHeight above its centre, turned as it is.
    auto* Spot = Ctx.Spawn<ACharacter>(FVector(100.f, 0.f, 300.f), nullptr, FRotator(0.f, 45.f, 0.f));
    Controller->SetViewTarget(Spot);
    Ctx.Step();
    EXPECT_VECTOR_NEAR(Controller->GetCameraView().Location,
                       Spot->GetActorLocation() + FVector(0.f, 0.f, Spot->BaseEyeHeight), 1e-4f);
    EXPECT_ROTATOR_NEAR(Controller->GetCameraView().Rotation, FRotator(0.f, 45.f, 0.f), 1e-4f);

    Spot->Destroy();
    Ctx.Step();
    EXPECT_VECTOR_NEAR(Controller->GetCameraView().Location, Character->GetPawnViewLocation(), 1e-3f)
        << "back to the pawn";

    Controller->Destroy();
    Ctx.Step(); // the camera step left the world with its controller
}
