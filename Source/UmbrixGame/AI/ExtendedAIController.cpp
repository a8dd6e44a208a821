#include "UmbrixGame/AI/ExtendedAIController.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(AExtendedAIController, "/Script/UmbrixGame", nullptr, CLASS_None)

AExtendedAIController::AExtendedAIController(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void AExtendedAIController::RegisterReflection(TClassBuilder<AExtendedAIController>&)
{
}
