#pragma once

// URotatedSpringArmComponent: a spring arm that TargetRotation turns away from the component's
// own rotation without turning what hangs on its end. The arm points along the component's world
// rotation plus TargetRotation (axes whose inherit flag is clear take RelativeRotation's value,
// TargetRotation included); there is no rotation lag; the end socket keeps the component's own
// world rotation. The character's lean: turning the arm moves the camera around the pivot while
// the camera keeps looking where the component looks.

#include "Engine/GameFramework/SpringArmComponent.h"

class URotatedSpringArmComponent : public USpringArmComponent
{
    DECLARE_UCLASS(URotatedSpringArmComponent, USpringArmComponent)

public:
    explicit URotatedSpringArmComponent(const FObjectInitializer& Initializer);

    // Added to the component's world rotation, axis by axis and unnormalised (degrees).
    FRotator TargetRotation;

protected:
    // bDoRotationLag is ignored.
    void UpdateArmTransform(bool bDoTrace, bool bDoLocationLag, bool bDoRotationLag, float DeltaTime) override;
};
