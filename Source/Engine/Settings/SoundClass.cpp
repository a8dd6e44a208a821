#include "Engine/Settings/SoundClass.h"

#include "Engine/Settings/AudioDevice.h"

IMPLEMENT_USTRUCT(FSoundClassProperties, "/Script/Engine")

void FSoundClassProperties::RegisterReflection(TStructBuilder<FSoundClassProperties>& B)
{
    constexpr EPropertyFlags Flags = CPF_Edit | CPF_BlueprintVisible;
    UMBRIX_PROPERTY(B, Volume, Flags);
    UMBRIX_PROPERTY(B, Pitch, Flags);
}

IMPLEMENT_UCLASS(USoundClass, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(USoundClass);

USoundClass::USoundClass(const FObjectInitializer& Initializer) : Super(Initializer) {}

void USoundClass::RegisterReflection(TClassBuilder<USoundClass>& B)
{
    UMBRIX_PROPERTY(B, Properties, CPF_Edit | CPF_BlueprintVisible);
}

void USoundClass::PostInitProperties()
{
    Super::PostInitProperties();
    if (!IsTemplate())
    {
        if (FAudioDevice* Device = GetMainAudioDevice())
        {
            Device->RegisterSoundClass(this);
        }
    }
}

void USoundClass::BeginDestroy()
{
    if (FAudioDevice* Device = GetMainAudioDevice(/*bCreateIfNeeded=*/false))
    {
        Device->UnregisterSoundClass(this);
    }
    Super::BeginDestroy();
}
