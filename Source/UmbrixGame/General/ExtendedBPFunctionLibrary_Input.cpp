/*
 * Converts input events to FInputData and reads, edits and saves the key mappings held by the
 * input settings object. Actions and axes live in two lists of different types, which one search
 * template serves through a pair of overloads. GetKeyBinding and RebindKey use that same search,
 * so a name and index read with one address the same entry in the other while the list is
 * unchanged. Edits stay in the settings object's lists until SaveKeyBindings writes them.
 */
#include "Engine/Core/StringUtil.h"
#include "Engine/Input/InputSettings.h"
#include "Engine/Input/PlayerInput.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/ObjectIterator.h"
#include "UmbrixGame/General/ExtendedBPFunctionLibrary.h"

void UExtendedBPFunctionLibrary::RegisterInputFunctions(TClassBuilder<UExtendedBPFunctionLibrary>& B)
{
    B.Function<&UExtendedBPFunctionLibrary::GetKeyInputData>("GetKeyInputData", FUNC_BlueprintPure,
                                                             {"KeyEvent"});
    B.Function<&UExtendedBPFunctionLibrary::GetAxisInputData>("GetAxisInputData", FUNC_BlueprintPure,
                                                              {"AxisEvent"});
    B.Function<&UExtendedBPFunctionLibrary::GetMouseInputData>("GetMouseInputData", FUNC_BlueprintPure,
                                                               {"MouseEvent"});
    B.Function<&UExtendedBPFunctionLibrary::GetKeyName>("GetKeyName", FUNC_BlueprintPure, {"Key"});
    B.Function<&UExtendedBPFunctionLibrary::IsGamepadKey>("IsGamepadKey", FUNC_BlueprintPure, {"Key"});
    B.Function<&UExtendedBPFunctionLibrary::IsKey>("IsKey", FUNC_BlueprintPure, {"KeyEvent", "ActionName"});
    B.Function<&UExtendedBPFunctionLibrary::GetKeyBinding>("GetKeyBinding", FUNC_BlueprintPure,
                                                           {"Name", "IsAxis", "Index", "Found", "KeyData"});
    B.Function<&UExtendedBPFunctionLibrary::RebindKey>("RebindKey", FUNC_BlueprintCallable,
                                                       {"KeyData", "Index"});
    B.Function<&UExtendedBPFunctionLibrary::SaveKeyBindings>("SaveKeyBindings", FUNC_BlueprintCallable);
}

namespace
{
// A mapping's name, as text, against a name given by a script.
bool NameMatches(FName MappingName, const FString& Name)
{
    return StringUtil::EqualsIgnoreCase(MappingName.ToString(), Name);
}

// The two mapping types hold their name in different fields; this overload pair lets FindBinding
// read either one the same way.
FName MappingName(const FInputActionKeyMapping& Mapping)
{
    return Mapping.ActionName;
}
FName MappingName(const FInputAxisKeyMapping& Mapping)
{
    return Mapping.AxisName;
}

// The Index-th mapping of List named Name (counting only those), or null.
template <typename TMapping>
TMapping* FindBinding(TArray<TMapping>& List, const FString& Name, int32 Index)
{
    // Match counts the earlier mappings with this name, so Index is zero-based: in a list named
    // Jump, Fire, Jump, index 1 of Jump is the third entry. A negative index or one past the last
    // match gives null. The result points into the list itself, so callers can write through it,
    // but should not keep it once the list changes.
    int32 Match = 0;
    for (TMapping& Mapping : List)
    {
        if (NameMatches(MappingName(Mapping), Name))
        {
            if (Match == Index)
            {
                return &Mapping;
            }
            ++Match;
        }
    }
    return nullptr;
}

// Fills in what the three event kinds share. The fields not set here keep the values a new
// FInputData starts with, and callers add modifiers, a name or a different scale afterwards.
FInputData KeyOnly(const FKey& Key, bool bIsAxis)
{
    FInputData Data;
    Data.Key = Key;
    Data.Scale = 1.f;
    Data.IsAxis = bIsAxis;
    return Data;
}
} // namespace

FInputData UExtendedBPFunctionLibrary::GetKeyInputData(const FKeyEvent& KeyEvent)
{
    FInputData Data = KeyOnly(KeyEvent.GetKey(), false);
    Data.bShift = KeyEvent.IsShiftDown();
    Data.bCtrl = KeyEvent.IsControlDown();
    Data.bAlt = KeyEvent.IsAltDown();
    Data.bCmd = KeyEvent.IsCommandDown();
    return Data;
}

FInputData UExtendedBPFunctionLibrary::GetAxisInputData(const FAnalogInputEvent& AxisEvent)
{
    return KeyOnly(AxisEvent.GetKey(), true);
}

FInputData UExtendedBPFunctionLibrary::GetMouseInputData(const FPointerEvent& MouseEvent)
{
    return KeyOnly(MouseEvent.GetEffectingButton(), false);
}

FText UExtendedBPFunctionLibrary::GetKeyName(const FKey& Key)
{
    return Key.GetDisplayName();
}

bool UExtendedBPFunctionLibrary::IsGamepadKey(const FKey& Key)
{
    return Key.IsGamepadKey();
}

bool UExtendedBPFunctionLibrary::IsKey(const FKeyEvent& KeyEvent, FString ActionName)
{
    const UInputSettings* Settings = UInputSettings::GetInputSettings();
    if (Settings == nullptr)
    {
        return false;
    }
    const FModifierKeys Held = KeyEvent.GetModifierKeys();
    for (const FInputActionKeyMapping& Mapping : Settings->ActionMappings)
    {
        // All three conditions must hold for the same mapping, and the search continues after a
        // miss because an action can have several. The modifiers must be equal, not just included:
        // a mapping on Ctrl+S does not match S pressed with Ctrl and Shift.
        if (Mapping.Key.GetFName() == KeyEvent.GetKey().GetFName() &&
            NameMatches(Mapping.ActionName, ActionName) && Mapping.GetModifierKeys() == Held)
        {
            return true;
        }
    }
    return false;
}

void UExtendedBPFunctionLibrary::GetKeyBinding(FString Name, bool IsAxis, int32 Index, bool& Found,
                                               FInputData& KeyData)
{
    // Cleared first, so every path that finds nothing can simply return.
    Found = false;
    UInputSettings* Settings = UInputSettings::GetInputSettings();
    if (Settings == nullptr)
    {
        return;
    }
    if (IsAxis)
    {
        if (const FInputAxisKeyMapping* Mapping = FindBinding(Settings->AxisMappings, Name, Index))
        {
            // Assigning a whole new struct drops whatever the caller's KeyData held before, such
            // as modifiers from an earlier action. KeyOnly sets the scale to 1, so the mapping's
            // own scale has to be copied after it.
            KeyData = KeyOnly(Mapping->Key, true);
            KeyData.ActionName = Mapping->AxisName.ToString();
            KeyData.Scale = Mapping->Scale;
            Found = true;
        }
        return;
    }
    if (const FInputActionKeyMapping* Mapping = FindBinding(Settings->ActionMappings, Name, Index))
    {
        // As for an axis, the struct is replaced first; here the modifiers are copied and the
        // scale stays at 1.
        KeyData = KeyOnly(Mapping->Key, false);
        KeyData.ActionName = Mapping->ActionName.ToString();
        KeyData.bShift = Mapping->bShift;
        KeyData.bCtrl = Mapping->bCtrl;
        KeyData.bAlt = Mapping->bAlt;
        KeyData.bCmd = Mapping->bCmd;
        Found = true;
    }
}

void UExtendedBPFunctionLibrary::RebindKey(FInputData KeyData, int32 Index)
{
    UInputSettings* Settings = UInputSettings::GetInputSettings();
    if (Settings == nullptr)
    {
        return;
    }
    if (KeyData.IsAxis)
    {
        // For an axis, ActionName carries the axis name, just as GetKeyBinding fills it, so a
        // result from there can be given a new key and passed back with the same index.
        if (FInputAxisKeyMapping* Mapping = FindBinding(Settings->AxisMappings, KeyData.ActionName, Index))
        {
            Mapping->Key = KeyData.Key;
            Mapping->Scale = KeyData.Scale;
        }
        return;
    }
    if (FInputActionKeyMapping* Mapping = FindBinding(Settings->ActionMappings, KeyData.ActionName, Index))
    {
        // The key and all four modifiers are replaced together, so a modifier that is not set in
        // KeyData is removed from the mapping. Data from GetKeyInputData has these fields ready,
        // but the caller must add ActionName, which the search above relies on.
        Mapping->Key = KeyData.Key;
        Mapping->bShift = KeyData.bShift;
        Mapping->bCtrl = KeyData.bCtrl;
        Mapping->bAlt = KeyData.bAlt;
        Mapping->bCmd = KeyData.bCmd;
    }
}

void UExtendedBPFunctionLibrary::SaveKeyBindings()
{
    const UInputSettings* Settings = UInputSettings::GetInputSettings();
    if (Settings == nullptr)
    {
        return;
    }
    Settings->SaveKeyMappings().Report();
    // The loop runs whatever the save reported, so player inputs are told to rebuild even when the
    // file could not be written.
    for (TObjectIterator<UPlayerInput> It; It; ++It)
    {
        It->ForceRebuildingKeyMaps(true);
    }
}
