#include "UmbrixGame/Settings/UmbrixGameAudioSettings.h"

#include "Engine/Object/ClassBuilder.h"

UMBRIX_IMPLEMENT_NAMESPACED_ENUM(EMySoundClass::Type, "EMySoundClass", "/Script/UmbrixGame",
                                 {"Master", "Music", "SFX", "SFXForced", "Voice", "UI", "MAX"})

IMPLEMENT_UCLASS(UUmbrixGameAudioSettings, "/Script/UmbrixGame", nullptr, CLASS_None)

UUmbrixGameAudioSettings::UUmbrixGameAudioSettings(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void UUmbrixGameAudioSettings::RegisterReflection(TClassBuilder<UUmbrixGameAudioSettings>& B)
{
    B.Enum(StaticEnum<EMySoundClass::Type>());
}
