/*
 * Covers the player character's rig, eye offsets, speed bonus, view, held item and crouching. Most
 * tests set fields directly and call Tick or NotifyLanded themselves, which gives exact numbers
 * for one call; the drop, jumper and swimming tests step the world to see the parts work together.
 * A landing sets a target eye offset, each tick blends the eye offset towards it while the target
 * decays, and the view adds the eye offsets to the camera's height. The expected values rest on
 * the default tuning checked in the first test.
 */
#include "CharacterTestRig.h"
#include "Engine/GameFramework/PhysicsHandleComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Object/ScriptClass.h"
#include "Engine/World/CapsuleComponent.h"
#include "Support/TestMacros.h"
#include "UmbrixGame/Character/LiftBase.h"

#include <memory>

TEST_F(CharacterTest, ConstructionBuildsTheRigWithTheDefaults)
{
    const auto* Default = GetDefault<AUmbrixBaseCharacter>();
    EXPECT_FALSE(Default->IsDead || Default->IsRunning || Default->IsSliding || Default->IsHoldingItem ||
                 Default->IsZoomed);
    // The speed tests set their own base speed, since the default is zero.
    EXPECT_EQ(Default->BaseSpeed, 0.f);
    // The tables further down are worked out from these defaults: the cap of 337.5, the rate of
    // 0.75, the bob of -110 and the lean height of 6. Changing one means recalculating the rows
    // that use it.
    EXPECT_EQ(Default->MaxBonusSpeed, 337.5f);
    EXPECT_EQ(Default->BonusInterpSpeed, 0.75f);
    EXPECT_EQ(Default->HoldingItemDistance, 125.f);
    EXPECT_EQ(Default->EyeOffsetLandBob, -110.f);
    EXPECT_EQ(Default->LeanHeightOffset, 6.f);

    AUmbrixBaseCharacter* Character = SpawnCharacter(FVector::ZeroVector());
    EXPECT_VECTOR_NEAR(Character->CameraLean->RelativeLocation, FVector(0.f, 0.f, 58.f), 1e-6f)
        << "BaseEyeHeight 64 less LeanHeightOffset 6";
    EXPECT_EQ(Character->CameraLean->GetAttachParent(), Character->GetCapsuleComponent());
    EXPECT_EQ(Character->CharacterCameraComponent->GetAttachParent(), Character->CameraLean);
    EXPECT_EQ(Character->CharacterCameraComponent->GetFName(), FName("FirstPersonCamera"));
    EXPECT_EQ(Character->PhysicsHandle->GetFName(), FName("PhysicsHandle"));
    EXPECT_TRUE(Character->GetMovementComponent()->IsA<UUmbrixCharacterMovement>());
    EXPECT_EQ(Character->GetMovementComponent()->GetFName(), FName("CharMoveComp"));
    // With a zero-length arm the eye is at BaseEyeHeight: the pivot 6 below, the view 6 above.
    EXPECT_NEAR(EyeHeight(Character), 64.f, 1e-3f);
}

TEST_F(CharacterTest, PropertyExposureFlags)
{
    UClass* Class = AUmbrixBaseCharacter::StaticClass();
    // Flags that follow from the type alone carry no design meaning.
    constexpr EPropertyFlags TypeFlags = CPF_IsPlainOldData | CPF_ZeroConstructor | CPF_NoDestructor;
    struct FRow
    {
        const char* Name;
        EPropertyFlags Flags;
    };
    const FRow Rows[] = {
        {"CameraLean", CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly |
                           CPF_ExportObject | CPF_InstancedReference},
        {"EyeOffset", CPF_BlueprintVisible},
        {"IsRunning", CPF_Edit | CPF_BlueprintVisible},
        {"FullEyeOffsetLandBobVelZ", CPF_Edit | CPF_BlueprintVisible},
    };
    for (const FRow& Row : Rows)
    {
        SCOPED_TRACE(Row.Name);
        const FProperty* P = Class->FindPropertyByName(Row.Name);
        ASSERT_NE(P, nullptr);
        // The remaining flags are compared for equality, so an extra flag fails just as a missing
        // one does.
        EXPECT_EQ(P->GetPropertyFlags() & ~TypeFlags, Row.Flags);
    }
    const FProperty* Based = ALiftBase::StaticClass()->FindPropertyByName("BasedCharacters");
    ASSERT_NE(Based, nullptr);
    EXPECT_EQ(Based->GetPropertyFlags() & ~TypeFlags, CPF_None);
    EXPECT_EQ(Based->GetTypeName(), "array<object:UmbrixBaseCharacter>");
    // The false limits the lookup to this class, so a function that is only inherited would not be
    // found.
    const UFunction* View = Class->FindFunctionByName("GetPawnViewLocation", false);
    ASSERT_NE(View, nullptr);
    EXPECT_TRUE(View->HasAllFunctionFlags(FUNC_Native | FUNC_Const | FUNC_BlueprintPure));
    EXPECT_NE(Class->FindFunctionByName("RemoveFromLift", false), nullptr);
}

TEST_F(CharacterTest, LandingBobFollowsTheVerticalSpeed)
{
    struct FCase
    {
        float VelocityZ;
        float Expected; // TargetEyeOffset after the landing, from 0
    };
    // x = (-Vz - 0.8 * 300) / 750, at most 1; TargetEyeOffset = -110 * x.
    const FCase Cases[] = {
        {-750.f, -74.8f},   // x = 0.68
        {-1500.f, -110.f},  // x = 1.68, limited to 1
        {-240.f, 0.f},      // x = 0
        {-100.f, 20.5333f}, // x = -0.1867: an upward kick
        {300.f, 79.2f},     // x = -0.72: the signed speed is compared
        {301.f, 0.f},       // above the threshold: unchanged
    };
    AUmbrixBaseCharacter* Character = SpawnCharacter(FVector::ZeroVector());
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.VelocityZ);
        // Reset so that no row starts from the kick of the one before, and so that the last row
        // can show that nothing was written.
        Character->TargetEyeOffset = 0.f;
        // The speed is written by hand and the landing raised directly, so the formula gets the
        // exact value. For -750, x is (750 - 240) / 750 = 0.68 and the target -110 * 0.68 = -74.8.
        // Only the upper end of x is limited, which is why slow landings give a positive target.
        MovementOf(Character)->Velocity.Z = C.VelocityZ;
        Character->NotifyLanded(FHitResult());
        EXPECT_NEAR(Character->TargetEyeOffset, C.Expected, 1e-3f);
    }
}

TEST_F(CharacterTest, LandingBobIsSkippedWhileReplayingOrWithAZeroDivisor)
{
    auto Landings = std::make_shared<int32>(0);
    // The handler only counts, so the number shows whether the event was raised, whatever the bob
    // does.
    ScriptClass::FResult Script = ScriptClass::CreateScriptClass(
        AUmbrixBaseCharacter::StaticClass(), "CharacterTest_LandingCounter",
        {{"OnLanded", [Landings](UObject*, UFunction*, void*) { ++*Landings; }}});
    ASSERT_TRUE(Script.IsOk()) << Script.GetError().Message;
    AUmbrixBaseCharacter* Character = SpawnCharacter(FVector::ZeroVector(), Script.GetValue());
    // This speed would normally give -74.8, so a target of 0 below means that the bob was skipped.
    MovementOf(Character)->Velocity.Z = -750.f;

    Character->bClientUpdating = true;
    Character->NotifyLanded(FHitResult());
    EXPECT_EQ(Character->TargetEyeOffset, 0.f);
    EXPECT_EQ(*Landings, 1) << "OnLanded is still raised";

    Character->bClientUpdating = false;
    // This field is the divisor of the bob formula, and zero must leave the target alone while the
    // landing event still goes out.
    Character->FullEyeOffsetLandBobVelZ = 0.f;
    Character->NotifyLanded(FHitResult());
    EXPECT_EQ(Character->TargetEyeOffset, 0.f) << "no infinite kick";
    EXPECT_EQ(*Landings, 2);
}

TEST_F(CharacterTest, EyeOffsetsBlendAndDecayEachTick)
{
    struct FCase
    {
        const char* Name;
        float Dt;
        float Eye, Target, Crouch;
        float ExpectedEye, ExpectedTarget, ExpectedCrouch;
    };
    // The rows also fix the order within a tick: the eye blends towards the old target, and the
    // target decays afterwards. After the -74.8 landing the eye reaches -22.44; had the target
    // decayed first, to -66.07, it would reach only -19.82.
    const FCase Cases[] = {
        // a = 18/60 = 0.3: a positive offset takes two steps, 10 * 0.7 * 0.7.
        {"raised eye", 1.f / 60.f, 10.f, 0.f, 0.f, 4.9f, 0.f, 0.f},
        {"lowered eye", 1.f / 60.f, -10.f, 0.f, 0.f, -7.f, 0.f, 0.f},
        // After a -750 landing: -74.8 * 0.3 = -22.44; the target decays by 1 - 7/60.
        {"after a landing", 1.f / 60.f, 0.f, -74.8f, 0.f, -22.44f, -66.0733f, 0.f},
        // a = 1.8 is limited to 1; the decay factor is 1 - 0.7 = 0.3.
        {"long frame", 0.1f, 0.f, -110.f, 0.f, -110.f, -33.f, 0.f},
        // b = 6/60 = 0.1.
        {"crouch offset", 1.f / 60.f, 0.f, 0.f, 88.f, 0.f, 0.f, 79.2f},
    };
    AUmbrixBaseCharacter* Character = SpawnCharacter(FVector::ZeroVector());
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        Character->EyeOffset = C.Eye;
        Character->TargetEyeOffset = C.Target;
        Character->CrouchEyeOffset = C.Crouch;
        // Called directly with the row's own frame time, so no movement or other world update
        // takes part.
        Character->Tick(C.Dt);
        EXPECT_NEAR(Character->EyeOffset, C.ExpectedEye, 1e-3f);
        EXPECT_NEAR(Character->TargetEyeOffset, C.ExpectedTarget, 1e-3f);
        EXPECT_NEAR(Character->CrouchEyeOffset, C.ExpectedCrouch, 1e-3f);
    }
}

TEST_F(CharacterTest, SpeedBonusWhileRunningOnTheGround)
{
    struct FCase
    {
        const char* Name;
        float Dt;
        float HorizontalSpeed;
        bool bZoomed;
        float InterpSpeed;
        float ExpectedBonus;
    };
    // BaseSpeed 400; the bonus is steered from the excess towards the cap + 5 = 342.5.
    const FCase Cases[] = {
        {"excess 100", 0.1f, 500.f, false, 0.75f, 118.1875f}, // 100 + 242.5 * 0.075
        {"no excess", 0.1f, 400.f, false, 0.75f, 25.6875f},   // 342.5 * 0.075
        {"slower than the base", 0.1f, 200.f, false, 0.75f, 25.6875f},
        {"at the cap", 1.f / 60.f, 740.f, false, 0.75f, 337.5f}, // 340.03 is not below 337.5
        {"zoomed", 0.1f, 500.f, true, 0.75f, 0.f},               // cap 0
        {"no interpolation", 0.1f, 500.f, false, 0.f, 337.5f},   // jumps to 342.5, capped
    };
    AUmbrixBaseCharacter* Character = SpawnCharacter(FVector::ZeroVector());
    UUmbrixCharacterMovement* Movement = MovementOf(Character);
    Character->IsRunning = true;
    Character->BaseSpeed = 400.f;
    // BonusSpeed is not reset between rows, because each result starts from the present excess
    // speed and not from the stored bonus. The second row gives 342.5 * 0.075 although the first
    // left 118.1875 behind.
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        Character->IsZoomed = C.bZoomed;
        Character->BonusInterpSpeed = C.InterpSpeed;
        // Only the horizontal speed counts.
        Movement->Velocity = FVector(C.HorizontalSpeed * 0.6f, C.HorizontalSpeed * 0.8f, -50.f);
        // The factors 0.6 and 0.8 keep the horizontal length exact: 500 becomes (300, 400).
        // Counting the -50 as well would give about 502.5 and miss the expected bonus.
        Character->Tick(C.Dt);
        EXPECT_NEAR(Character->BonusSpeed, C.ExpectedBonus, 1e-3f);
        EXPECT_NEAR(Movement->MaxWalkSpeed, 400.f + C.ExpectedBonus, 1e-3f);
    }
}

TEST_F(CharacterTest, SpeedBonusKeepsItsValuesWhenItDoesNotApply)
{
    AUmbrixBaseCharacter* Character = SpawnCharacter(FVector::ZeroVector());
    UUmbrixCharacterMovement* Movement = MovementOf(Character);
    Character->BaseSpeed = 400.f;
    // The starting values are neither zero nor what an update would give. An excess of 200 would
    // move the bonus to 200 + 142.5 * 0.075 = 210.6875, so a row that wrongly applied it, or reset
    // it, would show.
    Character->BonusSpeed = 50.f;
    Movement->MaxWalkSpeed = 450.f;
    Movement->Velocity = FVector(600.f, 0.f, 0.f);
    struct FCase
    {
        const char* Name;
        bool bRunning, bSliding;
        EMovementMode Mode;
    };
    const FCase Cases[] = {
        {"not running", false, false, MOVE_Walking},
        {"sliding", true, true, MOVE_Walking},
        {"falling", true, false, MOVE_Falling},
        {"swimming", true, false, MOVE_Swimming},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        Character->IsRunning = C.bRunning;
        Character->IsSliding = C.bSliding;
        // Each row sets both flags and the mode, so the rows do not depend on their order.
        Movement->MovementMode = C.Mode;
        Character->Tick(0.1f);
        EXPECT_EQ(Character->BonusSpeed, 50.f);
        EXPECT_EQ(Movement->MaxWalkSpeed, 450.f);
    }
}

TEST_F(CharacterTest, ViewIsTheCameraRaisedByTheOffsets)
{
    AUmbrixBaseCharacter* Character = SpawnCharacter(FVector::ZeroVector());
    // Read once and used throughout, since the offsets raise the reported view and leave the
    // camera component where it is.
    const FVector Camera = Character->CharacterCameraComponent->GetComponentLocation();
    Character->EyeOffset = -10.f;
    Character->CrouchEyeOffset = 4.f;
    // 6 - 10 + 4 = 0: the camera's own height.
    EXPECT_VECTOR_NEAR(Character->GetPawnViewLocation(), Camera, 1e-4f);

    FMinimalViewInfo View;
    Character->CharacterCameraComponent->FieldOfView = 75.f;
    Character->EyeOffset = 3.f;
    Character->ComputeViewTargetCamera(Dt, View);
    // The 13 is the lean height 6 plus the new eye offset 3 plus the crouch offset 4 still set
    // from above.
    EXPECT_VECTOR_NEAR(View.Location, Camera + FVector(0.f, 0.f, 13.f), 1e-4f);
    EXPECT_EQ(View.FOV, 75.f) << "the camera filled the whole view";

    // Without the camera the eyes view point is used, which carries the offsets too.
    Character->CharacterCameraComponent->Deactivate();
    FMinimalViewInfo Fallback;
    // A value the camera would not give, so that an overwritten field of view is noticed.
    Fallback.FOV = 10.f;
    Character->ComputeViewTargetCamera(Dt, Fallback);
    EXPECT_VECTOR_NEAR(Fallback.Location, Character->GetPawnViewLocation(), 1e-4f);
    EXPECT_EQ(Fallback.FOV, 10.f) << "only location and rotation are filled";

    APlayerController* Player = Ctx.Spawn<APlayerController>(FVector::ZeroVector());
    // The look direction comes from the controller, so the pawn must be possessed before the view
    // point is asked for.
    Player->Possess(Character);
    Player->SetControlRotation(FRotator(0.f, 90.f, 0.f));
    FVector Eyes;
    FRotator Look;
    Player->GetPlayerViewPoint(Eyes, Look);
    EXPECT_VECTOR_NEAR(Eyes, Character->GetPawnViewLocation(), 1e-4f);
    EXPECT_ROTATOR_NEAR(Look, FRotator(0.f, 90.f, 0.f), 1e-4f);
}

TEST_F(CharacterTest, HeldItemTargetIsInFrontOfTheEyes)
{
    AUmbrixBaseCharacter* Character = SpawnCharacter(FVector::ZeroVector());
    // Put the eyes at (0, 0, 64): the capsule centre at the origin's height.
    Character->SetActorLocation(FVector(0.f, 0.f, 0.f));
    Character->IsHoldingItem = true;
    // Tick sets the handle's target. With no rotation, forward is +X, so the target lies the
    // holding distance of 125 along X at eye height 64. The world is not stepped, so the character
    // stays where it was put.
    Character->Tick(Dt);
    FVector Target;
    // Starts with values other than zero, so the check below fails if the handle leaves it
    // unwritten.
    FRotator Rotation(1.f, 2.f, 3.f);
    Character->PhysicsHandle->GetTargetLocationAndRotation(Target, Rotation);
    EXPECT_VECTOR_NEAR(Target, FVector(125.f, 0.f, 64.f), 1e-3f);
    EXPECT_EQ(Rotation, FRotator::ZeroRotator()) << "the control rotation, zero without a controller";
}

TEST_F(CharacterTest, ADroppedCharacterBobsByItsRealLandingSpeedAndRecovers)
{
    auto LandingSpeed = std::make_shared<float>(0.f);
    // The handler reads the speed while the event is raised, when the vertical velocity still
    // holds the landing speed. It does not call the native event, yet the bob appears, so the bob
    // does not depend on that default.
    ScriptClass::FResult Script = ScriptClass::CreateScriptClass(
        AUmbrixBaseCharacter::StaticClass(), "CharacterTest_DroppedCharacter",
        {{"OnLanded", [LandingSpeed](UObject* Self, UFunction*, void*) {
              *LandingSpeed = static_cast<AUmbrixBaseCharacter*>(Self)->GetCharacterMovement()->Velocity.Z;
          }}});
    ASSERT_TRUE(Script.IsOk()) << Script.GetError().Message;
    AUmbrixBaseCharacter* Character = SpawnCharacter(FVector(0.f, 0.f, 300.f), Script.GetValue());
    // The wait must end on the landing frame: one more character tick would take 7/60 off the
    // target, about 9 units, and break the exact comparison below.
    ASSERT_TRUE(Ctx.SimulateUntil([&] { return MovementOf(Character)->IsMovingOnGround(); }, 3.f));

    // Dropped from 300: about -767 at the floor.
    EXPECT_LT(*LandingSpeed, -700.f);
    // The same formula as in the table test: at about -767, x is near 0.70 and the target near
    // -77.
    const float X = std::min((-*LandingSpeed - 240.f) / 750.f, 1.f);
    EXPECT_NEAR(Character->TargetEyeOffset, -110.f * X, 1e-3f);

    float Lowest = EyeHeight(Character);
    for (int32 I = 0; I < 30; ++I)
    {
        Ctx.Step();
        Lowest = std::min(Lowest, EyeHeight(Character));
    }
    EXPECT_LT(Lowest, 64.f - 20.f) << "the view dips";
    // After the 30 frames above, the target is still about 2 units from zero, so the tolerance of
    // 0.01 needs this longer wait.
    Ctx.Simulate(3.f);
    EXPECT_NEAR(EyeHeight(Character), 64.f, 0.01f) << "and recovers";
}

TEST_F(CharacterTest, CrouchOffsetsOnTheGroundAndInTheAir)
{
    // Capsule half height 88, crouched 44: HalfHeightAdjust is 44.
    AUmbrixBaseCharacter* Character = SpawnCharacter(FVector::ZeroVector());
    Character->Crouch();
    EXPECT_TRUE(Character->bIsCrouched) << "at once, not at the next update";
    // On the ground the offset is twice the half height adjustment, 2 * 44.
    EXPECT_FLOAT_EQ(Character->CrouchEyeOffset, 88.f);
    EXPECT_VECTOR_NEAR(Character->CameraLean->RelativeLocation,
                       FVector(0.f, 0.f, Character->CrouchedEyeHeight - 6.f), 1e-4f);

    Character->Crouch();
    EXPECT_FLOAT_EQ(Character->CrouchEyeOffset, 88.f) << "already crouched: no change";
    // The second call leaves the offset alone and keeps the wish to crouch set.
    EXPECT_TRUE(MovementOf(Character)->bWantsToCrouch);

    // Cleared so that the offset from standing up is seen by itself.
    Character->CrouchEyeOffset = 0.f;
    Character->UnCrouch();
    EXPECT_FALSE(Character->bIsCrouched);
    EXPECT_FLOAT_EQ(Character->CrouchEyeOffset, -88.f);
    EXPECT_VECTOR_NEAR(Character->CameraLean->RelativeLocation, FVector(0.f, 0.f, 58.f), 1e-4f);

    // In the air: starting uses twice the adjustment, ending only once.
    AUmbrixBaseCharacter* Jumper = SpawnCharacter(FVector(300.f, 0.f, 500.f));
    // One step is needed for the movement to find no floor below and start falling.
    Ctx.Step();
    ASSERT_TRUE(MovementOf(Jumper)->IsFalling());
    Jumper->Crouch();
    EXPECT_FLOAT_EQ(Jumper->CrouchEyeOffset, 88.f);
    Jumper->CrouchEyeOffset = 0.f;
    Jumper->UnCrouch();
    // Ending in the air gives -44 against the 88 of starting, so the two must not be made to
    // mirror each other as they do on the ground.
    EXPECT_FLOAT_EQ(Jumper->CrouchEyeOffset, -44.f);
}

TEST_F(CharacterTest, UnCrouchWhileSwimmingWaitsForTheMovement)
{
    AUmbrixBaseCharacter* Character = SpawnCharacter(FVector::ZeroVector());
    Character->Crouch();
    ASSERT_TRUE(Character->bIsCrouched);
    MovementOf(Character)->SetMovementMode(MOVE_Swimming);
    // While swimming this only withdraws the wish to crouch; the capsule stays crouched until the
    // next movement update acts on it.
    Character->UnCrouch();
    EXPECT_FALSE(MovementOf(Character)->bWantsToCrouch);
    EXPECT_TRUE(Character->bIsCrouched) << "no immediate uncrouch";
    Ctx.Step();
    EXPECT_FALSE(Character->bIsCrouched) << "the movement update does it";
}
