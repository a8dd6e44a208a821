#pragma once

// USceneComponent: a component with a transform relative to its parent (or to the world when it
// has none). Setting a relative location or rotation never sweeps: it places the component.

#include "Engine/Core/Transform.h"
#include "Engine/World/ActorComponent.h"

class USceneComponent : public UActorComponent
{
    DECLARE_UCLASS(USceneComponent, UActorComponent)

public:
    explicit USceneComponent(const FObjectInitializer& Initializer);

    // Places the component relative to its parent, without sweeping.
    void SetRelativeLocation(const FVector& NewLocation);
    void SetRelativeRotation(const FRotator& NewRotation);
    // Script-facing forms of the above and of the world location.
    void K2_SetRelativeLocation(FVector NewLocation) { SetRelativeLocation(NewLocation); }
    void K2_SetRelativeRotation(FRotator NewRotation) { SetRelativeRotation(NewRotation); }
    FVector K2_GetComponentLocation() const { return GetComponentLocation(); }

    FVector GetComponentLocation() const { return GetComponentTransform().GetLocation(); }
    FRotator GetComponentRotation() const { return GetComponentTransform().Rotator(); }
    const FTransform& GetComponentTransform() const { return ComponentToWorld; }
    // The unit X axis of the world rotation.
    FVector GetForwardVector() const { return ComponentToWorld.Rotation.RotateVector(FVector(1.f, 0.f, 0.f)); }

    // Recomputes the world transform from the relative one (and the parent's).
    virtual void UpdateComponentToWorld();

    FVector RelativeLocation;
    FRotator RelativeRotation;
    FVector RelativeScale3D = FVector::OneVector();
    // The rotation is taken as a world rotation, not inherited from the parent.
    bool bAbsoluteRotation = false;

protected:
    FTransform ComponentToWorld;
};
