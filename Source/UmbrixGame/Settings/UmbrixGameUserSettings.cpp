#include "UmbrixGame/Settings/UmbrixGameUserSettings.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UUmbrixGameUserSettings, "/Script/UmbrixGame", nullptr, CLASS_None)

UUmbrixGameUserSettings::UUmbrixGameUserSettings(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void UUmbrixGameUserSettings::RegisterReflection(TClassBuilder<UUmbrixGameUserSettings>&)
{
}
