#include "Engine/Input/PlayerInput.h"

#include "Engine/Input/InputSettings.h"
#include "Engine/Object/ClassBuilder.h"

#include <algorithm>

IMPLEMENT_UCLASS(UPlayerInput, "/Script/Engine", "Input", CLASS_Transient)
UMBRIX_DEFER_CLASS_REGISTRATION(UPlayerInput);

namespace
{
// The modifier that a modifier key holds by being pressed; compared no further for that key.
FModifierKeys OwnModifier(const FKey& Key)
{
    FModifierKeys Own;
    Own.bShift = Key == EKeys::LeftShift || Key == EKeys::RightShift;
    Own.bCtrl = Key == EKeys::LeftControl || Key == EKeys::RightControl;
    Own.bAlt = Key == EKeys::LeftAlt || Key == EKeys::RightAlt;
    Own.bCmd = Key == EKeys::LeftCommand || Key == EKeys::RightCommand;
    return Own;
}

bool ModifiersMatch(const FModifierKeys& Wanted, const FModifierKeys& Held, const FModifierKeys& Ignored)
{
    return (Ignored.bShift || Wanted.bShift == Held.bShift) &&
           (Ignored.bCtrl || Wanted.bCtrl == Held.bCtrl) && (Ignored.bAlt || Wanted.bAlt == Held.bAlt) &&
           (Ignored.bCmd || Wanted.bCmd == Held.bCmd);
}
} // namespace

UPlayerInput::UPlayerInput(const FObjectInitializer& Initializer) : Super(Initializer) {}

void UPlayerInput::RegisterReflection(TClassBuilder<UPlayerInput>& B)
{
    UMBRIX_PROPERTY(B, AxisConfig, CPF_None);
    UMBRIX_PROPERTY(B, ActionMappings, CPF_None);
    UMBRIX_PROPERTY(B, AxisMappings, CPF_None);
}

void UPlayerInput::PostInitProperties()
{
    Super::PostInitProperties();
    if (!IsTemplate())
    {
        ForceRebuildingKeyMaps(true);
    }
}

void UPlayerInput::ForceRebuildingKeyMaps(bool bRestoreMappings)
{
    if (bRestoreMappings)
    {
        if (const UInputSettings* Settings = UInputSettings::GetInputSettings())
        {
            AxisConfig = Settings->AxisConfig;
            AxisMappings = Settings->AxisMappings;
            ActionMappings = Settings->ActionMappings;
        }
    }
    ActionKeyMap.clear();
    bKeyMapsBuilt = false;
}

void UPlayerInput::BuildKeyMaps()
{
    ActionKeyMap.clear();
    for (const FInputActionKeyMapping& Mapping : ActionMappings)
    {
        ActionKeyMap[Mapping.Key.GetFName()].push_back({Mapping.ActionName, Mapping.GetModifierKeys()});
    }
    bKeyMapsBuilt = true;
}

const TArray<FName>& UPlayerInput::InputKey(const FKey& Key, const FModifierKeys& Modifiers)
{
    if (!bKeyMapsBuilt)
    {
        BuildKeyMaps();
    }
    Triggered.clear();
    const auto It = ActionKeyMap.find(Key.GetFName());
    if (It == ActionKeyMap.end())
    {
        return Triggered;
    }
    const FModifierKeys Ignored = OwnModifier(Key);
    for (const FActionBinding& Binding : It->second)
    {
        if (ModifiersMatch(Binding.Modifiers, Modifiers, Ignored) &&
            std::find(Triggered.begin(), Triggered.end(), Binding.ActionName) == Triggered.end())
        {
            Triggered.push_back(Binding.ActionName);
        }
    }
    return Triggered;
}
