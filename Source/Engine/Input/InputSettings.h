#pragma once

// UInputSettings: the project's input mappings, the single source of truth while the game
// runs. Only the class default object is used (GetInputSettings); it is loaded from the input
// config (config name "Input": Content/Config/DefaultInput.ini below the user's Input.ini,
// section "/Script/Engine.InputSettings") the first time anyone asks for it. Player input
// objects take copies of the lists; changes reach them when they rebuild their key maps.

#include "Engine/Config/ConfigResult.h"
#include "Engine/Input/InputMappings.h"
#include "Engine/Object/Object.h"

class UInputSettings : public UObject
{
    DECLARE_UCLASS(UInputSettings, UObject)

public:
    explicit UInputSettings(const FObjectInitializer& Initializer);

    // The default object, loaded from the input config on first use.
    static UInputSettings* GetInputSettings();

    // Empties the three lists and reads them again from the input config (for tests, and for
    // the runner after it changed the config folder).
    FConfigResult ReloadConfig();
    // Writes the three lists into the user's input file.
    FConfigResult SaveKeyMappings() const;

    TArray<FInputAxisConfigEntry> AxisConfig;
    TArray<FInputActionKeyMapping> ActionMappings;
    TArray<FInputAxisKeyMapping> AxisMappings;

private:
    bool bConfigLoaded = false;
};
