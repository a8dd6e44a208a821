#pragma once

// UPlayerInput: one player's input state. It holds its own copies of the input settings' three
// lists (so a player's bindings can differ from the project's until they are restored), and key
// maps built from them on the first input after a rebuild: for each key, the actions it
// triggers with their modifiers. Input processing is a hash lookup by key and a scan of that
// key's few bindings; it allocates nothing once the maps are built.
//
// It also keeps the state of the devices' keys as they reach the player: which keys are held,
// and the axis keys' raw values (a stick's position; the mouse's motion in pixels gathered since
// the frame began). An axis mapping's value is read from that state (GetAxisValue): each mapping
// of the axis adds its Scale times its key's value, where a held button is 1 and an axis key's
// raw value is shaped by its AxisConfig entry (ShapeAxisValue).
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

    // Device state. A key went down (true) or up (false).
    void SetKeyDown(const FKey& Key, bool bDown);
    bool IsKeyDown(const FKey& Key) const;
    // An axis key moved: a relative one (the mouse's MouseX, MouseY, MouseWheelAxis: pixels or
    // wheel steps) adds Delta to what it gathered this frame; an absolute one (a stick or a
    // trigger, -1 to 1 and 0 to 1) is now at Delta.
    void InputAxis(const FKey& Key, float Delta);
    // A key's value now: a held button 1, else 0; an axis key its raw value shaped by its axis
    // config (none: as it is).
    float GetKeyValue(const FKey& Key) const;
    // The sum of Scale x the key's value over the axis's mappings (0 for an axis with none).
    float GetAxisValue(FName AxisName) const;
    // Raw through Properties: values within the dead zone read 0, the rest is stretched so the
    // zone's edge reads 0 (|v| - DeadZone) / (1 - DeadZone) (for a dead zone below 1), raised to
    // Exponent keeping the sign, times Sensitivity, negated for bInvert.
    static float ShapeAxisValue(float Raw, const FInputAxisProperties& Properties);
    // Every held key is released and every axis back at rest; calls OnReleased(Key) for each held
    // key first, in the order they went down (the focus was lost: no key-up will come).
    template <typename F>
    void FlushPressedKeys(F&& OnReleased)
    {
        for (FKeyState& State : KeyStates)
        {
            if (State.bDown)
            {
                OnReleased(State.Key);
            }
        }
        for (FKeyState& State : KeyStates)
        {
            State.bDown = false;
            State.Value = 0.f;
        }
    }
    // The frame's relative motion has been read: the mouse axes start again from 0.
    void EndFrame();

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

    struct FKeyState
    {
        FKey Key;
        bool bDown = false;
        bool bRelative = false;
        float Value = 0.f;
    };
    FKeyState& FindOrAddKeyState(const FKey& Key);
    const FKeyState* FindKeyState(const FKey& Key) const;

    std::unordered_map<FName, TArray<FActionBinding>> ActionKeyMap;
    // The keys that reached this player, in the order they first did (a few dozen at most: one
    // entry per key of the registry or name used, kept for the object's life).
    TArray<FKeyState> KeyStates;
    bool bKeyMapsBuilt = false;
    TArray<FName> Triggered;
};
