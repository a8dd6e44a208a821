#pragma once

// FInputData ("InputData"): one flat description of a key with its modifiers, scale and kind,
// for input events and for configured action and axis mappings alike.

#include "Engine/Input/Key.h"

struct FInputData
{
    DECLARE_USTRUCT(FInputData)

    // The action or axis mapping this record describes; empty when built from an input event.
    FString ActionName;
    FKey Key;
    // Packed in one 32-bit word in this order (bits 0 to 3), like the engine's action mapping,
    // so the four flags copy between the two as a unit.
    uint32 bShift : 1;
    uint32 bCtrl : 1;
    uint32 bAlt : 1;
    uint32 bCmd : 1;
    // Axis scale; 1.0 for keys.
    float Scale;
    // The record describes an axis rather than an action.
    bool IsAxis;

    // The engine zero-fills records: no key, no modifiers, scale 0, not an axis.
    FInputData() : bShift(0), bCtrl(0), bAlt(0), bCmd(0), Scale(0.f), IsAxis(false) {}
};
