#include "Engine/World/PrimitiveComponent.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UPrimitiveComponent, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(UPrimitiveComponent);

UPrimitiveComponent::UPrimitiveComponent(const FObjectInitializer& Initializer) : Super(Initializer) {}

void UPrimitiveComponent::RegisterReflection(TClassBuilder<UPrimitiveComponent>& B)
{
    UMBRIX_PROPERTY(B, BoundsScale, CPF_Edit | CPF_BlueprintVisible);
}
