#pragma once

// FKey: a key, mouse button, gamepad button or axis, named as content writes it ("SpaceBar",
// "LeftMouseButton", "Gamepad_RightTrigger"). Content reads and writes a key as its name.
//
// The engine's key registry (EKeys) knows every standard key with its display text and kind. A
// name it does not know (a typo in a file, a script's guess) still makes a valid FKey: one with
// no details, shown as its own name, not a gamepad key, not an axis. Looking details up is a
// hash lookup by the name's index, never a string comparison.

#include "Engine/Object/ClassBuilder.h"

#include <vector>

struct FKeyDetails;

struct FKey
{
    DECLARE_USTRUCT(FKey)

    FKey() = default;
    FKey(FName InKeyName) : KeyName(InKeyName) {}
    FKey(const char* InKeyName) : KeyName(InKeyName) {}

    FName GetFName() const { return KeyName; }
    bool IsValid() const { return !KeyName.IsNone(); }
    friend bool operator==(const FKey& A, const FKey& B) { return A.KeyName == B.KeyName; }

    // The registry's details, or null for a key it does not know.
    const FKeyDetails* GetDetails() const;
    // "Space Bar", "Left Mouse Button"; the key's name for a key the registry does not know.
    FText GetDisplayName() const;
    bool IsGamepadKey() const;
    // An axis that reports a value (MouseX, Gamepad_LeftY) rather than pressed and released.
    bool IsFloatAxis() const;
    bool IsMouseButton() const;
    // Shift, Control, Alt or Command, left or right.
    bool IsModifierKey() const;

    FName KeyName;
};

struct FKeyDetails
{
    enum EFlags : uint8
    {
        None = 0,
        GamepadKey = 1 << 0,
        FloatAxis = 1 << 1,
        MouseButton = 1 << 2,
        ModifierKey = 1 << 3,
    };

    FKey Key;
    FText DisplayName;
    uint8 Flags = None;
};

namespace EKeys
{
// Keys the engine refers to itself; every other key is found by name.
extern const FKey LeftShift;
extern const FKey RightShift;
extern const FKey LeftControl;
extern const FKey RightControl;
extern const FKey LeftAlt;
extern const FKey RightAlt;
extern const FKey LeftCommand;
extern const FKey RightCommand;
extern const FKey SpaceBar;
extern const FKey LeftMouseButton;

// The details of a registered key, or null.
const FKeyDetails* GetKeyDetails(const FKey& Key);
// Every registered key, in registration order.
const std::vector<FKeyDetails>& GetAllKeys();
} // namespace EKeys
