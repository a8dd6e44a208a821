#include "Engine/AI/BTTask_MoveTo.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UBTTask_MoveTo, "/Script/Engine", "Game", CLASS_Config)
UMBRIX_DEFER_CLASS_REGISTRATION(UBTTask_MoveTo);

UBTTask_MoveTo::UBTTask_MoveTo(const FObjectInitializer& Initializer) : Super(Initializer) {}

void UBTTask_MoveTo::RegisterReflection(TClassBuilder<UBTTask_MoveTo>&) {}
