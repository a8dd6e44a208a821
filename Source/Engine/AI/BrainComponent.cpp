/*
 * Registers the brain component class with the object system; it adds no properties, so
 * RegisterReflection has nothing to do.
 */
#include "Engine/AI/BrainComponent.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UBrainComponent, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(UBrainComponent);

UBrainComponent::UBrainComponent(const FObjectInitializer& Initializer) : Super(Initializer) {}

void UBrainComponent::RegisterReflection(TClassBuilder<UBrainComponent>&) {}
