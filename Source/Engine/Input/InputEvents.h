#pragma once

// The input events the UI framework hands to scripts, registered as records so scripts can
// build them too:
//
//   KeyEvent          {Key, LeftShift, RightShift, LeftControl, RightControl, LeftAlt,
//                      RightAlt, LeftCommand, RightCommand}
//   AnalogInputEvent  {Key, AnalogValue}
//   PointerEvent      {EffectingButton}
//
// A modifier is held when either its left or its right key is down.

#include "Engine/Input/Key.h"

// The four modifiers as one combination (which side is held does not matter).
struct FModifierKeys
{
    bool bShift = false;
    bool bCtrl = false;
    bool bAlt = false;
    bool bCmd = false;

    friend bool operator==(const FModifierKeys&, const FModifierKeys&) = default;
};

// "KeyEvent": a key pressed or released, with the modifier keys held at that moment.
struct FKeyEvent
{
    DECLARE_USTRUCT(FKeyEvent)

    FKey Key;
    bool LeftShift = false;
    bool RightShift = false;
    bool LeftControl = false;
    bool RightControl = false;
    bool LeftAlt = false;
    bool RightAlt = false;
    bool LeftCommand = false;
    bool RightCommand = false;

    const FKey& GetKey() const { return Key; }
    bool IsShiftDown() const { return LeftShift || RightShift; }
    bool IsControlDown() const { return LeftControl || RightControl; }
    bool IsAltDown() const { return LeftAlt || RightAlt; }
    bool IsCommandDown() const { return LeftCommand || RightCommand; }
    FModifierKeys GetModifierKeys() const
    {
        return {IsShiftDown(), IsControlDown(), IsAltDown(), IsCommandDown()};
    }
};

// "AnalogInputEvent": an axis moved to a new value (-1.0 to 1.0 for sticks, 0.0 to 1.0 for
// triggers, pixels of motion for the mouse).
struct FAnalogInputEvent
{
    DECLARE_USTRUCT(FAnalogInputEvent)

    FKey Key;
    float AnalogValue = 0.f;

    const FKey& GetKey() const { return Key; }
    float GetAnalogValue() const { return AnalogValue; }
};

// "PointerEvent": a mouse event; EffectingButton is the button (or key) that caused it.
struct FPointerEvent
{
    DECLARE_USTRUCT(FPointerEvent)

    FKey EffectingButton;

    const FKey& GetEffectingButton() const { return EffectingButton; }
};
