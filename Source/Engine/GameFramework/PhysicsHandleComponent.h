#pragma once

// UPhysicsHandleComponent: holds a simulated body and pulls it towards a target each frame. The
// point where the body was grabbed is pulled to the target location by a spring (LinearStiffness)
// and a damper (LinearDamping) acting as one force on the body, so the body keeps colliding: a
// wall between it and the target stops it, a heavier body lags further and settles later, and a
// body let go keeps the velocity it had. The force is the one that brings the body to where an
// implicit step of the spring and damper would, so any mass is pulled without overshooting.
// Only components that simulate physics can be grabbed. A grabbed component that has no rigid
// body (it is in no world's physics) is moved instead, closing InterpolationSpeed of the distance
// per second (at once when 0).

#include "Engine/Core/Quat.h"
#include "Engine/World/ActorComponent.h"

class UPrimitiveComponent;

class UPhysicsHandleComponent : public UActorComponent
{
    DECLARE_UCLASS(UPhysicsHandleComponent, UActorComponent)

public:
    explicit UPhysicsHandleComponent(const FObjectInitializer& Initializer);

    // Grabs Component at GrabLocation (world space); refused for null or non-simulating
    // components. The target starts at GrabLocation.
    void GrabComponent(UPrimitiveComponent* Component, FName InBoneName, FVector GrabLocation,
                       bool bConstrainRotation);
    void ReleaseComponent();
    UPrimitiveComponent* GetGrabbedComponent() const { return GrabbedComponent; }

    // A target location beyond the world's range (WorldRange.h) or a rotation that is not finite
    // is ignored and reported: the target stays as it was (a grab at such a location grabs nothing).
    void SetTargetLocation(FVector NewLocation);
    void SetTargetRotation(FRotator NewRotation);
    void SetTargetLocationAndRotation(FVector NewLocation, FRotator NewRotation);
    void GetTargetLocationAndRotation(FVector& TargetLocationOut, FRotator& TargetRotationOut) const;

    void TickComponent(float DeltaSeconds) override;

    // The spring (kg/s^2: force in kg cm/s^2 per cm of distance) and the damper (kg/s: per cm/s
    // of velocity). The handle also bears the body's weight. With the defaults a 20 kg crate
    // follows a walking carrier's target without swinging.
    float LinearStiffness = 50000.f;
    float LinearDamping = 2000.f;
    // When the grab constrains rotation, the body is turned towards the target rotation by a
    // spring (1/s^2: angular acceleration per radian) and a damper (1/s), whatever its inertia;
    // the defaults turn a held crate to a new view in about a quarter of a second, critically
    // damped.
    float AngularStiffness = 400.f;
    float AngularDamping = 40.f;
    // Per second, for a component with no rigid body; 0 moves it onto the target at once.
    float InterpolationSpeed = 50.f;

private:
    // Sets the grabbed body's spin for one implicit step of the angular spring and damper.
    void TurnTowardsTarget(float Dt);

    UPrimitiveComponent* GrabbedComponent = nullptr;
    // From the grabbed point to the body's location, in the body's frame at the grab.
    FVector GrabOffset;
    bool bRotationConstrained = false;
    FVector TargetLocation;
    FRotator TargetRotation;
};
