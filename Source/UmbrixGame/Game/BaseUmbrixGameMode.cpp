#include "UmbrixGame/Game/BaseUmbrixGameMode.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(ABaseUmbrixGameMode, "/Script/UmbrixGame", nullptr, CLASS_None)

ABaseUmbrixGameMode::ABaseUmbrixGameMode(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void ABaseUmbrixGameMode::RegisterReflection(TClassBuilder<ABaseUmbrixGameMode>&)
{
}
