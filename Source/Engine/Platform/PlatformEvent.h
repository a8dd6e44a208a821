#pragma once

// FPlatformEvent: one thing a device reported: the window closed, moved, resized or lost the
// focus, a key went down or up, the mouse moved or a button or the wheel turned. Events are plain
// values (no allocation), stamped with the engine's clock (Core/Clock.h) when the platform took
// them from the system. Keys, mouse buttons and gamepad buttons and axes carry the engine's name
// for them (the names of Engine/Input/Key.h: "SpaceBar", "LeftShift", "W", "LeftMouseButton",
// "Gamepad_FaceButton_Bottom", "Gamepad_LeftY"): a backend turns its devices' codes into those
// names, and the input layer makes keys of them. A key the engine has no name for never becomes
// an event.

#include "Engine/Core/CoreTypes.h"

#include <array>

enum class EPlatformEventKind : uint8
{
    None,
    // The process was asked to end (the window system, a signal turned into an event).
    Quit,
    WindowClosed,
    // X, Y: the new drawable size in pixels.
    WindowResized,
    // X, Y: the window's new position on the screen, in pixels.
    WindowMoved,
    WindowFocusGained,
    WindowFocusLost,
    // Code: the key's position on the keyboard (a USB HID usage); KeyName: its name; bRepeat for
    // the repeats of a held key.
    KeyDown,
    KeyUp,
    // Code: the button (1 left, 2 middle, 3 right, 4 and 5 the side buttons); KeyName: its name
    // ("LeftMouseButton", "ThumbMouseButton"); X, Y: where.
    MouseButtonDown,
    MouseButtonUp,
    // X, Y: the motion in pixels since the last one (relative, also when the cursor is confined;
    // Y positive down the screen).
    MouseMotion,
    // X, Y: the wheel's steps (Y positive away from the user).
    MouseWheel,
    // KeyName: a gamepad's button ("Gamepad_FaceButton_Bottom"); Code: the gamepad (its
    // instance number).
    GamepadButtonDown,
    GamepadButtonUp,
    // KeyName: a stick's or trigger's axis ("Gamepad_LeftX"); Value: where it is now, -1 to 1
    // for a stick (X positive right, Y positive up: pushed away from the player), 0 to 1 for a
    // trigger; Code: the gamepad.
    GamepadAxis,
};

// Modifier keys held with a key event (bit flags).
enum EPlatformModifier : uint16
{
    PM_None = 0,
    PM_LeftShift = 1 << 0,
    PM_RightShift = 1 << 1,
    PM_LeftControl = 1 << 2,
    PM_RightControl = 1 << 3,
    PM_LeftAlt = 1 << 4,
    PM_RightAlt = 1 << 5,
    PM_LeftCommand = 1 << 6,
    PM_RightCommand = 1 << 7,
};

struct FPlatformEvent
{
    EPlatformEventKind Kind = EPlatformEventKind::None;
    // The engine clock's seconds when the platform took the event.
    double Seconds = 0.0;
    // The window it concerns (IPlatformWindow::GetId), 0 for none.
    uint32 WindowId = 0;
    int32 X = 0;
    int32 Y = 0;
    int32 Code = 0;
    float Value = 0.f;
    uint16 Modifiers = PM_None;
    bool bRepeat = false;
    // The key's name, NUL-terminated (cut to fit).
    std::array<char, 32> KeyName{};
};
