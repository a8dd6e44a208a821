/*
 * Keeps the game's own settings beside the engine's and passes the stored volumes on to the sound
 * classes. Construction and reset both run the engine's defaults first and SetGameDefaults second,
 * so they end in the same state. Setting a volume changes only the stored array; it is heard after
 * ApplyVolumeSettings or ApplyAllSettings, which work through the audio settings' default object.
 */
#include "UmbrixGame/Settings/UmbrixGameUserSettings.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UUmbrixGameUserSettings, "/Script/UmbrixGame", nullptr, CLASS_None)

UUmbrixGameUserSettings::UUmbrixGameUserSettings(const FObjectInitializer& Initializer) : Super(Initializer)
{
    // Non-virtual on purpose: only the engine's part, then the game's own defaults.
    UGameUserSettings::ResetToDefaults();
    SetGameDefaults();
}

void UUmbrixGameUserSettings::RegisterReflection(TClassBuilder<UUmbrixGameUserSettings>& B)
{
    UMBRIX_PROPERTY(B, FieldOfView, CPF_Config | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, Sensitivity, CPF_Config | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, bInvertYAxis, CPF_Config | CPF_BlueprintVisible);
    // Not visible to scripts as a property: they go through the two functions below, which check
    // the category.
    UMBRIX_PROPERTY(B, SoundClassVolumes, CPF_Config);
    B.Function<&UUmbrixGameUserSettings::ResetSettings>("ResetSettings", FUNC_BlueprintCallable);
    B.Function<&UUmbrixGameUserSettings::ApplyVolumeSettings>("ApplyVolumeSettings", FUNC_BlueprintCallable);
    B.Function<&UUmbrixGameUserSettings::GetSoundClassVolume>("GetSoundClassVolume", FUNC_BlueprintCallable,
                                                              {"category"});
    B.Function<&UUmbrixGameUserSettings::SetSoundClassVolume>("SetSoundClassVolume", FUNC_BlueprintCallable,
                                                              {"category", "value"});
}

void UUmbrixGameUserSettings::ApplyAllSettings(bool bCheckForCommandLineOverrides)
{
    Super::ApplyAllSettings(bCheckForCommandLineOverrides);
    ApplyVolumeSettings();
}

void UUmbrixGameUserSettings::ResetToDefaults()
{
    Super::ResetToDefaults();
    SetGameDefaults();
}

void UUmbrixGameUserSettings::SetGameDefaults()
{
    FieldOfView = DefaultFieldOfView;
    Sensitivity = DefaultSensitivity;
    bInvertYAxis = false;
    // The array has no initialiser in the class, so this loop also gives it its first values.
    for (float& Volume : SoundClassVolumes)
    {
        Volume = DefaultVolume;
    }
}

void UUmbrixGameUserSettings::ResetSettings()
{
    ResetToDefaults();
}

void UUmbrixGameUserSettings::ApplyVolumeSettings()
{
    UUmbrixGameAudioSettings* Audio = GetMutableDefault<UUmbrixGameAudioSettings>();
    if (Audio == nullptr)
    {
        return;
    }
    // The order matters where names overlap: with SFX at 0.5 and SFXForced at 1, a class matching
    // just these two ends at 1.
    for (int32 Category = 0; Category < EMySoundClass::MAX; ++Category)
    {
        Audio->ApplySoundClassVolume(Category, SoundClassVolumes[Category]);
    }
}

float UUmbrixGameUserSettings::GetSoundClassVolume(EMySoundClass::Type category)
{
    // The enum is unsigned, so the upper bound is the only check the index needs.
    return category < EMySoundClass::MAX ? SoundClassVolumes[category] : 0.f;
}

void UUmbrixGameUserSettings::SetSoundClassVolume(EMySoundClass::Type category, float value)
{
    if (category < EMySoundClass::MAX)
    {
        SoundClassVolumes[category] = value;
    }
}
