#include "UmbrixGame/Character/UmbrixCharacterMovement.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UUmbrixCharacterMovement, "/Script/UmbrixGame", nullptr, CLASS_None)

UUmbrixCharacterMovement::UUmbrixCharacterMovement(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void UUmbrixCharacterMovement::RegisterReflection(TClassBuilder<UUmbrixCharacterMovement>&)
{
}
