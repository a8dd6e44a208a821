/*
 * Writes a volume into the sound classes that belong to a category. The index form only looks up
 * the category's name and passes it to the name form, which walks the main audio device's list.
 * Because names match by substring, categories can overlap: a class that matches "SFXForced" also
 * matches "SFX", and the last call decides its volume.
 */
#include "UmbrixGame/Settings/UmbrixGameAudioSettings.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/Registry.h"
#include "Engine/Settings/AudioDevice.h"
#include "Engine/Settings/SoundClass.h"

// Listed in enumerator order, since ApplySoundClassVolume finds the name by position.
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

void UUmbrixGameAudioSettings::ApplySoundClassVolume(int32 category, float volume)
{
    const UEnum* Categories = Registry::FindEnum("EMySoundClass");
    if (Categories == nullptr)
    {
        return;
    }
    ApplySoundClassVolumeByName(Categories->GetNameStringByIndex(category), volume);
}

void UUmbrixGameAudioSettings::ApplySoundClassVolumeByName(const FString& name, float volume)
{
    FAudioDevice* Device = GetMainAudioDevice();
    if (Device == nullptr)
    {
        return;
    }
    for (const TWeakObjectPtr<USoundClass>& Entry : Device->GetSoundClasses())
    {
        USoundClass* SoundClass = Entry.Get();
        // Entries are weak, so a sound class that is gone yields null and is skipped.
        if (SoundClass != nullptr && StringUtil::ContainsIgnoreCase(SoundClass->GetFullName(), name))
        {
            SoundClass->Properties.Volume = volume;
        }
    }
}
