#pragma once

// UUmbrixGameUserSettings: the game's persistent user settings. On top of the engine's video
// settings it keeps a field of view, a mouse sensitivity, a Y-axis inversion switch (stored for
// scripts, never read by native code) and one volume per sound category. Everything is saved by
// the engine's save in the user settings file, section "/Script/UmbrixGame.UmbrixGameUserSettings".

#include "Engine/Settings/GameUserSettings.h"
#include "UmbrixGame/Settings/UmbrixGameAudioSettings.h"

class UUmbrixGameUserSettings : public UGameUserSettings
{
    DECLARE_UCLASS(UUmbrixGameUserSettings, UGameUserSettings)

public:
    static constexpr float DefaultFieldOfView = 105.f;
    static constexpr float DefaultSensitivity = 1.f;
    static constexpr float DefaultVolume = 1.f;

    // Starts as a reset object: the engine's defaults, then the game's.
    explicit UUmbrixGameUserSettings(const FObjectInitializer& Initializer);

    // The engine applies and saves first; then the six volumes go to the sound classes.
    void ApplyAllSettings(bool bCheckForCommandLineOverrides) override;
    // The engine's defaults first, then the game's four settings.
    void ResetToDefaults() override;

    // Restores every default in memory (through the virtual ResetToDefaults); neither applies
    // nor saves.
    void ResetSettings();
    // Pushes the six stored volumes to the sound classes, Master to UI in that order. Does not save.
    void ApplyVolumeSettings();
    // The stored volume of a category; 0.0 for MAX or any value beyond it.
    float GetSoundClassVolume(EMySoundClass::Type category);
    // Stores a category's volume (unclamped); ignored for MAX or beyond. Neither applies nor saves.
    void SetSoundClassVolume(EMySoundClass::Type category, float value);

    // Horizontal field of view, degrees.
    float FieldOfView = DefaultFieldOfView;
    // Mouse look multiplier (1.0: as the engine reports the mouse).
    float Sensitivity = DefaultSensitivity;
    bool bInvertYAxis = false;
    // Linear volume per category, indexed by EMySoundClass.
    float SoundClassVolumes[EMySoundClass::MAX];

private:
    void SetGameDefaults();
};
