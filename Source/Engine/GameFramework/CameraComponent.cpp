/*
 * Makes a camera component that is active by default and reports its world transform and lens
 * settings as a view. The settings are reflected, so they can be edited and read by scripts.
 */
#include "Engine/GameFramework/CameraComponent.h"

#include "Engine/GameFramework/Pawn.h"
#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UCameraComponent, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(UCameraComponent);

UCameraComponent::UCameraComponent(const FObjectInitializer& Initializer) : Super(Initializer)
{
    bAutoActivate = true;
}

void UCameraComponent::GetCameraView(float, FMinimalViewInfo& DesiredView)
{
    if (bUsePawnControlRotation)
    {
        if (const APawn* Pawn = Cast<APawn>(GetOwner()))
        {
            // Written to the component itself, so the turn outlasts this call. It must come before
            // the reads below, which pick the new rotation up. Without an owning pawn the camera
            // keeps its own rotation.
            SetWorldRotation(Pawn->GetViewRotation());
        }
    }
    DesiredView.Location = GetComponentLocation();
    DesiredView.Rotation = GetComponentRotation();
    DesiredView.FOV = FieldOfView;
    DesiredView.AspectRatio = AspectRatio;
    DesiredView.bConstrainAspectRatio = bConstrainAspectRatio;
}

void UCameraComponent::RegisterReflection(TClassBuilder<UCameraComponent>& B)
{
    UMBRIX_PROPERTY(B, FieldOfView, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, AspectRatio, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, bConstrainAspectRatio, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, bUsePawnControlRotation, CPF_Edit | CPF_BlueprintVisible);
}
