#include "UmbrixGame/Character/UmbrixBaseCharacter.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(AUmbrixBaseCharacter, "/Script/UmbrixGame", nullptr, CLASS_None)

AUmbrixBaseCharacter::AUmbrixBaseCharacter(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void AUmbrixBaseCharacter::RegisterReflection(TClassBuilder<AUmbrixBaseCharacter>&)
{
}
