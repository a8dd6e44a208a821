/*
 * Registers an actor component class that adds no reflected properties and no behaviour of its own
 * to its base.
 */
#include "Engine/AI/PawnActionsComponent.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UPawnActionsComponent, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(UPawnActionsComponent);

UPawnActionsComponent::UPawnActionsComponent(const FObjectInitializer& Initializer) : Super(Initializer) {}

void UPawnActionsComponent::RegisterReflection(TClassBuilder<UPawnActionsComponent>&) {}
