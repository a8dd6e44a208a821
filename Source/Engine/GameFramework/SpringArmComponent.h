#pragma once

// USpringArmComponent: places an end socket TargetArmLength behind its origin, along its
// direction, optionally sweeping for collision and lagging behind; its children hang on that
// socket whatever socket name they were attached with. The placement (UpdateArmTransform) runs
// when the arm is registered, with (false, false, false, 0), and in every tick of the arm
// (ETickStage::SpringArm) with (bDoCollisionTest, bEnableCameraLag, bEnableCameraRotationLag,
// the frame time). Its steps:
//   1. D = the component's world rotation; unless bAbsoluteRotation, each axis whose inherit
//      flag is clear takes RelativeRotation's value instead;
//   2. rotation lag: D follows the previous desired rotation at CameraRotationLagSpeed;
//   3. O = world location + TargetOffset (the origin); L = O, or with location lag
//      VInterpTo(previous desired location, O, dt, CameraLagSpeed); L is remembered;
//   4. L -= forward(D) * TargetArmLength; L += SocketOffset turned by D;
//   5. with the collision test and a non-zero arm: sweep a ProbeSize sphere from O to L
//      ignoring the owner; R = BlendArmCollision(L, hit location, hit, dt); else R = L;
//   6. the socket is at R with rotation D, kept relative to the component; children follow.

#include "Engine/World/Collision.h"
#include "Engine/World/HitResult.h"
#include "Engine/World/SceneComponent.h"

class USpringArmComponent : public USceneComponent
{
    DECLARE_UCLASS(USpringArmComponent, USceneComponent)

public:
    explicit USpringArmComponent(const FObjectInitializer& Initializer);

    // The name of the end socket ("SpringEndpoint").
    static const FName SocketName;

    void TickComponent(float DeltaSeconds) override;

    // The end socket, whatever name is asked for.
    FTransform GetSocketTransform(FName InSocketName) const override;
    bool DoesSocketExist(FName InSocketName) const override;

    // The socket relative to the component.
    FVector GetRelativeSocketLocation() const { return RelativeSocketLocation; }
    FQuat GetRelativeSocketRotation() const { return RelativeSocketRotation; }
    FVector GetPreviousDesiredLocation() const { return PreviousDesiredLoc; }
    void SetPreviousDesiredLocation(const FVector& Location) { PreviousDesiredLoc = Location; }

    // Distance from the origin back to the socket when nothing is in the way (engine units).
    float TargetArmLength = 300.f;
    // Offset of the socket in the arm's rotated frame.
    FVector SocketOffset;
    // Offset of the origin in world space.
    FVector TargetOffset;
    // Radius of the collision probe (engine units).
    float ProbeSize = 12.f;
    TEnumAsByte<ECollisionChannel> ProbeChannel = ECC_Camera;
    bool bDoCollisionTest = true;
    // Turn to the owning pawn's view rotation before each placement.
    bool bUsePawnControlRotation = false;
    bool bInheritPitch = true;
    bool bInheritYaw = true;
    bool bInheritRoll = true;
    bool bEnableCameraLag = false;
    bool bEnableCameraRotationLag = false;
    // Per second.
    float CameraLagSpeed = 10.f;
    float CameraRotationLagSpeed = 10.f;

protected:
    void OnRegister() override;

    // The placement: see the class comment.
    virtual void UpdateArmTransform(bool bDoTrace, bool bDoLocationLag, bool bDoRotationLag, float DeltaTime);
    // The socket location given the desired one and the sweep's hit: the hit's location when
    // the sweep was blocked, else the desired location.
    virtual FVector BlendArmCollision(const FVector& DesiredArmLocation, const FVector& TraceHitLocation,
                                      bool bHitSomething, float DeltaTime);

    // Step 1: the component's rotation with the inherit flags applied to Rotation.
    FRotator ApplyInheritFlags(FRotator Rotation) const;
    // Step 3: the origin, and the lagged start of the arm (remembered as the previous desired
    // location).
    FVector ComputeArmOrigin() const;
    FVector ApplyLocationLag(const FVector& Origin, bool bDoLocationLag, float DeltaTime);
    // Step 4.
    FVector ComputeArmEnd(const FVector& Start, const FRotator& Direction) const;
    // Step 5.
    FVector ResolveArmCollision(const FVector& Origin, const FVector& Desired, bool bDoTrace, float DeltaTime);
    // Step 6.
    void PlaceSocket(const FQuat& WorldRotation, const FVector& WorldLocation);

    FVector PreviousDesiredLoc;
    FRotator PreviousDesiredRot;

private:
    FVector RelativeSocketLocation;
    FQuat RelativeSocketRotation;
};
