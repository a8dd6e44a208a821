#include "Engine/World/PrimitiveComponent.h"

#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"
#include "Engine/World/World.h"

IMPLEMENT_UCLASS(UPrimitiveComponent, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(UPrimitiveComponent);

UPrimitiveComponent::UPrimitiveComponent(const FObjectInitializer& Initializer) : Super(Initializer) {}

bool UPrimitiveComponent::GetCollisionShape(FCollisionShape&) const
{
    return false;
}

void UPrimitiveComponent::SetCollisionEnabled(bool bEnabled)
{
    bCollisionEnabled = bEnabled;
    UpdateCollision();
}

void UPrimitiveComponent::OnRegister()
{
    Super::OnRegister();
    UpdateCollision();
}

void UPrimitiveComponent::OnUnregister()
{
    if (UWorld* World = GetWorld())
    {
        World->RemoveBlockingPrimitive(*this);
    }
    Super::OnUnregister();
}

void UPrimitiveComponent::OnUpdateTransform()
{
    Super::OnUpdateTransform();
    if (CollisionBody != nullptr)
    {
        if (UWorld* World = GetWorld())
        {
            World->MoveBlockingPrimitive(*this);
        }
    }
}

void UPrimitiveComponent::UpdateCollision()
{
    UWorld* World = GetWorld();
    if (World == nullptr || !IsRegistered())
    {
        return;
    }
    FCollisionShape Shape;
    if (bCollisionEnabled && GetCollisionShape(Shape))
    {
        World->UpdateBlockingPrimitive(*this);
    }
    else
    {
        World->RemoveBlockingPrimitive(*this);
    }
}

void UPrimitiveComponent::RegisterReflection(TClassBuilder<UPrimitiveComponent>& B)
{
    UMBRIX_PROPERTY(B, BoundsScale, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, bSimulatePhysics, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly);
    B.Function<&UPrimitiveComponent::SetSimulatePhysics>("SetSimulatePhysics", FUNC_BlueprintCallable,
                                                         {"bSimulate"});
    B.Function<&UPrimitiveComponent::IsSimulatingPhysics>("IsSimulatingPhysics", FUNC_BlueprintPure);
}
