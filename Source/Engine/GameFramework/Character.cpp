#include "Engine/GameFramework/Character.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(ACharacter, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(ACharacter);

ACharacter::ACharacter(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void ACharacter::RegisterReflection(TClassBuilder<ACharacter>&)
{
}
