#include "Engine/World/BoxComponent.h"

#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"

#include <cmath>

IMPLEMENT_UCLASS(UBoxComponent, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(UBoxComponent);

UBoxComponent::UBoxComponent(const FObjectInitializer& Initializer) : Super(Initializer) {}

void UBoxComponent::SetBoxExtent(FVector InBoxExtent)
{
    BoxExtent = InBoxExtent;
    UpdateCollision();
}

FVector UBoxComponent::GetScaledBoxExtent() const
{
    const FVector S = GetComponentScale();
    return FVector(BoxExtent.X * std::abs(S.X), BoxExtent.Y * std::abs(S.Y), BoxExtent.Z * std::abs(S.Z));
}

bool UBoxComponent::GetCollisionShape(FCollisionShape& OutShape) const
{
    OutShape = FCollisionShape::MakeBox(GetScaledBoxExtent());
    return true;
}

void UBoxComponent::RegisterReflection(TClassBuilder<UBoxComponent>& B)
{
    UMBRIX_PROPERTY(B, BoxExtent, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly);
    B.Function<&UBoxComponent::SetBoxExtent>("SetBoxExtent", FUNC_BlueprintCallable, {"InBoxExtent"});
    B.Function<&UBoxComponent::GetScaledBoxExtent>("GetScaledBoxExtent", FUNC_BlueprintPure);
}
