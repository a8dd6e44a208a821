/*
 * Drives the first-person eye, the running speed, the held item and the lift reports of a
 * character. Crouch and landing notifications only write offsets or targets; Tick then blends them
 * over the following frames, and GetPawnViewLocation and ComputeViewTargetCamera add the results
 * to the camera's height. Changes of movement base are turned into add and remove events on the
 * lifts involved.
 */
#include "UmbrixGame/Character/UmbrixBaseCharacter.h"

#include "Engine/GameFramework/CameraComponent.h"
#include "Engine/GameFramework/PhysicsHandleComponent.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"
#include "Engine/World/CapsuleComponent.h"
#include "Engine/World/WorldRange.h"
#include "UmbrixGame/Character/LiftBase.h"
#include "UmbrixGame/Character/RotatedSpringArmComponent.h"
#include "UmbrixGame/Character/UmbrixCharacterMovement.h"

#include <algorithm>

IMPLEMENT_UCLASS(AUmbrixBaseCharacter, "/Script/UmbrixGame", nullptr, CLASS_None)

namespace
{
const FName NAME_CameraLean("CameraLean");
const FName NAME_FirstPersonCamera("FirstPersonCamera");
const FName NAME_PhysicsHandle("PhysicsHandle");

// A rate per second turned into this frame's blend weight: at most 1, no lower limit.
float FrameWeight(float RatePerSecond, float DeltaSeconds)
{
    // The cap keeps a long frame from overshooting: rate 18 over 0.1 s would give 1.8, and a
    // weight of 1 lands exactly on the target.
    return std::min(RatePerSecond * DeltaSeconds, 1.f);
}
} // namespace

// The movement class has to be chosen in the initializer, before the base constructor creates that
// component.
AUmbrixBaseCharacter::AUmbrixBaseCharacter(const FObjectInitializer& Initializer)
    : Super(Initializer.SetDefaultSubobjectClass<UUmbrixCharacterMovement>(
          ACharacter::CharacterMovementComponentName))
{
    CameraLean = Initializer.CreateDefaultSubobject<URotatedSpringArmComponent>(this, NAME_CameraLean);
    // Capsule, lean arm, camera: attached in this chain, the camera follows both the capsule and
    // the lean.
    CameraLean->AttachTo(GetCapsuleComponent());
    CharacterCameraComponent =
        Initializer.CreateDefaultSubobject<UCameraComponent>(this, NAME_FirstPersonCamera);
    CharacterCameraComponent->AttachTo(CameraLean);
    PhysicsHandle = Initializer.CreateDefaultSubobject<UPhysicsHandleComponent>(this, NAME_PhysicsHandle);
    // The pivot sits LeanHeightOffset below the eye; both view methods add the same amount back,
    // so the two must stay in step.
    CameraLean->SetRelativeLocation(FVector(0.f, 0.f, BaseEyeHeight - LeanHeightOffset));
}

void AUmbrixBaseCharacter::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    auto* Movement = Cast<UCharacterMovementComponent>(GetMovementComponent());

    // When this test fails, BonusSpeed and MaxWalkSpeed keep their last values here.
    if (IsRunning && !IsSliding && Movement && Movement->MovementMode == MOVE_Walking)
    {
        // The bonus is steered from the measured excess speed each frame, not from its last value.
        const FVector& V = Movement->Velocity;
        const float Excess = std::max(std::sqrt(V.X * V.X + V.Y * V.Y) - BaseSpeed, 0.f);
        const float Cap = IsZoomed ? MaxBonusSpeedZoomed : MaxBonusSpeed;
        // Aiming above the cap lets the bonus reach it instead of only creeping closer. With the
        // defaults, an excess of 100 and a 0.02 s frame, the step is 242.5 * 0.015, giving a bonus
        // of about 103.6. Zoomed, the default cap of 0 removes the bonus at once.
        const float Steered =
            FMath::FInterpTo(Excess, Cap + MaxBonusSpeedTargetOffset, DeltaSeconds, BonusInterpSpeed);
        BonusSpeed = Steered < Cap ? Steered : Cap;
        Movement->MaxWalkSpeed = BonusSpeed + BaseSpeed;
    }

    // Taken before the decay below, so both blend steps of this frame aim at the same value. With
    // the defaults and a 0.02 s frame, a target of -110 moves EyeOffset from 0 to -39.6, and the
    // target itself then decays to -94.6.
    const float Target = TargetEyeOffset;
    const float A = FrameWeight(EyeOffsetInterpRate, DeltaSeconds);
    EyeOffset = EyeOffset * (1.f - A) + Target * A;
    const float B = FrameWeight(CrouchEyeOffsetInterpRate, DeltaSeconds);
    // Fades towards 0 from either side; at the default rate a frame of 1/6 s or longer clears it
    // completely.
    CrouchEyeOffset = (1.f - B) * CrouchEyeOffset;
    if (EyeOffset > 0.f)
    {
        // A raised eye comes back twice as fast: a second blend step in the same frame.
        EyeOffset = EyeOffset * (1.f - A) + Target * A;
    }
    const float C = FrameWeight(EyeOffsetDecayRate, DeltaSeconds);
    TargetEyeOffset = Target * std::max(0.f, 1.f - C);

    if (IsHoldingItem && PhysicsHandle && CharacterCameraComponent)
    {
        // Runs after the offsets are updated, so the item is placed from this frame's eye
        // position.
        const FVector Forward = CharacterCameraComponent->GetForwardVector();
        const FVector Eyes = GetPawnViewLocation();
        PhysicsHandle->SetTargetLocationAndRotation(Forward * HoldingItemDistance + Eyes,
                                                    GetControlRotation());
    }
}

FVector AUmbrixBaseCharacter::GetPawnViewLocation() const
{
    if (CharacterCameraComponent == nullptr)
    {
        return Super::GetPawnViewLocation();
    }
    const FVector L = CharacterCameraComponent->GetComponentLocation();
    // The offsets go along world Z, so the camera's pitch or lean does not tilt them.
    return FVector(L.X, L.Y, L.Z + (LeanHeightOffset + EyeOffset + CrouchEyeOffset));
}

void AUmbrixBaseCharacter::ComputeViewTargetCamera(float DeltaTime, FMinimalViewInfo& OutResult)
{
    if (bFindCameraComponentWhenViewTarget && CharacterCameraComponent &&
        CharacterCameraComponent->IsActive())
    {
        CharacterCameraComponent->GetCameraView(DeltaTime, OutResult);
        // Added after GetCameraView has filled the view, and equal to the sum in
        // GetPawnViewLocation, so the rendered eye and the reported eye agree.
        OutResult.Location.Z += (LeanHeightOffset + EyeOffset) + CrouchEyeOffset;
        return;
    }
    GetEyesViewPoint(OutResult.Location, OutResult.Rotation);
}

ALiftBase* AUmbrixBaseCharacter::GetLift() const
{
    // Null when there is no movement base or when its owner is not a lift.
    return Cast<ALiftBase>(GetMovementBaseActor(this));
}

void AUmbrixBaseCharacter::SetMovementBase(UPrimitiveComponent* NewBase, FName BoneName, bool bNotifyActor)
{
    // Must be read before the base call, which replaces the movement base that GetLift looks at.
    ALiftBase* OldLift = GetLift();
    Super::SetMovementBase(NewBase, BoneName, bNotifyActor);
    const auto* Movement = Cast<UCharacterMovementComponent>(GetMovementComponent());
    // With movement off no lift is told; an entry left behind on the old lift goes at its next
    // HasBasedCharacters call.
    if (Movement == nullptr || Movement->MovementMode == MOVE_None)
    {
        return;
    }
    ALiftBase* NewLift = GetLift();
    // Stepping between two components of the same lift is not a change and raises nothing.
    if (NewLift == OldLift)
    {
        return;
    }
    if (OldLift)
    {
        OldLift->RemoveBasedCharacter(this);
    }
    if (NewLift)
    {
        NewLift->AddBasedCharacter(this);
    }
}

void AUmbrixBaseCharacter::RemoveFromLift()
{
    // As the base stays, GetLift still returns this lift, and a later SetMovementBase onto the
    // same lift does not add the character again.
    if (ALiftBase* Lift = GetLift())
    {
        Lift->RemoveBasedCharacter(this);
    }
}

void AUmbrixBaseCharacter::NotifyLanded(const FHitResult& Hit)
{
    const auto* Movement = Cast<UCharacterMovementComponent>(GetMovementComponent());
    if (!bClientUpdating && Movement)
    {
        // The signed velocity is compared: with the default threshold every downward landing kicks.
        const float Vz = Movement->Velocity.Z;
        // A zero divisor would make the kick infinite: no kick then.
        if (Vz <= EyeOffsetLandBobThreshold && FullEyeOffsetLandBobVelZ != 0.f)
        {
            // With the defaults, landing at -615 gives (615 - 240) / 750 = 0.5 and a target of
            // -55; from -990 on, X stays at 1. There is no lower limit: -90 gives -0.2 and a
            // target of +22, a raised eye.
            const float X =
                std::min((-Vz - 0.8f * EyeOffsetLandBobThreshold) / FullEyeOffsetLandBobVelZ, 1.f);
            // A non-finite value would persist, because Tick blends each offset from its own
            // previous value.
            if (FMath::IsFinite(X))
            {
                TargetEyeOffset = EyeOffsetLandBob * X;
            }
        }
    }
    Super::NotifyLanded(Hit);
}

void AUmbrixBaseCharacter::Crouch(bool bClientSimulation)
{
    auto* Movement = Cast<UCharacterMovementComponent>(GetMovementComponent());
    if (Movement == nullptr)
    {
        return;
    }
    if (CanCrouch())
    {
        // The wish is recorded even if the current state forbids crouching now, leaving it to the
        // movement component.
        Movement->bWantsToCrouch = true;
        if (Movement->CanCrouchInCurrentState())
        {
            Movement->Crouch(bClientSimulation);
        }
        return;
    }
    // Already crouched: setting the wish again withdraws an earlier UnCrouch that has not taken
    // effect.
    if (bIsCrouched)
    {
        Movement->bWantsToCrouch = true;
    }
}

void AUmbrixBaseCharacter::UnCrouch(bool bClientSimulation)
{
    auto* Movement = Cast<UCharacterMovementComponent>(GetMovementComponent());
    if (Movement == nullptr)
    {
        return;
    }
    // Cleared before the state test, so the wish to stand remains even when it cannot be carried
    // out now.
    Movement->bWantsToCrouch = false;
    if (Movement->CanCrouchInCurrentState())
    {
        Movement->UnCrouch(bClientSimulation);
    }
}

void AUmbrixBaseCharacter::NotifyEndCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust)
{
    Super::NotifyEndCrouch(HalfHeightAdjust, ScaledHalfHeightAdjust);
    const auto* Movement = Cast<UCharacterMovementComponent>(GetMovementComponent());
    // While falling only one half-height adjustment is taken off, otherwise two: an adjustment of
    // 40 subtracts 40 or 80.
    if (Movement && Movement->MovementMode == MOVE_Falling)
    {
        CrouchEyeOffset = CrouchEyeOffset - HalfHeightAdjust;
    }
    else
    {
        CrouchEyeOffset = CrouchEyeOffset - 2.f * HalfHeightAdjust;
    }
    if (CameraLean)
    {
        CameraLean->SetRelativeLocation(FVector(0.f, 0.f, BaseEyeHeight - LeanHeightOffset));
    }
}

void AUmbrixBaseCharacter::NotifyStartCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust)
{
    Super::NotifyStartCrouch(HalfHeightAdjust, ScaledHalfHeightAdjust);
    // Added to what is left of the last change, so quick toggling stays continuous: an adjustment
    // of 40 adds 80, a 0.02 s frame fades it to 70.4, and standing up on the ground then leaves
    // -9.6.
    CrouchEyeOffset = 2.f * HalfHeightAdjust + CrouchEyeOffset;
    if (CameraLean)
    {
        // Moves the pivot to the crouched eye height at once; CrouchEyeOffset smooths the visible
        // step.
        CameraLean->SetRelativeLocation(FVector(0.f, 0.f, CrouchedEyeHeight - LeanHeightOffset));
    }
}

void AUmbrixBaseCharacter::RegisterReflection(TClassBuilder<AUmbrixBaseCharacter>& B)
{
    // Component references: shown read-only in the editor, read-only for scripts.
    constexpr EPropertyFlags Visible = CPF_Edit | CPF_EditConst | CPF_BlueprintVisible |
                                       CPF_BlueprintReadOnly | CPF_ExportObject | CPF_InstancedReference;
    // Tuning values and state flags: editable anywhere, read and written by scripts.
    constexpr EPropertyFlags EditRW = CPF_Edit | CPF_BlueprintVisible;
    // Read and written by scripts, not shown in the editor.
    constexpr EPropertyFlags RW = CPF_BlueprintVisible;

    UMBRIX_PROPERTY(B, CharacterCameraComponent, Visible);
    UMBRIX_PROPERTY(B, CameraLean, Visible);
    UMBRIX_PROPERTY(B, PhysicsHandle, Visible);
    UMBRIX_PROPERTY(B, IsDead, EditRW);
    UMBRIX_PROPERTY(B, IsRunning, EditRW);
    UMBRIX_PROPERTY(B, IsSliding, EditRW);
    UMBRIX_PROPERTY(B, IsHoldingItem, EditRW);
    UMBRIX_PROPERTY(B, IsZoomed, EditRW);
    UMBRIX_PROPERTY(B, BaseSpeed, EditRW).InRange(WorldRange::Speed);
    UMBRIX_PROPERTY(B, BonusSpeed, EditRW).InRange(WorldRange::Speed);
    UMBRIX_PROPERTY(B, MaxBonusSpeed, EditRW).InRange(WorldRange::Speed);
    UMBRIX_PROPERTY(B, MaxBonusSpeedTargetOffset, EditRW).InRange(WorldRange::Speed);
    UMBRIX_PROPERTY(B, MaxBonusSpeedZoomed, EditRW).InRange(WorldRange::Speed);
    UMBRIX_PROPERTY(B, BonusInterpSpeed, EditRW).InRange(WorldRange::Rate);
    UMBRIX_PROPERTY(B, HoldingItemDistance, EditRW).InRange(WorldRange::Coordinate);
    // These three are running state that Tick rewrites, hence not shown in the editor, unlike the
    // rates that drive them.
    UMBRIX_PROPERTY(B, EyeOffset, RW).InRange(WorldRange::Coordinate);
    UMBRIX_PROPERTY(B, CrouchEyeOffset, RW).InRange(WorldRange::Coordinate);
    UMBRIX_PROPERTY(B, TargetEyeOffset, RW).InRange(WorldRange::Coordinate);
    UMBRIX_PROPERTY(B, EyeOffsetInterpRate, EditRW).InRange(WorldRange::Rate);
    UMBRIX_PROPERTY(B, CrouchEyeOffsetInterpRate, EditRW).InRange(WorldRange::Rate);
    UMBRIX_PROPERTY(B, EyeOffsetDecayRate, EditRW).InRange(WorldRange::Rate);
    UMBRIX_PROPERTY(B, EyeOffsetLandBob, EditRW).InRange(WorldRange::Coordinate);
    UMBRIX_PROPERTY(B, EyeOffsetLandBobThreshold, EditRW).InRange(WorldRange::Speed);
    UMBRIX_PROPERTY(B, FullEyeOffsetLandBobVelZ, EditRW).InRange(WorldRange::Speed);
    UMBRIX_PROPERTY(B, LeanHeightOffset, EditRW).InRange(WorldRange::Coordinate);
    B.Function<&AUmbrixBaseCharacter::GetPawnViewLocation>("GetPawnViewLocation", FUNC_BlueprintPure);
    B.Function<&AUmbrixBaseCharacter::RemoveFromLift>("RemoveFromLift", FUNC_BlueprintCallable);
}
