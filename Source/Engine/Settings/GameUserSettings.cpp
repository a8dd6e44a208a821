#include "Engine/Settings/GameUserSettings.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UGameUserSettings, "/Script/Engine", "GameUserSettings", CLASS_Config)
UMBRIX_DEFER_CLASS_REGISTRATION(UGameUserSettings);

UGameUserSettings::UGameUserSettings(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void UGameUserSettings::RegisterReflection(TClassBuilder<UGameUserSettings>&)
{
}
