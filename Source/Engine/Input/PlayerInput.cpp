/*
 * Turns raw key and axis reports into action names and axis values for one player. It copies the
 * mappings from UInputSettings, then builds a map from key to actions when InputKey first needs
 * it. SetKeyDown and InputAxis record the state of each key, which GetKeyValue and GetAxisValue
 * read on demand. EndFrame clears mouse motion, so it has to run after the frame's axis values
 * have been read.
 */
#include "Engine/Input/PlayerInput.h"

#include "Engine/Input/InputSettings.h"
#include "Engine/Object/ClassBuilder.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_UCLASS(UPlayerInput, "/Script/Engine", "Input", CLASS_Transient)
UMBRIX_DEFER_CLASS_REGISTRATION(UPlayerInput);

namespace
{
// The modifier that a modifier key holds by being pressed; compared no further for that key.
FModifierKeys OwnModifier(const FKey& Key)
{
    // Stays all false for a key that is not a modifier, so nothing is ignored for it.
    FModifierKeys Own;
    Own.bShift = Key == EKeys::LeftShift || Key == EKeys::RightShift;
    Own.bCtrl = Key == EKeys::LeftControl || Key == EKeys::RightControl;
    Own.bAlt = Key == EKeys::LeftAlt || Key == EKeys::RightAlt;
    Own.bCmd = Key == EKeys::LeftCommand || Key == EKeys::RightCommand;
    return Own;
}

bool ModifiersMatch(const FModifierKeys& Wanted, const FModifierKeys& Held, const FModifierKeys& Ignored)
{
    // Modifiers must match exactly: J bound alone does not fire while Shift is held. For LeftShift
    // itself bShift is ignored, so a plain LeftShift binding fires whether or not the event
    // already counts Shift as held, but not with Ctrl down.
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
    // Templates keep empty lists and do not cause the settings to load.
    if (!IsTemplate())
    {
        ForceRebuildingKeyMaps(true);
    }
}

void UPlayerInput::ForceRebuildingKeyMaps(bool bRestoreMappings)
{
    // With false, the object's own lists are kept, including changes made to them, and just the
    // map is dropped.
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
    // The next InputKey rebuilds the map. Code that edits ActionMappings must come through here,
    // or InputKey goes on using the old bindings; the axis lists are read directly and need no
    // rebuild.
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
    // The result is a shared member, so the next InputKey call overwrites what an earlier caller
    // still refers to.
    Triggered.clear();
    const auto It = ActionKeyMap.find(Key.GetFName());
    if (It == ActionKeyMap.end())
    {
        return Triggered;
    }
    const FModifierKeys Ignored = OwnModifier(Key);
    for (const FActionBinding& Binding : It->second)
    {
        // An action whose mappings match more than once is listed once, at its first place in
        // mapping order.
        if (ModifiersMatch(Binding.Modifiers, Modifiers, Ignored) &&
            std::find(Triggered.begin(), Triggered.end(), Binding.ActionName) == Triggered.end())
        {
            Triggered.push_back(Binding.ActionName);
        }
    }
    return Triggered;
}

UPlayerInput::FKeyState& UPlayerInput::FindOrAddKeyState(const FKey& Key)
{
    for (FKeyState& State : KeyStates)
    {
        if (State.Key == Key)
        {
            return State;
        }
    }
    FKeyState& Added = KeyStates.emplace_back();
    Added.Key = Key;
    // The mouse reports motion; sticks and triggers report where they are.
    Added.bRelative = Key.IsFloatAxis() && !Key.IsGamepadKey();
    return Added;
}

const UPlayerInput::FKeyState* UPlayerInput::FindKeyState(const FKey& Key) const
{
    for (const FKeyState& State : KeyStates)
    {
        if (State.Key == Key)
        {
            return &State;
        }
    }
    return nullptr;
}

void UPlayerInput::SetKeyDown(const FKey& Key, bool bDown)
{
    // Releasing a key that was never seen adds no entry.
    if (bDown || FindKeyState(Key) != nullptr)
    {
        FindOrAddKeyState(Key).bDown = bDown;
    }
}

bool UPlayerInput::IsKeyDown(const FKey& Key) const
{
    const FKeyState* State = FindKeyState(Key);
    return State != nullptr && State->bDown;
}

void UPlayerInput::InputAxis(const FKey& Key, float Delta)
{
    // A NaN or infinity would spoil the running sum and each axis that reads it.
    if (!std::isfinite(Delta))
    {
        return;
    }
    FKeyState& State = FindOrAddKeyState(Key);
    // Mouse reports of 3 and 4 in one frame give 7; stick reports of 0.3 and then 0.5 give 0.5.
    State.Value = State.bRelative ? State.Value + Delta : Delta;
}

float UPlayerInput::ShapeAxisValue(float Raw, const FInputAxisProperties& Properties)
{
    float Magnitude = std::fabs(Raw);
    if (Magnitude < Properties.DeadZone)
    {
        return 0.f;
    }
    // Stretches what lies beyond the dead zone back to start at 0, so there is no jump at its
    // edge. With DeadZone 0.2, raw 0.6 becomes 0.4 / 0.8 = 0.5, and Exponent 2 makes that 0.25.
    // The upper bound avoids dividing by zero at 1.
    if (Properties.DeadZone > 0.f && Properties.DeadZone < 1.f)
    {
        Magnitude = (Magnitude - Properties.DeadZone) / (1.f - Properties.DeadZone);
    }
    if (Properties.Exponent != 1.f)
    {
        Magnitude = std::pow(Magnitude, Properties.Exponent);
    }
    // The sign returns only now, because pow gives NaN for a negative base with a fractional
    // exponent.
    float Shaped = std::copysign(Magnitude, Raw) * Properties.Sensitivity;
    return Properties.bInvert ? -Shaped : Shaped;
}

float UPlayerInput::GetKeyValue(const FKey& Key) const
{
    const FKeyState* State = FindKeyState(Key);
    if (State == nullptr)
    {
        return 0.f;
    }
    if (!Key.IsFloatAxis())
    {
        return State->bDown ? 1.f : 0.f;
    }
    for (const FInputAxisConfigEntry& Entry : AxisConfig)
    {
        // The first entry for the key wins. Without one the raw value is returned, with no default
        // dead zone.
        if (Entry.AxisKeyName == Key.GetFName())
        {
            return ShapeAxisValue(State->Value, Entry.AxisProperties);
        }
    }
    return State->Value;
}

float UPlayerInput::GetAxisValue(FName AxisName) const
{
    float Value = 0.f;
    for (const FInputAxisKeyMapping& Mapping : AxisMappings)
    {
        if (Mapping.AxisName == AxisName)
        {
            // Contributions add up without a clamp: two held keys with scales 1 and -1 cancel to
            // 0, while two with scale 1 give 2.
            Value += Mapping.Scale * GetKeyValue(Mapping.Key);
        }
    }
    return Value;
}

void UPlayerInput::EndFrame()
{
    for (FKeyState& State : KeyStates)
    {
        // Stick positions and held keys carry over to the next frame until a new report changes
        // them.
        if (State.bRelative)
        {
            State.Value = 0.f;
        }
    }
}
