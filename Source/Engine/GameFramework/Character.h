#pragma once

// ACharacter: a pawn that walks. Its root is an upright capsule ("CollisionCylinder"), its
// movement a UCharacterMovementComponent ("CharMoveComp", replaceable through the construction
// context). The movement calls the character's hooks as things happen:
//   NotifyLanded          the character hit a floor while falling (Velocity.Z still holds the
//                         landing speed); raises OnLanded;
//   NotifyStartCrouch,    right after the capsule shrank or grew; they recompute BaseEyeHeight
//   NotifyEndCrouch       and raise K2_OnStartCrouch or K2_OnEndCrouch;
//   SetMovementBase       whenever the primitive the character stands on changes.
// Events are raised through dispatch by name, so script classes see them.

#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/HitResult.h"

class UCapsuleComponent;
class UCharacterMovementComponent;

// "BasedMovementInfo": what a character stands on.
struct FBasedMovementInfo
{
    DECLARE_USTRUCT(FBasedMovementInfo)

    UPrimitiveComponent* MovementBase = nullptr;
    FName BoneName;
};

class ACharacter : public APawn
{
    DECLARE_UCLASS(ACharacter, APawn)

public:
    explicit ACharacter(const FObjectInitializer& Initializer);

    static const FName CapsuleComponentName;
    static const FName CharacterMovementComponentName;

    UCapsuleComponent* GetCapsuleComponent() const { return CapsuleComponent; }
    UCharacterMovementComponent* GetCharacterMovement() const { return CharacterMovement; }
    UMovementComponent* GetMovementComponent() const override;

    // Asks for a jump; the movement performs it at its next update when the character can jump
    // (on the ground, not crouched). The request lasts until that update.
    void Jump();
    void StopJumping();
    bool CanJump() const;

    // Asks the movement to crouch (bWantsToCrouch) when CanCrouch allows it; the capsule
    // shrinks at the next movement update. bClientSimulation: a network replay (unused here).
    virtual void Crouch(bool bClientSimulation = false);
    virtual void UnCrouch(bool bClientSimulation = false);
    // Not crouched yet, the movement may crouch, the capsule is taller than the crouched height
    // and the capsule does not simulate physics.
    bool CanCrouch() const;

    virtual void NotifyLanded(const FHitResult& Hit);
    // The movement performed a jump: raises OnJumped.
    void NotifyJumped();
    // HalfHeightAdjust: how much the capsule's half height changed (unscaled, positive);
    // ScaledHalfHeightAdjust: the same with the capsule's scale.
    virtual void NotifyStartCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust);
    virtual void NotifyEndCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust);
    // Eye height while crouched or not: CrouchedEyeHeight, or the class default's BaseEyeHeight.
    void RecalculateBaseEyeHeight();

    // Records a new movement base (null: standing on nothing or on static geometry) and lets
    // the movement remember where the base is, so it can carry the character when it moves.
    virtual void SetMovementBase(UPrimitiveComponent* NewBase, FName BoneName = NAME_None, bool bNotifyActor = true);
    UPrimitiveComponent* GetMovementBase() const override { return BasedMovement.MovementBase; }
    const FBasedMovementInfo& GetBasedMovement() const { return BasedMovement; }

    // Eye height above the capsule's centre while crouched (engine units).
    float CrouchedEyeHeight = 32.f;
    bool bIsCrouched = false;
    // Set while a network client replays saved moves (never, in this single-player engine).
    bool bClientUpdating = false;
    // A jump was asked for and not yet consumed by the movement.
    bool bPressedJump = false;

protected:
    UCapsuleComponent* CapsuleComponent = nullptr;
    UCharacterMovementComponent* CharacterMovement = nullptr;

private:
    FBasedMovementInfo BasedMovement;
};
