#pragma once

// FPlatformEvent: one thing a device reported: the window closed, moved, resized or lost the
// focus, a key went down or up, the mouse moved or a button or the wheel turned. Events are plain
// values (no allocation), stamped with the engine's clock (Core/Clock.h) when the platform took
// them from the system. Keys carry the device's own name for them ("Space", "Left Shift", "W"):
// what an engine key is made of is the input layer's business, not the platform's.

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
    // Code: the button (1 left, 2 middle, 3 right, 4 and 5 the side buttons); X, Y: where.
    MouseButtonDown,
    MouseButtonUp,
    // X, Y: the motion in pixels since the last one (relative, also when the cursor is confined).
    MouseMotion,
    // X, Y: the wheel's steps (Y positive away from the user).
    MouseWheel,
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
    uint16 Modifiers = PM_None;
    bool bRepeat = false;
    // The key's name, NUL-terminated (cut to fit).
    std::array<char, 32> KeyName{};
};
