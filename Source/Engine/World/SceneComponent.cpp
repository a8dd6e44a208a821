/*
 * Turns relative transforms into cached world transforms and pushes changes down the attachment
 * tree. The setters lead to UpdateComponentToWorld, the world-space ones after converting their
 * value into the parent socket's frame; it composes with the parent, calls the OnUpdateTransform
 * hook and then recurses into the children. AttachParent and AttachChildren are two halves of one
 * link, so attaching, detaching and destruction must keep both in agreement. Writing a relative
 * field directly leaves the cached transform as it was until the next update.
 */
#include "Engine/World/SceneComponent.h"

#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"
#include "Engine/Object/Diagnostics.h"
#include "Engine/World/Collision.h"

#include <algorithm>
#include <cstdio>

IMPLEMENT_UCLASS(USceneComponent, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(USceneComponent);

USceneComponent::USceneComponent(const FObjectInitializer& Initializer) : Super(Initializer) {}

void USceneComponent::SetRelativeLocation(const FVector& NewLocation)
{
    RelativeLocation = NewLocation;
    UpdateComponentToWorld();
}

void USceneComponent::SetRelativeRotation(const FRotator& NewRotation)
{
    RelativeRotation = NewRotation;
    UpdateComponentToWorld();
}

void USceneComponent::SetRelativeLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation)
{
    // Both fields are written before the single update, so the hook and the children see one
    // complete change.
    RelativeLocation = NewLocation;
    RelativeRotation = NewRotation;
    UpdateComponentToWorld();
}

void USceneComponent::SetWorldLocation(const FVector& NewLocation)
{
    if (AttachParent == nullptr)
    {
        SetRelativeLocation(NewLocation);
        return;
    }
    const FTransform Parent = AttachParent->GetSocketTransform(AttachSocketName);
    // With an unrotated, unscaled parent socket at X = 100, a world X of 150 is stored as a
    // relative X of 50.
    SetRelativeLocation(Parent.InverseTransformPosition(NewLocation));
}

void USceneComponent::SetWorldRotation(const FRotator& NewRotation)
{
    // An absolute rotation is stored as given even under a parent, matching how
    // UpdateComponentToWorld reads it.
    if (AttachParent == nullptr || bAbsoluteRotation)
    {
        SetRelativeRotation(NewRotation);
        return;
    }
    const FQuat Parent = AttachParent->GetSocketTransform(AttachSocketName).Rotation;
    // Takes the parent's turn out of the wanted one: under a parent yawed 90 degrees, a world yaw
    // of 120 becomes a relative yaw of 30.
    SetRelativeRotation((Parent.Inverse() * NewRotation.Quaternion()).Rotator());
}

void USceneComponent::SetWorldLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation)
{
    // Under either setter a full update runs, so after the first the hook and children briefly see
    // the new rotation at the old location.
    SetWorldRotation(NewRotation);
    SetWorldLocation(NewLocation);
}

bool USceneComponent::AttachTo(USceneComponent* Parent, FName SocketName)
{
    // Climbs from the proposed parent to its root. If A is B's parent, A.AttachTo(B) meets A one
    // step up and is refused before the old link is touched; accepting it would make the transform
    // updates recurse without end. A null Parent skips the loop, so the call detaches and
    // succeeds.
    for (const USceneComponent* P = Parent; P != nullptr; P = P->AttachParent)
    {
        if (P == this)
        {
            return false;
        }
    }
    // Leaving the old parent first also keeps a repeated attach to the same parent from listing
    // this component twice.
    DetachFromParent();
    AttachParent = Parent;
    AttachSocketName = SocketName;
    if (Parent)
    {
        Parent->AttachChildren.push_back(this);
    }
    UpdateComponentToWorld();
    return true;
}

void USceneComponent::DetachFromParent()
{
    if (AttachParent)
    {
        // This cuts the link without an update. The cached world transform stays until the next
        // one, which reads the relative values as world values.
        std::erase(AttachParent->AttachChildren, this);
        AttachParent = nullptr;
        AttachSocketName = NAME_None;
    }
}

FTransform USceneComponent::GetSocketTransform(FName) const
{
    return ComponentToWorld;
}

bool USceneComponent::DoesSocketExist(FName) const
{
    return false;
}

void USceneComponent::UpdateComponentToWorld()
{
    const FTransform Relative(RelativeRotation, RelativeLocation, RelativeScale3D);
    if (AttachParent)
    {
        ComponentToWorld = Relative * AttachParent->GetSocketTransform(AttachSocketName);
        // Replaced after composing, so the location still turns with the parent but the
        // orientation does not: relative yaw 10 under a parent yawed 90 gives world yaw 10, not
        // 100.
        if (bAbsoluteRotation)
        {
            ComponentToWorld.Rotation = RelativeRotation.Quaternion();
        }
    }
    else
    {
        ComponentToWorld = Relative;
    }
    // The hook runs once this component's transform is final but before the children have
    // followed.
    OnUpdateTransform();
    UpdateChildTransforms();
}

void USceneComponent::UpdateChildTransforms()
{
    for (USceneComponent* Child : AttachChildren)
    {
        if (Child)
        {
            Child->UpdateComponentToWorld();
        }
    }
}

void USceneComponent::OnRegister()
{
    Super::OnRegister();
    // Picks up relative values that were written without a setter before registration.
    UpdateComponentToWorld();
}

void USceneComponent::BeginDestroy()
{
    // Children outlive a parent only when they belong to another actor: they stay where they are.
    for (USceneComponent* Child : AttachChildren)
    {
        // The child's fields are cleared directly because DetachFromParent would erase from
        // AttachChildren while this loop walks it.
        if (Child && Child->AttachParent == this)
        {
            Child->AttachParent = nullptr;
            Child->AttachSocketName = NAME_None;
        }
    }
    AttachChildren.clear();
    DetachFromParent();
    Super::BeginDestroy();
}

bool USceneComponent::AcceptsScriptLocation(const UObject* Subject, const char* Function,
                                            const FVector& Location)
{
    if (Collision::IsWithinRange(Location))
    {
        return true;
    }
    char Text[160];
    std::snprintf(
        Text, sizeof Text,
        "location (%g, %g, %g) is outside the world's range of %.0f on each axis: ignored, nothing moves",
        static_cast<double>(Location.X), static_cast<double>(Location.Y), static_cast<double>(Location.Z),
        static_cast<double>(Collision::MaxCoordinate));
    Diagnostics::Report(EDiagnosticKind::Ignored, Subject, Function, Text);
    return false;
}

void USceneComponent::K2_SetRelativeLocation(FVector NewLocation)
{
    // The range check belongs to the script form; SetRelativeLocation itself takes the value as
    // given.
    if (AcceptsScriptLocation(this, "K2_SetRelativeLocation", NewLocation))
    {
        SetRelativeLocation(NewLocation);
    }
}

void USceneComponent::K2_SetWorldLocation(FVector NewLocation)
{
    if (AcceptsScriptLocation(this, "K2_SetWorldLocation", NewLocation))
    {
        SetWorldLocation(NewLocation);
    }
}

void USceneComponent::RegisterReflection(TClassBuilder<USceneComponent>& B)
{
    UMBRIX_PROPERTY(B, RelativeLocation, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly);
    UMBRIX_PROPERTY(B, RelativeRotation, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly);
    UMBRIX_PROPERTY(B, RelativeScale3D, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly);
    // The flag is read when a rotation is set or the transform is recomputed, so changing it turns
    // nothing by itself.
    UMBRIX_PROPERTY(B, bAbsoluteRotation, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, AttachParent, CPF_Transient);
    UMBRIX_PROPERTY(B, AttachSocketName, CPF_Transient);
    UMBRIX_PROPERTY(B, AttachChildren, CPF_Transient);
    B.Function<&USceneComponent::K2_SetRelativeLocation>("K2_SetRelativeLocation", FUNC_BlueprintCallable,
                                                         {"NewLocation"});
    B.Function<&USceneComponent::K2_SetRelativeRotation>("K2_SetRelativeRotation", FUNC_BlueprintCallable,
                                                         {"NewRotation"});
    B.Function<&USceneComponent::K2_SetWorldLocation>("K2_SetWorldLocation", FUNC_BlueprintCallable,
                                                      {"NewLocation"});
    B.Function<&USceneComponent::K2_GetComponentLocation>("K2_GetComponentLocation", FUNC_BlueprintPure);
    B.Function<&USceneComponent::K2_GetComponentRotation>("K2_GetComponentRotation", FUNC_BlueprintPure);
    B.Function<&USceneComponent::GetForwardVector>("GetForwardVector", FUNC_BlueprintPure);
    B.Function<&USceneComponent::GetAttachParent>("GetAttachParent", FUNC_BlueprintPure);
}
