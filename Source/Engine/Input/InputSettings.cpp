/*
 * Keeps the input mappings on the class default object and moves them to and from the input
 * config. The first GetInputSettings call loads them through ReloadConfig, and later calls return
 * the same object without reading again. SaveKeyMappings writes the lists out, then reports
 * bindings that cannot trigger or that clash.
 */
#include "Engine/Input/InputSettings.h"

#include "Engine/Config/ObjectConfig.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/Diagnostics.h"

IMPLEMENT_UCLASS(UInputSettings, "/Script/Engine", "Input", CLASS_Config)
UMBRIX_DEFER_CLASS_REGISTRATION(UInputSettings);

UInputSettings::UInputSettings(const FObjectInitializer& Initializer) : Super(Initializer) {}

void UInputSettings::RegisterReflection(TClassBuilder<UInputSettings>& B)
{
    // CPF_Config marks the three lists as config data; bConfigLoaded is not registered, since it
    // is state of this run.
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
    // Emptied first, so entries from an earlier load cannot survive or be doubled by the new one.
    AxisConfig.clear();
    ActionMappings.clear();
    AxisMappings.clear();
    // Set before loading, so a GetInputSettings call made during the load does not start another.
    // A failed load also counts: it is not retried until someone calls ReloadConfig.
    bConfigLoaded = true;
    return ObjectConfig::LoadConfig(*this);
}

namespace
{
// "Shift+Ctrl+J", "SpaceBar".
FString Chord(const FInputActionKeyMapping& Mapping)
{
    // Modifiers are added in a fixed order: bShift and bCmd with key J give "Shift+Cmd+J".
    FString Text;
    for (const auto& [bOn, Name] :
         {std::pair{Mapping.bShift != 0, "Shift+"}, std::pair{Mapping.bCtrl != 0, "Ctrl+"},
          std::pair{Mapping.bAlt != 0, "Alt+"}, std::pair{Mapping.bCmd != 0, "Cmd+"}})
    {
        if (bOn)
        {
            Text += Name;
        }
    }
    return Text + Mapping.Key.GetFName().ToString();
}

bool SameChord(const FInputActionKeyMapping& A, const FInputActionKeyMapping& B)
{
    return A.Key == B.Key && A.bShift == B.bShift && A.bCtrl == B.bCtrl && A.bAlt == B.bAlt &&
           A.bCmd == B.bCmd;
}

void ReportUnknownKey(const UInputSettings& Settings, const char* Kind, FName Name, const FKey& Key)
{
    // An empty key means unbound and is passed over silently.
    if (Key.IsValid() && EKeys::GetKeyDetails(Key) == nullptr)
    {
        Diagnostics::Report(EDiagnosticKind::Ignored, &Settings, "input settings",
                            FString(Kind) + " '" + Name.ToString() + "' is bound to '" +
                                Key.GetFName().ToString() +
                                "', a key the engine does not know: that binding never triggers");
    }
}
} // namespace

FConfigResult UInputSettings::SaveKeyMappings() const
{
    // The diagnostics below do not alter this result or stop the save.
    FConfigResult Result = ObjectConfig::SaveConfig(*this);
    // What was saved is what the players get; say what of it cannot work as the user meant.
    for (const FInputActionKeyMapping& Mapping : ActionMappings)
    {
        ReportUnknownKey(*this, "action", Mapping.ActionName, Mapping.Key);
    }
    for (const FInputAxisKeyMapping& Mapping : AxisMappings)
    {
        ReportUnknownKey(*this, "axis", Mapping.AxisName, Mapping.Key);
    }
    for (size_t I = 0; I < ActionMappings.size(); ++I)
    {
        // Starting at I + 1 visits each pair once. Three different actions on one chord therefore
        // give three reports, while one action listed twice gives none.
        for (size_t J = I + 1; J < ActionMappings.size(); ++J)
        {
            const FInputActionKeyMapping& A = ActionMappings[I];
            const FInputActionKeyMapping& B = ActionMappings[J];
            if (A.Key.IsValid() && A.ActionName != B.ActionName && SameChord(A, B))
            {
                Diagnostics::Report(EDiagnosticKind::Conflict, this, "input settings",
                                    "actions '" + A.ActionName.ToString() + "' and '" +
                                        B.ActionName.ToString() + "' are both bound to " + Chord(A) +
                                        ": that key triggers both");
            }
        }
    }
    return Result;
}
