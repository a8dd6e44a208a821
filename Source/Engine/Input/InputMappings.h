#pragma once

// The records of the input settings: which keys trigger which named actions and axes.
//
//   InputActionKeyMapping  {ActionName, Key, bShift, bCtrl, bAlt, bCmd}
//   InputAxisKeyMapping    {AxisName, Key, Scale}
//   InputAxisConfigEntry   {AxisKeyName, AxisProperties {DeadZone, Sensitivity, Exponent, bInvert}}
//
// Several mappings may share a name: one action on several keys.

#include "Engine/Input/InputEvents.h"

// "InputActionKeyMapping": the action fires when Key is pressed with exactly these modifiers.
struct FInputActionKeyMapping
{
    DECLARE_USTRUCT(FInputActionKeyMapping)

    FName ActionName;
    FKey Key;
    // One word, bits 0 to 3 in this order (the same order as the game's input data record).
    uint32 bShift : 1;
    uint32 bCtrl : 1;
    uint32 bAlt : 1;
    uint32 bCmd : 1;

    FInputActionKeyMapping() : bShift(0), bCtrl(0), bAlt(0), bCmd(0) {}
    FInputActionKeyMapping(FName InActionName, FKey InKey, bool bInShift = false, bool bInCtrl = false,
                           bool bInAlt = false, bool bInCmd = false)
        : ActionName(InActionName), Key(InKey), bShift(bInShift), bCtrl(bInCtrl), bAlt(bInAlt), bCmd(bInCmd)
    {
    }

    FModifierKeys GetModifierKeys() const { return {bShift != 0, bCtrl != 0, bAlt != 0, bCmd != 0}; }
};

// "InputAxisKeyMapping": while Key is held (or moves, for an axis key) the axis gets Scale
// times the key's value.
struct FInputAxisKeyMapping
{
    DECLARE_USTRUCT(FInputAxisKeyMapping)

    FName AxisName;
    FKey Key;
    float Scale = 1.f;
};

// "InputAxisProperties": how raw values of an axis key are shaped.
struct FInputAxisProperties
{
    DECLARE_USTRUCT(FInputAxisProperties)

    // Values closer to zero than this read as zero (0 to 1).
    float DeadZone = 0.2f;
    // Multiplier applied after the dead zone.
    float Sensitivity = 1.f;
    // Power the value is raised to (1: linear).
    float Exponent = 1.f;
    bool bInvert = false;
};

// "InputAxisConfigEntry": the shaping of one axis key.
struct FInputAxisConfigEntry
{
    DECLARE_USTRUCT(FInputAxisConfigEntry)

    FName AxisKeyName;
    FInputAxisProperties AxisProperties;
};
