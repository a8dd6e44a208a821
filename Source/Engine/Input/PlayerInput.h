#pragma once

// UPlayerInput: one player's input state. It holds its own copies of the input settings' three
// lists (so a player's bindings can differ from the project's until they are restored), and key
// maps built from them on the first input after a rebuild: for each key, the actions it
// triggers with their modifiers. Input processing is a hash lookup by key and a scan of that
// key's few bindings; it allocates nothing once the maps are built.
//
// A player controller owns one (a reflected property, created with the controller as its
// outer); tests create them directly.

#include "Engine/Input/InputMappings.h"
#include "Engine/Object/Object.h"

#include <unordered_map>

class UPlayerInput : public UObject
{
    DECLARE_UCLASS(UPlayerInput, UObject)

public:
    explicit UPlayerInput(const FObjectInitializer& Initializer);

    // A new player input starts with the settings' mappings.
    void PostInitProperties() override;

    // Empties the key maps (they are built again on the next input); with bRestoreMappings,
    // first replaces the three lists with copies of the input settings' lists, dropping any
    // change made on this object.
    void ForceRebuildingKeyMaps(bool bRestoreMappings = false);

    // The actions a press of Key triggers with these modifiers held, each named once, in mapping
    // order. Modifiers match exactly: a mapping without Shift does not fire while Shift is held.
    // A modifier key's own modifier is not compared (pressing LeftShift holds Shift), so an
    // action can be bound to a modifier key itself. The result is valid until the next call.
    const TArray<FName>& InputKey(const FKey& Key, const FModifierKeys& Modifiers);

    // Whether the key maps are built (for tests of the lazy build).
    bool AreKeyMapsBuilt() const { return bKeyMapsBuilt; }

    TArray<FInputAxisConfigEntry> AxisConfig;
    TArray<FInputActionKeyMapping> ActionMappings;
    TArray<FInputAxisKeyMapping> AxisMappings;

private:
    struct FActionBinding
    {
        FName ActionName;
        FModifierKeys Modifiers;
    };
    void BuildKeyMaps();

    std::unordered_map<FName, TArray<FActionBinding>> ActionKeyMap;
    bool bKeyMapsBuilt = false;
    TArray<FName> Triggered;
};
