#pragma once

// AUmbrixBaseCharacter: the game's first-person character. On top of the engine's character it
//   - builds the camera rig: the lean arm CameraLean on the capsule at eye height, carrying the
//     first-person camera, and a PhysicsHandle for carrying physics objects;
//   - keeps three vertical eye offsets added to the camera's height: EyeOffset (follows
//     TargetEyeOffset, which a hard landing kicks down and which decays back to 0),
//     CrouchEyeOffset (hides the jump of the eye when the capsule shrinks or grows, then decays)
//     and the constant LeanHeightOffset (the lean pivot sits that far below the eye);
//   - reports that eye as its view and as GetPawnViewLocation;
//   - raises the walking speed limit while running by a smoothly growing bonus;
//   - steers the physics handle's target in front of the eyes while an item is held;
//   - crouches and uncrouches at once, and tells lifts when it steps on or off them.
// The state flags (IsDead, IsRunning, IsSliding, IsHoldingItem, IsZoomed) are written by
// scripts only. Units: engine units, seconds; rates are per second.

#include "Engine/GameFramework/Character.h"

class ALiftBase;
class UCameraComponent;
class UPhysicsHandleComponent;
class URotatedSpringArmComponent;

class AUmbrixBaseCharacter : public ACharacter
{
    DECLARE_UCLASS(AUmbrixBaseCharacter, ACharacter)

public:
    explicit AUmbrixBaseCharacter(const FObjectInitializer& Initializer);

    // Base pawn tick, then the speed bonus, the eye offsets and the held item.
    void Tick(float DeltaSeconds) override;
    // The first-person camera's view raised by the eye offsets (when the camera is found,
    // active and looked for), else the eyes view point.
    void ComputeViewTargetCamera(float DeltaTime, FMinimalViewInfo& OutResult) override;
    // The camera's world location raised by LeanHeightOffset + EyeOffset + CrouchEyeOffset.
    FVector GetPawnViewLocation() const override;
    // Tells the lifts left and entered (RemoveBasedCharacter before AddBasedCharacter) unless
    // the movement is off.
    void SetMovementBase(UPrimitiveComponent* NewBase, FName BoneName = NAME_None, bool bNotifyActor = true) override;
    // Kicks TargetEyeOffset by the landing speed, then raises OnLanded.
    void NotifyLanded(const FHitResult& Hit) override;
    // Crouch at once when the movement can, instead of at its next update.
    void Crouch(bool bClientSimulation = false) override;
    void UnCrouch(bool bClientSimulation = false) override;
    void NotifyEndCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust) override;
    void NotifyStartCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust) override;

    // Takes the character off its lift's list (its movement base stays as it is).
    void RemoveFromLift();
    // The lift the character stands on: the owner of its movement base when that is a lift.
    ALiftBase* GetLift() const;

    UCameraComponent* CharacterCameraComponent = nullptr;
    URotatedSpringArmComponent* CameraLean = nullptr;
    UPhysicsHandleComponent* PhysicsHandle = nullptr;

    bool IsDead = false;
    bool IsRunning = false;
    bool IsSliding = false;
    bool IsHoldingItem = false;
    bool IsZoomed = false;

    // Walking speed without bonus.
    float BaseSpeed = 0.f;
    // Current speed bonus (written by the tick while running).
    float BonusSpeed = 0.f;
    // Bonus cap when not zoomed.
    float MaxBonusSpeed = 337.5f;
    // How far above the cap the bonus is steered, so it reaches the cap.
    float MaxBonusSpeedTargetOffset = 5.f;
    // Bonus cap when zoomed.
    float MaxBonusSpeedZoomed = 0.f;
    float BonusInterpSpeed = 0.75f;
    // Distance of a held item in front of the eyes.
    float HoldingItemDistance = 125.f;

    float EyeOffset = 0.f;
    float CrouchEyeOffset = 0.f;
    float TargetEyeOffset = 0.f;
    float EyeOffsetInterpRate = 18.f;
    float CrouchEyeOffsetInterpRate = 6.f;
    float EyeOffsetDecayRate = 7.f;
    // TargetEyeOffset of the hardest landing.
    float EyeOffsetLandBob = -110.f;
    // Landings at a vertical velocity up to this (signed: every downward landing with the
    // default) kick the eye; the kick starts at 0.8 times this speed downwards.
    float EyeOffsetLandBobThreshold = 300.f;
    // Vertical speed range over which the kick grows to EyeOffsetLandBob (0: no kick).
    float FullEyeOffsetLandBobVelZ = 750.f;
    float LeanHeightOffset = 6.f;
};
