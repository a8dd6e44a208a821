#include "Engine/GameFramework/PhysicsHandleComponent.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UPhysicsHandleComponent, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(UPhysicsHandleComponent);

UPhysicsHandleComponent::UPhysicsHandleComponent(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void UPhysicsHandleComponent::RegisterReflection(TClassBuilder<UPhysicsHandleComponent>&)
{
}
