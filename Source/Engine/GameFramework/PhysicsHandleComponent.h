#pragma once

// UPhysicsHandleComponent: holds a simulated body and pulls it towards a target each frame. The
// grabbed component is moved so that the point where it was grabbed follows the target
// location, closing InterpolationSpeed of the remaining distance per second (at once when 0).
// Only components that simulate physics can be grabbed.

#include "Engine/World/ActorComponent.h"
#include "Engine/Core/Rotator.h"

class UPrimitiveComponent;

class UPhysicsHandleComponent : public UActorComponent
{
    DECLARE_UCLASS(UPhysicsHandleComponent, UActorComponent)

public:
    explicit UPhysicsHandleComponent(const FObjectInitializer& Initializer);

    // Grabs Component at GrabLocation (world space); refused for null or non-simulating
    // components. The target starts at GrabLocation.
    void GrabComponent(UPrimitiveComponent* Component, FName InBoneName, FVector GrabLocation, bool bConstrainRotation);
    void ReleaseComponent();
    UPrimitiveComponent* GetGrabbedComponent() const { return GrabbedComponent; }

    void SetTargetLocation(FVector NewLocation) { TargetLocation = NewLocation; }
    void SetTargetRotation(FRotator NewRotation) { TargetRotation = NewRotation; }
    void SetTargetLocationAndRotation(FVector NewLocation, FRotator NewRotation);
    void GetTargetLocationAndRotation(FVector& TargetLocationOut, FRotator& TargetRotationOut) const;

    void TickComponent(float DeltaSeconds) override;

    // Per second; 0 moves the body onto the target at once.
    float InterpolationSpeed = 50.f;

private:
    UPrimitiveComponent* GrabbedComponent = nullptr;
    // From the grabbed point to the body's location, in the body's frame at the grab.
    FVector GrabOffset;
    bool bRotationConstrained = false;
    FVector TargetLocation;
    FRotator TargetRotation;
};
