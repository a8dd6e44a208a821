#pragma once

// UCharacterMovementComponent: walking, falling, jumping, crouching, flying and swimming of a
// character, updated once per frame in ETickStage::Movement. One update:
//   1. ride the movement base: the character moves by as much as its base moved since the last
//      update (a lift carries it), and turns with it about the base's location: its place on
//      the base turns with the base, and its yaw and its controller's by the base's yaw change;
//   2. crouch or uncrouch when bWantsToCrouch asks for it;
//   3. jump when the character asked and can;
//   4. turn the character's movement input into an acceleration and move in the current mode.
// The capsule moves by the world's capsule sweeps (World.h), which stop a skin distance short of
// what they hit; a capsule found inside a shape (a lift or door moved into it) is pushed out the
// shortest way first. A surface is a walkable floor when its normal's Z is at least
// WalkableFloorZ. Walking keeps the character on walkable floors: it follows ramps up and down
// (at the same horizontal speed), steps onto ledges up to MaxStepHeight, treats steeper slopes
// as walls and slides along walls, under the speed cap of GetMaxSpeed; a walking character that
// loses its floor falls; a falling character that hits a walkable floor lands (NotifyLanded,
// with Velocity.Z still the landing speed) and walks; one that hits anything else slides along
// it (down a steep slope), the slide limited by LimitSlopeBoost.
// Units: engine units (cm), seconds.

#include "Engine/Core/Quat.h"
#include "Engine/GameFramework/MovementComponent.h"
#include "Engine/World/Collision.h"

class ACharacter;
class UCapsuleComponent;
class UPrimitiveComponent;

enum EMovementMode : uint8
{
    MOVE_None,
    MOVE_Walking,
    MOVE_Falling,
    MOVE_Swimming,
    MOVE_Flying,
    MOVE_Custom,
    MOVE_MAX,
};
UMBRIX_DECLARE_ENUM(EMovementMode)

// The floor under a walking character, as the last floor search found it.
struct FFindFloorResult
{
    bool bBlockingHit = false;
    bool bWalkableFloor = false;
    // Gap between the capsule's bottom and the floor (engine units).
    float FloorDist = 0.f;
    FHitResult HitResult;
};

class UCharacterMovementComponent : public UMovementComponent
{
    DECLARE_UCLASS(UCharacterMovementComponent, UMovementComponent)

public:
    explicit UCharacterMovementComponent(const FObjectInitializer& Initializer);

    void TickComponent(float DeltaSeconds) override;
    // One movement update (the steps above). DeltaSeconds > 0.
    void PerformMovement(float DeltaSeconds);

    void SetMovementMode(EMovementMode NewMovementMode);
    // Walking: MaxWalkSpeedCrouched while crouched, else MaxWalkSpeed; falling: MaxWalkSpeed;
    // swimming, flying, custom: their own; none: 0.
    float GetMaxSpeed() const override;
    bool IsFalling() const override { return MovementMode == MOVE_Falling; }
    bool IsMovingOnGround() const override { return MovementMode == MOVE_Walking; }
    bool IsSwimming() const { return MovementMode == MOVE_Swimming; }
    bool IsFlying() const { return MovementMode == MOVE_Flying; }
    bool IsCrouching() const;

    bool CanEverCrouch() const { return bCanCrouch; }
    // May crouch at all, and is falling or on the ground, and the capsule is not simulating.
    bool CanCrouchInCurrentState() const;
    // Shrink the capsule to CrouchedHalfHeight now (on the ground its bottom stays where it
    // was) and call the character's NotifyStartCrouch from inside.
    virtual void Crouch(bool bClientSimulation);
    // Grow the capsule back to the class default height now when there is room (on the ground
    // its bottom stays, in the air its centre), and call NotifyEndCrouch from inside.
    virtual void UnCrouch(bool bClientSimulation);

    // Jumps when the character can: Velocity.Z = JumpZVelocity, falling; true when it did.
    bool DoJump();

    // Slides along a surface; while falling the slide is passed through LimitSlopeBoost.
    FVector ComputeSlideVector(const FVector& Delta, float Time, const FVector& Normal,
                               const FHitResult& Hit) const override;
    // While falling, a slide must not lift the character more than the move it replaces did:
    // when SlideResult rises more than Delta.Z * Time (plus 1e-4), it is scaled down to that
    // rise (or dropped when the move did not rise) and the removed part slides horizontally
    // along the surface instead.
    virtual FVector LimitSlopeBoost(const FVector& SlideResult, const FVector& Delta, const float Time,
                                    const FVector& Normal, const FHitResult& Hit) const;

    void RequestDirectMove(const FVector& MoveVelocity, bool bForceMaxSpeed) override;

    // Remembers where the movement base is now (the next update carries the character by as
    // much as it moves).
    void SaveBaseLocation();
    const FFindFloorResult& GetCurrentFloor() const { return CurrentFloor; }
    // The current acceleration from input (units per second squared).
    FVector GetCurrentAcceleration() const { return Acceleration; }

    ACharacter* CharacterOwner = nullptr;
    TEnumAsByte<EMovementMode> MovementMode = MOVE_None;

    float MaxWalkSpeed = 600.f;
    float MaxWalkSpeedCrouched = 300.f;
    float MaxSwimSpeed = 300.f;
    float MaxFlySpeed = 600.f;
    float MaxCustomMovementSpeed = 600.f;
    // Acceleration at full input (units/s²).
    float MaxAcceleration = 2048.f;
    // Deceleration without input while walking (units/s²).
    float BrakingDecelerationWalking = 2048.f;
    // How quickly walking velocity turns to the input direction and, without input, dies out
    // (per second).
    float GroundFriction = 8.f;
    // Share of the input acceleration that acts while falling.
    float AirControl = 0.05f;
    // Friction while flying or swimming (per second).
    float FluidFriction = 2.f;
    float GravityScale = 1.f;
    float JumpZVelocity = 420.f;
    // Highest ledge a walking character steps onto (engine units).
    float MaxStepHeight = 45.f;
    // Smallest Z of a floor's normal that can be walked on (cos 44.765°).
    float WalkableFloorZ = 0.71f;
    float CrouchedHalfHeight = 44.f;
    // Force (kg cm/s^2) a move pushes a body that simulates physics with, sideways, while it
    // drives into it: 300 N pushes a 20 kg crate (friction 0.6) along at about 9 m/s^2.
    float MaxPushForce = 30000.f;
    bool bCanCrouch = true;
    bool bWantsToCrouch = false;

protected:
    void OnRegister() override;
    virtual void OnMovementModeChanged(EMovementMode PreviousMovementMode);

    void PhysWalking(float DeltaSeconds);
    void PhysFalling(float DeltaSeconds);
    // Flying and swimming: input in all three axes, fluid friction, no gravity.
    void PhysFlying(float DeltaSeconds);
    // MOVE_Custom: nothing here; subclasses move.
    virtual void PhysCustom(float DeltaSeconds);

    // The velocity after DeltaSeconds of Acceleration under Friction and BrakingDeceleration,
    // capped at GetMaxSpeed. Horizontal only unless bAllAxes.
    void CalcVelocity(float DeltaSeconds, float Friction, float BrakingDeceleration,
                      const FVector& InAcceleration, bool bAllAxes);
    // Moves the capsule by Delta, stopping at the first blocking shape (OutHit). A capsule that
    // starts inside a shape is pushed out first (out of another character, sideways only). A
    // body that simulates physics and is hit is pushed (PushBody).
    bool SafeMoveUpdatedComponent(const FVector& Delta, FHitResult& OutHit);
    // The horizontal step that takes the capsule out of the character Hit started inside.
    FVector SidewaysOutOf(const FHitResult& Hit) const;
    // MaxPushForce on the simulated body Hit names, when Delta drives into it sideways.
    void PushBody(const FVector& Delta, const FHitResult& Hit) const;
    // The walking move Delta (horizontal) along the floor's slope: Delta itself on flat ground or
    // when Floor is not walkable.
    FVector ComputeGroundMovementDelta(const FVector& Delta, const FHitResult& Floor) const;
    // The walking move: along the current floor, onto a ramp it runs into, up a step or along a
    // wall. OutHit is the last blocking hit (none when nothing stopped it).
    void MoveAlongFloor(const FVector& Delta, FHitResult& OutHit);
    // Moves by Delta and slides along what it hits (two surfaces at most). While walking, a slope
    // too steep to walk is slid along as the vertical wall it is to a walker.
    void SlideAlongSurface(const FVector& Delta, float Time, const FVector& Normal, FHitResult& Hit);
    // Tries to climb onto the ledge that Hit blocked; restores the location and returns false
    // when there is none within MaxStepHeight.
    bool StepUp(const FVector& Delta, const FHitResult& Hit);
    // Searches for a floor at most MaxDistance below the capsule's bottom.
    void FindFloor(float MaxDistance, FFindFloorResult& OutFloor) const;
    // Walks onto the floor just found: snaps to it and makes its component the movement base.
    void AdoptFloor(const FFindFloorResult& Floor);
    void ProcessLanded(const FHitResult& Hit);
    bool IsWalkable(const FHitResult& Hit) const
    {
        return Hit.bBlockingHit && Hit.ImpactNormal.Z >= WalkableFloorZ;
    }
    void ApplyBaseMovement();
    // Undoes a step whose result leaves the world's range (WorldRange.h) or is not finite
    // (extreme gravity, speeds or accelerations): back to Location and the last velocity within
    // the range, reported the first time.
    void KeepLastStateInRange(const FVector& Location, const FVector& LastVelocity);
    FCollisionShape GetCapsuleShape() const;
    FCollisionQueryParams MovementQueryParams() const;

    FFindFloorResult CurrentFloor;
    FVector Acceleration;
    FVector RequestedVelocity;
    bool bHasRequestedVelocity = false;
    bool bReportedNonFiniteStep = false;
    // Where the movement base was at the last update.
    FVector SavedBaseLocation;
    // And how it was turned.
    FQuat SavedBaseQuat;
};
