#include "Engine/Input/InputSettings.h"

#include "Engine/Config/ObjectConfig.h"
#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UInputSettings, "/Script/Engine", "Input", CLASS_Config)
UMBRIX_DEFER_CLASS_REGISTRATION(UInputSettings);

UInputSettings::UInputSettings(const FObjectInitializer& Initializer) : Super(Initializer) {}

void UInputSettings::RegisterReflection(TClassBuilder<UInputSettings>& B)
{
    UMBRIX_PROPERTY(B, AxisConfig, CPF_Config);
    UMBRIX_PROPERTY(B, ActionMappings, CPF_Config);
    UMBRIX_PROPERTY(B, AxisMappings, CPF_Config);
}

UInputSettings* UInputSettings::GetInputSettings()
{
    UInputSettings* Settings = GetMutableDefault<UInputSettings>();
    if (Settings != nullptr && !Settings->bConfigLoaded)
    {
        Settings->ReloadConfig().Report();
    }
    return Settings;
}

FConfigResult UInputSettings::ReloadConfig()
{
    AxisConfig.clear();
    ActionMappings.clear();
    AxisMappings.clear();
    bConfigLoaded = true;
    return ObjectConfig::LoadConfig(*this);
}

FConfigResult UInputSettings::SaveKeyMappings() const
{
    return ObjectConfig::SaveConfig(*this);
}
