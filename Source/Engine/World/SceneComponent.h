#pragma once

// USceneComponent: a component with a transform relative to its parent (or to the world when it
// has none). A component attached to a parent is placed relative to the parent's socket of the
// given name (the parent's own transform when the parent has no such socket); whenever a
// component's world transform changes, its children's are brought up to date at once, so a
// world transform read anywhere is current. Setting a relative location or rotation never
// sweeps: it places the component.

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
    void SetRelativeLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation);
    // Places the component in world space (its relative transform follows), without sweeping.
    void SetWorldLocation(const FVector& NewLocation);
    void SetWorldRotation(const FRotator& NewRotation);
    void SetWorldLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation);
    // Script-facing forms of the above and of the world location and rotation. A location
    // beyond the world's range (Collision::MaxCoordinate on an axis, as level files take) is
    // ignored and reported: nothing moves.
    void K2_SetRelativeLocation(FVector NewLocation);
    void K2_SetRelativeRotation(FRotator NewRotation) { SetRelativeRotation(NewRotation); }
    void K2_SetWorldLocation(FVector NewLocation);
    // Whether a script's Location for Function may reach the world; reports why not about Subject.
    static bool AcceptsScriptLocation(const UObject* Subject, const char* Function, const FVector& Location);
    FVector K2_GetComponentLocation() const { return GetComponentLocation(); }
    FRotator K2_GetComponentRotation() const { return GetComponentRotation(); }

    FVector GetComponentLocation() const { return GetComponentTransform().GetLocation(); }
    FRotator GetComponentRotation() const { return GetComponentTransform().Rotator(); }
    FQuat GetComponentQuat() const { return ComponentToWorld.Rotation; }
    const FTransform& GetComponentTransform() const { return ComponentToWorld; }
    FVector GetComponentScale() const { return ComponentToWorld.Scale3D; }
    // The unit X axis of the world rotation.
    FVector GetForwardVector() const
    {
        return ComponentToWorld.Rotation.RotateVector(FVector(1.f, 0.f, 0.f));
    }

    // Attaches to Parent's socket SocketName (None: the parent itself), keeping the relative
    // transform, and moves the component there. Attaching to itself or to one of its own
    // descendants is refused (returns false).
    bool AttachTo(USceneComponent* Parent, FName SocketName = NAME_None);
    void DetachFromParent();
    USceneComponent* GetAttachParent() const { return AttachParent; }
    FName GetAttachSocketName() const { return AttachSocketName; }
    const TArray<USceneComponent*>& GetAttachChildren() const { return AttachChildren; }

    // The world transform of a socket of this component; without sockets (the base) every name
    // is the component itself.
    virtual FTransform GetSocketTransform(FName InSocketName) const;
    virtual bool DoesSocketExist(FName InSocketName) const;

    // Recomputes the world transform from the relative one and the parent's socket, then the
    // children's.
    virtual void UpdateComponentToWorld();
    // Brings every child's world transform up to date with this one.
    void UpdateChildTransforms();

    FVector RelativeLocation;
    FRotator RelativeRotation;
    FVector RelativeScale3D = FVector::OneVector();
    // The rotation is taken as a world rotation, not inherited from the parent.
    bool bAbsoluteRotation = false;

    void BeginDestroy() override;

protected:
    void OnRegister() override;
    // The world transform changed (bounds, collision entries follow it).
    virtual void OnUpdateTransform() {}

    FTransform ComponentToWorld;

private:
    USceneComponent* AttachParent = nullptr;
    FName AttachSocketName;
    TArray<USceneComponent*> AttachChildren;
};
