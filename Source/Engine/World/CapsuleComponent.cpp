#include "Engine/World/CapsuleComponent.h"

#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_UCLASS(UCapsuleComponent, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(UCapsuleComponent);

UCapsuleComponent::UCapsuleComponent(const FObjectInitializer& Initializer) : Super(Initializer) {}

void UCapsuleComponent::InitCapsuleSize(float NewRadius, float NewHalfHeight)
{
    CapsuleRadius = std::max(0.f, NewRadius);
    CapsuleHalfHeight = std::max(CapsuleRadius, NewHalfHeight);
}

void UCapsuleComponent::SetCapsuleSize(float NewRadius, float NewHalfHeight)
{
    InitCapsuleSize(NewRadius, NewHalfHeight);
    UpdateCollision();
}

float UCapsuleComponent::GetScaledCapsuleRadius() const
{
    const FVector S = GetComponentScale();
    return CapsuleRadius * std::min(std::abs(S.X), std::abs(S.Y));
}

float UCapsuleComponent::GetScaledCapsuleHalfHeight() const
{
    return CapsuleHalfHeight * std::abs(GetComponentScale().Z);
}

bool UCapsuleComponent::GetCollisionShape(FCollisionShape& OutShape) const
{
    OutShape = FCollisionShape::MakeCapsule(GetScaledCapsuleRadius(), GetScaledCapsuleHalfHeight());
    return true;
}

void UCapsuleComponent::RegisterReflection(TClassBuilder<UCapsuleComponent>& B)
{
    UMBRIX_PROPERTY(B, CapsuleHalfHeight, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly);
    UMBRIX_PROPERTY(B, CapsuleRadius, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly);
    B.Function<&UCapsuleComponent::SetCapsuleSize>("SetCapsuleSize", FUNC_BlueprintCallable,
                                                   {"InRadius", "InHalfHeight"});
    B.Function<&UCapsuleComponent::GetScaledCapsuleHalfHeight>("GetScaledCapsuleHalfHeight",
                                                               FUNC_BlueprintPure);
    B.Function<&UCapsuleComponent::GetScaledCapsuleRadius>("GetScaledCapsuleRadius", FUNC_BlueprintPure);
}
