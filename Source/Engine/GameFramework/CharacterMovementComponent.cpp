/*
 * Moves a character's capsule through the world once per tick. PerformMovement first carries the
 * character along with its base, then settles crouching and jumping, then runs the physics of the
 * current mode, and last saves the base's transform for the next update. The modes turn input into
 * Velocity, sweep the capsule with SafeMoveUpdatedComponent, and deal with what blocked it by
 * stepping up, sliding or landing. CurrentFloor and the character's movement base belong to
 * walking: SetMovementMode fills them on entry and clears them on leaving, so changes of mode must
 * go through it.
 */
#include "Engine/GameFramework/CharacterMovementComponent.h"

#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"
#include "Engine/Object/Diagnostics.h"
#include "Engine/World/CapsuleComponent.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldRange.h"

#include <algorithm>
#include <cstdio>

IMPLEMENT_UCLASS(UCharacterMovementComponent, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(UCharacterMovementComponent);
// Pairs each reflected name with its numeric value.
UMBRIX_IMPLEMENT_PLAIN_ENUM(EMovementMode, "EMovementMode", "/Script/Engine",
                            {{"MOVE_None", 0},
                             {"MOVE_Walking", 1},
                             {"MOVE_Falling", 2},
                             {"MOVE_Swimming", 3},
                             {"MOVE_Flying", 4},
                             {"MOVE_Custom", 5},
                             {"MOVE_MAX", 6}})

namespace
{
// How far below the capsule a walking character still counts as standing (engine units).
constexpr float MaxFloorDist = 2.4f;
// A step up must lift the character at least this much (engine units).
constexpr float MinStepRise = 0.1f;
// Moves shorter than this (engine units) are not made.
constexpr float MinMoveLength = 1.e-4f;

const FName NAME_CharacterMovement("CharacterMovement");
} // namespace

UCharacterMovementComponent::UCharacterMovementComponent(const FObjectInitializer& Initializer)
    : Super(Initializer)
{
}

void UCharacterMovementComponent::OnRegister()
{
    Super::OnRegister();
    if (CharacterOwner && MovementMode == MOVE_None)
    {
        // Walking when spawned on a floor, falling otherwise.
        SetMovementMode(MOVE_Walking);
        // Entering MOVE_Walking has just probed for a floor and filled CurrentFloor, so this reads
        // the result of that probe.
        if (!CurrentFloor.bWalkableFloor)
        {
            SetMovementMode(MOVE_Falling);
        }
    }
}

void UCharacterMovementComponent::TickComponent(float DeltaSeconds)
{
    // A zero step must not get through: PhysWalking divides the distance moved by DeltaSeconds.
    if (DeltaSeconds > 0.f)
    {
        PerformMovement(DeltaSeconds);
    }
}

// ---------------------------------------------------------------------------------------------
// Modes and limits

void UCharacterMovementComponent::SetMovementMode(EMovementMode NewMovementMode)
{
    // Setting the current mode again does nothing, so the floor is not probed and the base not
    // touched a second time.
    if (NewMovementMode == MovementMode)
    {
        return;
    }
    const EMovementMode Previous = MovementMode;
    // Assigned before the callback, which decides what to do from the member and not from its
    // argument.
    MovementMode = NewMovementMode;
    OnMovementModeChanged(Previous);
}

void UCharacterMovementComponent::OnMovementModeChanged(EMovementMode)
{
    if (CharacterOwner == nullptr || UpdatedComponent == nullptr)
    {
        return;
    }
    if (MovementMode == MOVE_Walking)
    {
        Velocity.Z = 0.f;
        // The probe reaches a full step height below the feet, and AdoptFloor then sets the
        // capsule down on what it finds. When there is no walkable floor the mode still stays
        // MOVE_Walking; OnRegister or the next PhysWalking makes the switch to falling.
        FindFloor(MaxStepHeight + MaxFloorDist, CurrentFloor);
        if (CurrentFloor.bWalkableFloor)
        {
            AdoptFloor(CurrentFloor);
        }
        return;
    }
    // Only a walking character stands on something.
    CurrentFloor = FFindFloorResult();
    // Asked first so that SetMovementBase is called only for a real change.
    if (CharacterOwner->GetMovementBase())
    {
        CharacterOwner->SetMovementBase(nullptr, NAME_None, true);
    }
}

float UCharacterMovementComponent::GetMaxSpeed() const
{
    switch (MovementMode)
    {
    case MOVE_Walking:
        // Crouching limits the speed on the ground only; a crouched character that falls uses
        // MaxWalkSpeed.
        return IsCrouching() ? MaxWalkSpeedCrouched : MaxWalkSpeed;
    case MOVE_Falling:
        return MaxWalkSpeed;
    case MOVE_Swimming:
        return MaxSwimSpeed;
    case MOVE_Flying:
        return MaxFlySpeed;
    case MOVE_Custom:
        return MaxCustomMovementSpeed;
    default:
        // MOVE_None and unlisted values allow no speed at all.
        return 0.f;
    }
}

bool UCharacterMovementComponent::IsCrouching() const
{
    return CharacterOwner && CharacterOwner->bIsCrouched;
}

void UCharacterMovementComponent::RequestDirectMove(const FVector& MoveVelocity, bool bForceMaxSpeed)
{
    RequestedVelocity = MoveVelocity;
    if (bForceMaxSpeed)
    {
        // Uses the limit of the mode at the time of the request. A zero MoveVelocity has no
        // direction and stays zero.
        RequestedVelocity = MoveVelocity.GetSafeNormal() * GetMaxSpeed();
    }
    // Good for one update: PerformMovement clears the flag at its end. Walking and flying obey the
    // request, while PhysFalling does not look at it.
    bHasRequestedVelocity = true;
}

// ---------------------------------------------------------------------------------------------
// The update

void UCharacterMovementComponent::PerformMovement(float DeltaSeconds)
{
    if (CharacterOwner == nullptr || UpdatedComponent == nullptr || GetWorld() == nullptr)
    {
        return;
    }
    // Taken before the mode is tested, so that an update in MOVE_None consumes the input as well.
    const FVector Input = CharacterOwner->ConsumeMovementInputVector();
    if (MovementMode == MOVE_None)
    {
        bHasRequestedVelocity = false;
        return;
    }

    // Comes before everything that sweeps or tests for room, so that those start from where the
    // base has taken the character.
    ApplyBaseMovement();

    const bool bAllowedToCrouch = CanCrouchInCurrentState();
    // Standing up is also forced when the state no longer permits crouching: a crouched character
    // switched to flying is stood up here although bWantsToCrouch is still set.
    if ((!bAllowedToCrouch || !bWantsToCrouch) && IsCrouching())
    {
        UnCrouch(false);
    }
    else if (bWantsToCrouch && bAllowedToCrouch && !IsCrouching())
    {
        Crouch(false);
    }

    // Follows the crouch step because CanJump refuses a crouched character: one that has just
    // stood up can jump in the same update.
    if (CharacterOwner->bPressedJump)
    {
        // Cleared before the attempt, so a request that fails is dropped and not kept until the
        // character lands.
        CharacterOwner->bPressedJump = false;
        // A successful jump has already changed the mode to falling, so the switch below runs
        // PhysFalling for this same step.
        if (DoJump())
        {
            CharacterOwner->NotifyJumped();
        }
    }

    // The state to fall back on if the step leaves the world's range. It is taken after the base's
    // carry and the jump, so those are kept.
    const FVector StartLocation = UpdatedComponent->GetComponentLocation();
    const FVector StartVelocity = Velocity;
    // Input longer than 1 is cut to length 1, so pressing two directions, (1, 1, 0), accelerates
    // no harder than one. Shorter input keeps its proportion.
    Acceleration = Input.GetClampedToMaxSize(1.f) * MaxAcceleration;
    switch (MovementMode)
    {
    case MOVE_Walking:
        Acceleration.Z = 0.f;
        PhysWalking(DeltaSeconds);
        break;
    case MOVE_Falling:
        Acceleration.Z = 0.f;
        PhysFalling(DeltaSeconds);
        break;
    case MOVE_Swimming:
    case MOVE_Flying:
        PhysFlying(DeltaSeconds);
        break;
    case MOVE_Custom:
        PhysCustom(DeltaSeconds);
        break;
    default:
        break;
    }
    // NaN and infinities are beyond the range too.
    if (!WorldRange::IsWithinRange(UpdatedComponent->GetComponentLocation()) ||
        !WorldRange::IsWithinSpeed(Velocity)) [[unlikely]]
    {
        // Restores location and velocity only; a mode or floor changed during the step stays
        // changed.
        KeepLastStateInRange(StartLocation, StartVelocity);
    }
    bHasRequestedVelocity = false;
    // Saved last, so that the next update sees just what the base did in between.
    SaveBaseLocation();
}

void UCharacterMovementComponent::KeepLastStateInRange(const FVector& Location, const FVector& LastVelocity)
{
    UpdatedComponent->SetWorldLocation(Location);
    // The earlier velocity may itself be too large, for instance when it was set from outside;
    // then the character stops.
    Velocity = WorldRange::IsWithinSpeed(LastVelocity) ? LastVelocity : FVector::ZeroVector();
    Acceleration = FVector::ZeroVector();
    // The flag is never reset here, so a character that fails at every step reports once instead
    // of on each tick.
    if (!bReportedNonFiniteStep)
    {
        bReportedNonFiniteStep = true;
        char Text[320];
        std::snprintf(Text, sizeof Text,
                      "a step left the world's range (a location beyond %.0f cm or a speed beyond %.0f cm/s "
                      "on an axis; gravity scale %g, max acceleration %g): the character stays where it "
                      "was; this is reported once",
                      static_cast<double>(WorldRange::MaxCoordinate),
                      static_cast<double>(WorldRange::MaxSpeed), static_cast<double>(GravityScale),
                      static_cast<double>(MaxAcceleration));
        Diagnostics::Report(EDiagnosticKind::Ignored, CharacterOwner, "character movement", Text);
    }
}

void UCharacterMovementComponent::ApplyBaseMovement()
{
    const UPrimitiveComponent* Base = CharacterOwner->GetMovementBase();
    if (Base == nullptr)
    {
        return;
    }
    const FVector BaseLocation = Base->GetComponentLocation();
    const FQuat BaseQuat = Base->GetComponentQuat();
    // The base's turn since the last update, about its own location; the character keeps its
    // place on the base, and its yaw (and its controller's) turns by the base's change of yaw.
    FQuat Turn = BaseQuat * SavedBaseQuat.Inverse();
    // Keeps rounding in the product from leaving a quaternion that is not of unit length, which
    // would stretch the rotated offset.
    Turn.Normalize();
    // Two comparisons are needed because a quaternion and its negation are the same rotation: (0,
    // 0, 0, -1) is no turn either.
    const bool bTurned =
        !Turn.Equals(FQuat::Identity(), 1.e-6f) && !Turn.Equals(FQuat(0.f, 0.f, 0.f, -1.f), 1.e-6f);
    const FVector Location = UpdatedComponent->GetComponentLocation();
    // With a turn, the offset from the base's old location is rotated and added to its new one. A
    // character at (100, 0, 0) on a base at the origin that rises by 10 and makes a half turn
    // about Z ends at (-100, 0, 10). Without a turn it simply shifts along with the base.
    const FVector Carried = bTurned ? BaseLocation + Turn.RotateVector(Location - SavedBaseLocation)
                                    : Location + (BaseLocation - SavedBaseLocation);
    SavedBaseLocation = BaseLocation;
    SavedBaseQuat = BaseQuat;
    if (!(Carried - Location).IsNearlyZero(MinMoveLength))
    {
        // The base carries the character: no sweep, the base may have moved into it already.
        UpdatedComponent->SetWorldLocation(Carried);
    }
    if (bTurned)
    {
        // Only the yaw is passed on, so a base that pitches or rolls does not tilt the upright
        // capsule.
        const float Yaw = FRotator::NormalizeAxis(Turn.Rotator().Yaw);
        if (Yaw != 0.f)
        {
            FRotator Facing = UpdatedComponent->GetComponentRotation();
            Facing.Yaw = FRotator::NormalizeAxis(Facing.Yaw + Yaw);
            UpdatedComponent->SetWorldRotation(Facing);
            // The control rotation turns by the same amount, so that the view keeps its angle to
            // the character.
            if (AController* Controller = CharacterOwner->GetController())
            {
                FRotator View = Controller->GetControlRotation();
                View.Yaw = FRotator::NormalizeAxis(View.Yaw + Yaw);
                Controller->SetControlRotation(View);
            }
        }
    }
}

void UCharacterMovementComponent::SaveBaseLocation()
{
    const UPrimitiveComponent* Base = CharacterOwner ? CharacterOwner->GetMovementBase() : nullptr;
    // Without a base the saved values are neutral; ApplyBaseMovement returns before it reads them.
    SavedBaseLocation = Base ? Base->GetComponentLocation() : FVector::ZeroVector();
    SavedBaseQuat = Base ? Base->GetComponentQuat() : FQuat::Identity();
}

void UCharacterMovementComponent::PhysWalking(float DeltaSeconds)
{
    if (bHasRequestedVelocity)
    {
        // A requested velocity replaces the current one at once, without acceleration or friction.
        // Its vertical part is dropped and the rest is held to the speed limit.
        Velocity = FVector(RequestedVelocity.X, RequestedVelocity.Y, 0.f).GetClampedToMaxSize(GetMaxSpeed());
    }
    else
    {
        CalcVelocity(DeltaSeconds, GroundFriction, BrakingDecelerationWalking, Acceleration, false);
    }
    Velocity.Z = 0.f;

    const FVector OldLocation = UpdatedComponent->GetComponentLocation();
    const FVector Delta = Velocity * DeltaSeconds;
    // A standing character skips the sweep but not the floor probe below, since the floor may have
    // gone or changed.
    if (!Delta.IsNearlyZero(MinMoveLength))
    {
        FHitResult Hit;
        MoveAlongFloor(Delta, Hit);
        // Walls take away what they blocked: the velocity is what was actually walked.
        const FVector Moved = UpdatedComponent->GetComponentLocation() - OldLocation;
        if (!bHasRequestedVelocity || !Hit.bBlockingHit)
        {
            // At 600 cm/s a step of 0.1 s should cover 60 cm; if a wall lets through 30, the
            // velocity becomes 300. Height gained on a ramp is left out. A requested move that
            // ends blocked keeps its requested velocity instead.
            Velocity = FVector(Moved.X, Moved.Y, 0.f) / DeltaSeconds;
        }
    }

    // Probing a step height down lets the character walk down stairs and ramps without falling
    // between steps; AdoptFloor then puts it on the floor found.
    FindFloor(MaxStepHeight + MaxFloorDist, CurrentFloor);
    if (CurrentFloor.bWalkableFloor)
    {
        AdoptFloor(CurrentFloor);
    }
    else
    {
        // Walked off a ledge, or onto a slope too steep to stand on.
        SetMovementMode(MOVE_Falling);
    }
}

FVector UCharacterMovementComponent::ComputeGroundMovementDelta(const FVector& Delta,
                                                                const FHitResult& Floor) const
{
    const FVector& Normal = Floor.ImpactNormal;
    // A flat floor needs no correction, and a floor that is not walkable must not lead the
    // character up it. The test also comes before the division by Normal.Z below.
    if (!IsWalkable(Floor) || Normal.Z >= 1.f - FMath::KindaSmallNumber)
    {
        return Delta;
    }
    // Up or down the slope, keeping the horizontal part of the move: the speed on a ramp is
    // the speed over the ground's plan, as on the flat.
    return FVector(Delta.X, Delta.Y, -(Delta.X * Normal.X + Delta.Y * Normal.Y) / Normal.Z);
}

void UCharacterMovementComponent::MoveAlongFloor(const FVector& Delta, FHitResult& OutHit)
{
    // Follows the floor found at the end of the last update or on entering the mode.
    SafeMoveUpdatedComponent(ComputeGroundMovementDelta(Delta, CurrentFloor.HitResult), OutHit);
    if (!OutHit.bBlockingHit)
    {
        return;
    }
    float Remaining = 1.f - OutHit.Time;
    // The hit must have come after some progress; a walkable hit at time 0 does not get a second
    // move.
    if (IsWalkable(OutHit) && OutHit.Time > 0.f && Remaining > 0.f)
    {
        // Ran onto a walkable slope (the foot of a ramp): the rest of the move follows it.
        const FHitResult Ramp = OutHit;
        SafeMoveUpdatedComponent(ComputeGroundMovementDelta(Delta * Remaining, Ramp), OutHit);
        if (!OutHit.bBlockingHit)
        {
            return;
        }
        // Remaining is a share of the original Delta: blocked at 0.4, then halfway through the
        // rest, 0.6 * 0.5 = 0.3 of the move is left.
        Remaining *= 1.f - OutHit.Time;
    }
    if (!IsWalkable(OutHit))
    {
        const FVector Left = Delta * Remaining;
        // Stepping up is tried before sliding, since a stair's face is a wall too. A failed StepUp
        // puts the capsule back, so the slide starts where the move was stopped.
        if (!StepUp(Left, OutHit))
        {
            SlideAlongSurface(Delta, Remaining, OutHit.Normal, OutHit);
        }
    }
}

void UCharacterMovementComponent::PhysFalling(float DeltaSeconds)
{
    const FVector OldVelocity = Velocity;
    FVector FallAcceleration = Acceleration * AirControl;
    FallAcceleration.Z = 0.f;
    // No friction and no braking in the air: without input the horizontal velocity is kept, with
    // input it changes by the acceleration scaled by AirControl.
    CalcVelocity(DeltaSeconds, 0.f, 0.f, FallAcceleration, false);
    // With gravity -980, scale 1 and a step of 0.1 s, 420 becomes 322, and the averaged move below
    // rises (420 + 322) * 0.05 = 37.1 cm.
    Velocity.Z = OldVelocity.Z + GetWorld()->GetGravityZ() * GravityScale * DeltaSeconds;

    // Mid-point of the step's velocities: exact for constant gravity.
    const FVector Delta = (OldVelocity + Velocity) * (0.5f * DeltaSeconds);
    FHitResult Hit;
    SafeMoveUpdatedComponent(Delta, Hit);
    if (!Hit.bBlockingHit)
    {
        return;
    }
    if (IsWalkable(Hit))
    {
        // Whatever is left of the move after touching down is dropped; walking takes over at the
        // next update.
        ProcessLanded(Hit);
        return;
    }
    // A wall or a ceiling: lose the velocity into it and slide along it.
    const float Into = FVector::DotProduct(Velocity, Hit.Normal);
    // Negative means moving into the surface. A velocity of (100, 0, -50) against a wall with
    // normal (-1, 0, 0) gives -100 and leaves (0, 0, -50); a velocity that already points away is
    // not changed.
    if (Into < 0.f)
    {
        Velocity -= Hit.Normal * Into;
    }
    SlideAlongSurface(Delta, 1.f - Hit.Time, Hit.Normal, Hit);
    // Hit now describes the slide and no longer the wall, so a character that slides down a wall
    // onto a floor lands within the same step.
    if (IsWalkable(Hit))
    {
        ProcessLanded(Hit);
    }
}

void UCharacterMovementComponent::PhysFlying(float DeltaSeconds)
{
    if (bHasRequestedVelocity)
    {
        Velocity = RequestedVelocity.GetClampedToMaxSize(GetMaxSpeed());
    }
    else
    {
        // Friction and acceleration act on all three axes, and no gravity is applied.
        // PerformMovement uses this for swimming as well.
        CalcVelocity(DeltaSeconds, FluidFriction, 0.f, Acceleration, true);
    }
    const FVector Delta = Velocity * DeltaSeconds;
    if (Delta.IsNearlyZero(MinMoveLength))
    {
        return;
    }
    FHitResult Hit;
    SafeMoveUpdatedComponent(Delta, Hit);
    if (Hit.bBlockingHit)
    {
        const float Into = FVector::DotProduct(Velocity, Hit.Normal);
        if (Into < 0.f)
        {
            Velocity -= Hit.Normal * Into;
        }
        // The share of the move that was not made continues along the surface; a landing is not
        // looked for in this mode.
        SlideAlongSurface(Delta, 1.f - Hit.Time, Hit.Normal, Hit);
    }
}

// Makes no move: a step in MOVE_Custom leaves location and Velocity as they are.
void UCharacterMovementComponent::PhysCustom(float) {}

void UCharacterMovementComponent::ProcessLanded(const FHitResult& Hit)
{
    // Told before the change to walking, because that sets Velocity.Z to 0 and the landing speed
    // would be lost to the event.
    CharacterOwner->NotifyLanded(Hit);
    // OnLanded may have chosen another mode already.
    if (IsFalling())
    {
        SetMovementMode(MOVE_Walking);
    }
}

bool UCharacterMovementComponent::DoJump()
{
    if (CharacterOwner == nullptr || !CharacterOwner->CanJump())
    {
        return false;
    }
    // Replaces the vertical velocity instead of adding to it, so each jump starts at the same
    // speed.
    Velocity.Z = JumpZVelocity;
    SetMovementMode(MOVE_Falling);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Velocity

void UCharacterMovementComponent::CalcVelocity(float DeltaSeconds, float Friction, float BrakingDeceleration,
                                               const FVector& InAcceleration, bool bAllAxes)
{
    FVector V = Velocity;
    // The vertical speed is set aside and put back at the end, so that friction and the speed
    // limit do not slow a fall.
    const float KeptZ = V.Z;
    if (!bAllAxes)
    {
        V.Z = 0.f;
    }
    const float MaxSpeed = GetMaxSpeed();
    const float Speed = V.Size();
    if (InAcceleration.IsNearlyZero())
    {
        // Braking: friction and a constant deceleration, never past standing still.
        if (Speed > 0.f)
        {
            // Speed 600 with friction 8 and deceleration 2048 loses (4800 + 2048) * 0.01 = 68.48
            // in a step of 0.01 s. Scaling by the ratio of the speeds keeps the direction, and the
            // test above rules out dividing by zero.
            const float NewSpeed = Speed - (Friction * Speed + BrakingDeceleration) * DeltaSeconds;
            V = NewSpeed > 0.f ? V * (NewSpeed / Speed) : FVector::ZeroVector();
        }
    }
    else
    {
        // Friction turns the velocity towards the input direction.
        const FVector Direction = InAcceleration.GetSafeNormal();
        // With velocity (100, 0, 0), input along +Y and a factor of 0.5 this gives (50, 50, 0).
        // Capping the factor at 1 keeps a long step from swinging past the input direction.
        V = V - (V - Direction * Speed) * std::min(DeltaSeconds * Friction, 1.f);
        V += InAcceleration * DeltaSeconds;
        // The limit applies only while there is input. A character that is too fast and has no
        // input is slowed by braking instead of being cut at once.
        V = V.GetClampedToMaxSize(MaxSpeed);
    }
    if (!bAllAxes)
    {
        V.Z = KeptZ;
    }
    Velocity = V;
}

// ---------------------------------------------------------------------------------------------
// Moving the capsule

FCollisionShape UCharacterMovementComponent::GetCapsuleShape() const
{
    FCollisionShape Shape;
    if (const UCapsuleComponent* Capsule = CharacterOwner->GetCapsuleComponent())
    {
        Capsule->GetCollisionShape(Shape);
    }
    return Shape;
}

FCollisionQueryParams UCharacterMovementComponent::MovementQueryParams() const
{
    return FCollisionQueryParams(NAME_CharacterMovement, CharacterOwner);
}

// Sweeps the capsule by Delta and puts it at the end or at the first contact. The result is false
// only when the capsule is still inside something after one attempt to get out; a move cut short
// by a hit returns true, so callers must look at OutHit.bBlockingHit.
bool UCharacterMovementComponent::SafeMoveUpdatedComponent(const FVector& Delta, FHitResult& OutHit)
{
    const UWorld* World = GetWorld();
    const FCollisionShape Shape = GetCapsuleShape();
    const FCollisionQueryParams Params = MovementQueryParams();
    FVector Start = UpdatedComponent->GetComponentLocation();
    // The capsule is swept with no rotation: it stays upright whatever way the character faces.
    if (!World->SweepSingleByChannel(OutHit, Start, Start + Delta, FQuat::Identity(), ECC_Pawn, Shape,
                                     Params))
    {
        UpdatedComponent->SetWorldLocation(Start + Delta);
        return true;
    }
    if (OutHit.bStartPenetrating)
    {
        // Inside something (it moved into us): step out the shortest way, keeping the skin
        // distance, then move. Out of another character, sideways only: two characters spawned
        // on one spot part on the ground instead of lifting each other off it.
        FVector Out = OutHit.Normal * (OutHit.PenetrationDepth + Collision::SkinDistance);
        if (Cast<ACharacter>(OutHit.GetActor()) != nullptr)
        {
            Out = SidewaysOutOf(OutHit);
        }
        Start += Out;
        // The way out is taken without a sweep of its own; the second sweep then starts from the
        // new place and shows whether it is free.
        UpdatedComponent->SetWorldLocation(Start);
        if (!World->SweepSingleByChannel(OutHit, Start, Start + Delta, FQuat::Identity(), ECC_Pawn, Shape,
                                         Params))
        {
            UpdatedComponent->SetWorldLocation(Start + Delta);
            return true;
        }
        if (OutHit.bStartPenetrating)
        {
            // Marks the hit as blocking so that callers checking only OutHit do not take the move
            // as made. The capsule stays where the push out left it.
            OutHit.bBlockingHit = true;
            return false; // wedged: stay
        }
    }
    UpdatedComponent->SetWorldLocation(OutHit.Location);
    // Reached only when something stopped the move; a free move pushes nothing.
    PushBody(Delta, OutHit);
    return true;
}

FVector UCharacterMovementComponent::SidewaysOutOf(const FHitResult& Hit) const
{
    FVector Away = UpdatedComponent->GetComponentLocation() - Hit.GetActor()->GetActorLocation();
    // Only the horizontal offset counts, so that neither character is lifted.
    Away.Z = 0.f;
    if (Away.SizeSquared() < 1.e-4f)
    {
        // Exactly on one spot: the later of the two (by name, so a play is the same every time)
        // steps aside along +X.
        Away = GetOwner()->GetName() > Hit.GetActor()->GetName() ? FVector(1.f, 0.f, 0.f)
                                                                 : FVector(-1.f, 0.f, 0.f);
    }
    Away = Away.GetSafeNormal();
    // Far enough for the two capsules' radii to part, from where the centres are now.
    const float Radius = GetCapsuleShape().Extent.X;
    const FVector Between = UpdatedComponent->GetComponentLocation() - Hit.GetActor()->GetActorLocation();
    const float Apart = FVector(Between.X, Between.Y, 0.f).Size();
    // Takes this capsule's radius for both. With radius 34 and centres 50 apart the step is 68 -
    // 50 = 18 plus the skin distance. Centres that are already far enough apart give 0.
    return Away * std::max(0.f, 2.f * Radius - Apart + Collision::SkinDistance);
}

void UCharacterMovementComponent::PushBody(const FVector& Delta, const FHitResult& Hit) const
{
    UPrimitiveComponent* Body = Hit.GetComponent();
    if (Body == nullptr || !Body->IsSimulatingPhysics() || MaxPushForce <= 0.f)
    {
        return;
    }
    // Only what the move drives into the body, sideways: standing on a body does not press it.
    FVector Into = -Hit.ImpactNormal;
    // Flattening leaves almost nothing of a floor's upward normal, so the length test below ends
    // the push for a body underfoot.
    Into.Z = 0.f;
    if (Into.SizeSquared() < 1.e-4f || FVector::DotProduct(Delta, Into) <= 0.f)
    {
        return;
    }
    // The force does not depend on the speed of the move: MaxPushForce is applied in full for each
    // blocked move that drives into the body.
    Body->AddForce(Into.GetSafeNormal() * MaxPushForce);
}

FVector UCharacterMovementComponent::ComputeSlideVector(const FVector& Delta, float Time,
                                                        const FVector& Normal, const FHitResult& Hit) const
{
    const FVector Result = Super::ComputeSlideVector(Delta, Time, Normal, Hit);
    // Only falling needs the limit; elsewhere the base class's slide is used as it is.
    return IsFalling() ? LimitSlopeBoost(Result, Delta, Time, Normal, Hit) : Result;
}

FVector UCharacterMovementComponent::LimitSlopeBoost(const FVector& SlideResult, const FVector& Delta,
                                                     const float Time, const FVector& Normal,
                                                     const FHitResult& Hit) const
{
    FVector Result = SlideResult;
    // A slide that is level or goes down gains no height, so there is nothing to limit.
    if (Result.Z <= 0.f)
    {
        return Result;
    }
    // The height the rest of the move would have gained unblocked; the slide may not rise further
    // than that. A slide of (6, 0, 6) with a limit of 3 is scaled to (3, 0, 3).
    const float ZLimit = Delta.Z * Time;
    if (Result.Z - ZLimit <= FMath::KindaSmallNumber)
    {
        return Result;
    }
    // Keep the direction while scaling down; a move that did not rise gets no lift at all.
    Result = ZLimit > 0.f ? Result * (ZLimit / Result.Z) : FVector::ZeroVector();
    // The removed part slides horizontally along the surface instead.
    const FVector RemainderXY = (SlideResult - Result) * FVector(1.f, 1.f, 0.f);
    const FVector NormalXY = FVector(Normal.X, Normal.Y, 0.f).GetSafeNormal();
    // In that example the (3, 0, 0) cut away is slid once more, now against the flattened normal,
    // so it can run along the slope but not up it.
    return Result + Super::ComputeSlideVector(RemainderXY, 1.f, NormalXY, Hit);
}

void UCharacterMovementComponent::SlideAlongSurface(const FVector& Delta, float Time, const FVector& InNormal,
                                                    FHitResult& Hit)
{
    FVector Normal = InNormal;
    if (IsMovingOnGround() && Normal.Z > 0.f && !IsWalkable(Hit))
    {
        // A slope too steep to walk is a wall to a walking character: sliding along it must
        // not carry the character up.
        Normal = FVector(Normal.X, Normal.Y, 0.f).GetSafeNormal();
    }
    // Must be computed before Hit is reset on the next line, because it takes the old hit as
    // input.
    const FVector Slide = ComputeSlideVector(Delta, Time, Normal, Hit);
    Hit = FHitResult();
    // A slide that leads back against the move is refused, which keeps the capsule from jittering
    // in corners. The reset Hit then tells the caller that there is no new contact.
    if (FVector::DotProduct(Slide, Delta) <= 0.f || Slide.IsNearlyZero(MinMoveLength))
    {
        return;
    }
    SafeMoveUpdatedComponent(Slide, Hit);
    // A walkable hit is left for the caller, so that PhysFalling can land on it.
    if (!Hit.bBlockingHit || IsWalkable(Hit))
    {
        return;
    }
    // A second surface: move along the crease of the two.
    const FVector Crease = FVector::CrossProduct(Normal, Hit.Normal).GetSafeNormal();
    // Only the part of the remaining slide along the crease is made. Two upright walls meet in a
    // vertical crease, so a level slide has no share in it and stops in the corner. Parallel
    // surfaces give a zero crease and no move.
    const FVector Along = Crease * FVector::DotProduct(Slide * (1.f - Hit.Time), Crease);
    if (FVector::DotProduct(Along, Delta) > 0.f && !Along.IsNearlyZero(MinMoveLength))
    {
        SafeMoveUpdatedComponent(Along, Hit);
    }
}

// Tries the step for real: up, forward, then down onto the ledge. The result is judged afterwards,
// and the old location is restored if it is no valid step.
bool UCharacterMovementComponent::StepUp(const FVector& Delta, const FHitResult& Hit)
{
    // Only walls are climbed, and only by a horizontal move.
    if (std::abs(Hit.ImpactNormal.Z) > 0.1f || Delta.IsNearlyZero(MinMoveLength))
    {
        return false;
    }
    const FVector OldLocation = UpdatedComponent->GetComponentLocation();
    FHitResult Up;
    SafeMoveUpdatedComponent(FVector(0.f, 0.f, MaxStepHeight), Up);
    // Measured instead of assumed, because a low ceiling may stop the capsule before it has risen
    // MaxStepHeight.
    const float Raised = UpdatedComponent->GetComponentLocation().Z - OldLocation.Z;
    FHitResult Forward;
    SafeMoveUpdatedComponent(Delta, Forward);
    FHitResult Down;
    // Goes down by what was gained plus the standing distance, so that a floor at the old level is
    // still reached.
    SafeMoveUpdatedComponent(FVector(0.f, 0.f, -(Raised + MaxFloorDist)), Down);
    const FVector NewLocation = UpdatedComponent->GetComponentLocation();
    const bool bProgressed = (NewLocation - OldLocation).SizeSquared2D() > MinMoveLength * MinMoveLength;
    // The round bottom of the capsule can settle on the edge of a ledge higher than a step: what
    // counts is the height of the contact above the feet, not how far the capsule rose.
    const float Feet = OldLocation.Z - GetCapsuleShape().GetCapsuleHalfHeight();
    // With MaxStepHeight 45, a contact 60 above the feet is refused even if the capsule's centre
    // rose by less than 45.
    const bool bTooHigh = Down.ImpactPoint.Z - Feet > MaxStepHeight + Collision::SkinDistance;
    // Ending no higher than it started is no step (a tall wall's rounded edge let the raised
    // capsule creep by): the wall is slid along instead.
    const float Rise = NewLocation.Z - OldLocation.Z;
    // Each test refuses on its own. A downward move that hits nothing fails as not walkable, so a
    // step out over empty space is undone.
    if (!bProgressed || !IsWalkable(Down) || bTooHigh || Rise < MinStepRise || Rise > MaxStepHeight)
    {
        UpdatedComponent->SetWorldLocation(OldLocation);
        return false;
    }
    return true;
}

void UCharacterMovementComponent::FindFloor(float MaxDistance, FFindFloorResult& OutFloor) const
{
    // Cleared first, so that a probe which finds nothing leaves no old floor behind.
    OutFloor = FFindFloorResult();
    const FVector Start = UpdatedComponent->GetComponentLocation();
    const FVector End = Start - FVector(0.f, 0.f, MaxDistance);
    FHitResult Hit;
    if (!GetWorld()->SweepSingleByChannel(Hit, Start, End, FQuat::Identity(), ECC_Pawn, GetCapsuleShape(),
                                          MovementQueryParams()))
    {
        return;
    }
    if (Hit.bStartPenetrating)
    {
        // Sunk into the floor: the floor is where the capsule is pushed out to.
        Hit.Location = Start + Hit.Normal * (Hit.PenetrationDepth + Collision::SkinDistance);
    }
    OutFloor.bBlockingHit = true;
    OutFloor.bWalkableFloor = IsWalkable(Hit);
    // The sweep's fraction turned into a distance: a probe of 47.4 that hits at 0.1 is 4.74 above
    // the floor. A capsule that is already sunk in counts as 0.
    OutFloor.FloorDist = Hit.bStartPenetrating ? 0.f : Hit.Time * MaxDistance;
    // Keeps the location corrected above, which is where AdoptFloor will put the capsule.
    OutFloor.HitResult = Hit;
}

void UCharacterMovementComponent::AdoptFloor(const FFindFloorResult& Floor)
{
    // Placed directly on the contact found by the probe, which may be up to the whole probe
    // distance lower. This is what holds a walking character to the ground.
    UpdatedComponent->SetWorldLocation(Floor.HitResult.Location);
    UPrimitiveComponent* NewBase = Floor.HitResult.GetComponent();
    // Called only when the base changes. On the same base, the save at the end of PerformMovement
    // keeps the stored transform up to date.
    if (NewBase != CharacterOwner->GetMovementBase())
    {
        CharacterOwner->SetMovementBase(NewBase, NAME_None, true);
    }
}

// ---------------------------------------------------------------------------------------------
// Crouching

bool UCharacterMovementComponent::CanCrouchInCurrentState() const
{
    // Crouching exists only while walking or falling; any other mode answers false, which also
    // makes PerformMovement stand a crouched character up.
    if (!CanEverCrouch() || !(IsFalling() || IsMovingOnGround()) || UpdatedComponent == nullptr)
    {
        return false;
    }
    const auto* Primitive = Cast<UPrimitiveComponent>(UpdatedComponent);
    return Primitive == nullptr || !Primitive->IsSimulatingPhysics();
}

void UCharacterMovementComponent::Crouch(bool bClientSimulation)
{
    UCapsuleComponent* Capsule = CharacterOwner ? CharacterOwner->GetCapsuleComponent() : nullptr;
    if (Capsule == nullptr || (!bClientSimulation && !CanCrouchInCurrentState()))
    {
        return;
    }
    const float OldHalfHeight = Capsule->GetUnscaledCapsuleHalfHeight();
    // The capsule already has the crouched height, so only the flag changes and no event is
    // raised.
    if (OldHalfHeight == CrouchedHalfHeight)
    {
        if (!bClientSimulation)
        {
            CharacterOwner->bIsCrouched = true;
        }
        return;
    }
    const float Scale = std::abs(Capsule->GetComponentScale().Z);
    Capsule->SetCapsuleSize(Capsule->GetUnscaledCapsuleRadius(), CrouchedHalfHeight);
    // Read back from the capsule, so the events report the change that was really made. From 88 to
    // 60 with a scale of 2 it is 28 unscaled and 56 scaled.
    const float HalfHeightAdjust = OldHalfHeight - Capsule->GetUnscaledCapsuleHalfHeight();
    const float ScaledHalfHeightAdjust = HalfHeightAdjust * Scale;
    if (!bClientSimulation)
    {
        // The capsule shrinks about its centre, so on the ground the centre must come down by the
        // same amount. In the air it stays, and the feet are drawn up.
        if (IsMovingOnGround())
        {
            // The feet stay on the floor.
            UpdatedComponent->SetWorldLocation(UpdatedComponent->GetComponentLocation() -
                                               FVector(0.f, 0.f, ScaledHalfHeightAdjust));
        }
        // Set before the notification, which picks the eye height from this flag.
        CharacterOwner->bIsCrouched = true;
    }
    CharacterOwner->NotifyStartCrouch(HalfHeightAdjust, ScaledHalfHeightAdjust);
}

void UCharacterMovementComponent::UnCrouch(bool bClientSimulation)
{
    UCapsuleComponent* Capsule = CharacterOwner ? CharacterOwner->GetCapsuleComponent() : nullptr;
    if (Capsule == nullptr)
    {
        return;
    }
    // The standing height is read from the class default object, so a height set on this one
    // character at run time is not what it returns to.
    const auto* Default = static_cast<const ACharacter*>(CharacterOwner->GetClass()->GetDefaultObject());
    const float DefaultHalfHeight = Default->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight();
    const float OldHalfHeight = Capsule->GetUnscaledCapsuleHalfHeight();
    if (OldHalfHeight == DefaultHalfHeight)
    {
        if (!bClientSimulation)
        {
            CharacterOwner->bIsCrouched = false;
        }
        return;
    }
    const float Scale = std::abs(Capsule->GetComponentScale().Z);
    const float HalfHeightAdjust = DefaultHalfHeight - OldHalfHeight;
    const float ScaledHalfHeightAdjust = HalfHeightAdjust * Scale;
    if (!bClientSimulation)
    {
        // Room to stand up: on the ground the capsule grows upwards, in the air around its
        // centre (upwards when something is just below).
        const float Radius = Capsule->GetScaledCapsuleRadius();
        const FCollisionShape Standing = FCollisionShape::MakeCapsule(Radius, DefaultHalfHeight * Scale);
        const FVector Location = UpdatedComponent->GetComponentLocation();
        const FVector Raised = Location + FVector(0.f, 0.f, ScaledHalfHeightAdjust);
        // The shape tested is the full standing capsule at its new centre, before the real capsule
        // is changed.
        FVector NewLocation = IsMovingOnGround() ? Raised : Location;
        const UWorld* World = GetWorld();
        const FCollisionQueryParams Params = MovementQueryParams();
        if (World->OverlapBlockingTestByChannel(NewLocation, FQuat::Identity(), ECC_Pawn, Standing, Params))
        {
            // On the ground the raised place is the one just tested, so there is no second try. In
            // the air it is tried when the capsule does not fit around its present centre. On
            // failure bIsCrouched stays true, and PerformMovement tries again at each update until
            // there is room.
            if (NewLocation == Raised ||
                World->OverlapBlockingTestByChannel(Raised, FQuat::Identity(), ECC_Pawn, Standing, Params))
            {
                return; // no room: stay crouched
            }
            NewLocation = Raised;
        }
        Capsule->SetCapsuleSize(Capsule->GetUnscaledCapsuleRadius(), DefaultHalfHeight);
        UpdatedComponent->SetWorldLocation(NewLocation);
        // Cleared before NotifyEndCrouch, which then picks the standing eye height.
        CharacterOwner->bIsCrouched = false;
    }
    else
    {
        Capsule->SetCapsuleSize(Capsule->GetUnscaledCapsuleRadius(), DefaultHalfHeight);
    }
    CharacterOwner->NotifyEndCrouch(HalfHeightAdjust, ScaledHalfHeightAdjust);
}

void UCharacterMovementComponent::RegisterReflection(TClassBuilder<UCharacterMovementComponent>& B)
{
    constexpr EPropertyFlags Tuning = CPF_Edit | CPF_BlueprintVisible;
    UMBRIX_PROPERTY(B, CharacterOwner, CPF_Transient);
    // Read-only to scripts: they change it through SetMovementMode, which keeps the floor and the
    // movement base in step with the mode.
    UMBRIX_PROPERTY(B, MovementMode, CPF_BlueprintVisible | CPF_BlueprintReadOnly);
    // The declared range ties the tuning value to the limits in WorldRange, the same source that
    // PerformMovement checks each step against.
    UMBRIX_PROPERTY(B, MaxWalkSpeed, Tuning).InRange(WorldRange::Speed);
    UMBRIX_PROPERTY(B, MaxWalkSpeedCrouched, Tuning).InRange(WorldRange::Speed);
    UMBRIX_PROPERTY(B, MaxSwimSpeed, Tuning).InRange(WorldRange::Speed);
    UMBRIX_PROPERTY(B, MaxFlySpeed, Tuning).InRange(WorldRange::Speed);
    UMBRIX_PROPERTY(B, MaxCustomMovementSpeed, Tuning).InRange(WorldRange::Speed);
    UMBRIX_PROPERTY(B, MaxAcceleration, Tuning).InRange(WorldRange::Acceleration);
    UMBRIX_PROPERTY(B, BrakingDecelerationWalking, Tuning).InRange(WorldRange::Acceleration);
    UMBRIX_PROPERTY(B, GroundFriction, Tuning).InRange(WorldRange::Factor);
    UMBRIX_PROPERTY(B, AirControl, Tuning).InRange(WorldRange::Factor);
    UMBRIX_PROPERTY(B, FluidFriction, Tuning).InRange(WorldRange::Factor);
    UMBRIX_PROPERTY(B, GravityScale, Tuning).InRange(WorldRange::Factor);
    UMBRIX_PROPERTY(B, JumpZVelocity, Tuning).InRange(WorldRange::Speed);
    UMBRIX_PROPERTY(B, MaxStepHeight, Tuning).InRange(WorldRange::Coordinate);
    UMBRIX_PROPERTY(B, MaxPushForce, Tuning);
    UMBRIX_PROPERTY(B, WalkableFloorZ, Tuning);
    UMBRIX_PROPERTY(B, CrouchedHalfHeight, Tuning).InRange(WorldRange::Coordinate);
    UMBRIX_PROPERTY(B, bCanCrouch, Tuning);
    // Scripts read the wish here but set it through the character's Crouch and UnCrouch.
    UMBRIX_PROPERTY(B, bWantsToCrouch, CPF_BlueprintVisible | CPF_BlueprintReadOnly);
    B.Function<&UCharacterMovementComponent::SetMovementMode>("SetMovementMode", FUNC_BlueprintCallable,
                                                              {"NewMovementMode"});
    B.Function<&UCharacterMovementComponent::IsCrouching>("IsCrouching", FUNC_BlueprintPure);
    B.Function<&UCharacterMovementComponent::GetCurrentAcceleration>("GetCurrentAcceleration",
                                                                     FUNC_BlueprintPure);
}
