#include "Engine/World/SceneComponent.h"

#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"

IMPLEMENT_UCLASS(USceneComponent, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(USceneComponent);

USceneComponent::USceneComponent(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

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

void USceneComponent::UpdateComponentToWorld()
{
    ComponentToWorld = FTransform(RelativeRotation, RelativeLocation, RelativeScale3D);
}

void USceneComponent::RegisterReflection(TClassBuilder<USceneComponent>& B)
{
    UMBRIX_PROPERTY(B, RelativeLocation, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly);
    UMBRIX_PROPERTY(B, RelativeRotation, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly);
    UMBRIX_PROPERTY(B, RelativeScale3D, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly);
    UMBRIX_PROPERTY(B, bAbsoluteRotation, CPF_Edit | CPF_BlueprintVisible);
    B.Function<&USceneComponent::K2_SetRelativeLocation>("K2_SetRelativeLocation", FUNC_BlueprintCallable,
                                                        {"NewLocation"});
    B.Function<&USceneComponent::K2_SetRelativeRotation>("K2_SetRelativeRotation", FUNC_BlueprintCallable,
                                                        {"NewRotation"});
    B.Function<&USceneComponent::K2_GetComponentLocation>("K2_GetComponentLocation", FUNC_BlueprintPure);
    B.Function<&USceneComponent::GetForwardVector>("GetForwardVector", FUNC_BlueprintPure);
}
