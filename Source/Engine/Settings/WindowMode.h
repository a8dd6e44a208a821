#pragma once

// EWindowMode: how the game window is shown, as the user settings store it (a 32-bit integer).

#include "Engine/Core/CoreTypes.h"

namespace EWindowMode
{
enum Type : int32
{
    Fullscreen = 0,
    WindowedFullscreen = 1,
    Windowed = 2,
    WindowedMirror = 3,
    NumWindowModes = 4,
};

// A stored number as a window mode: 0, 1 and 3 stay as they are, every other value (a file
// edited by hand, a script's guess) becomes Windowed, which every machine can show.
constexpr Type ConvertIntToWindowMode(int32 Mode)
{
    switch (Mode)
    {
    case Fullscreen:
        return Fullscreen;
    case WindowedFullscreen:
        return WindowedFullscreen;
    case WindowedMirror:
        return WindowedMirror;
    default:
        return Windowed;
    }
}
} // namespace EWindowMode
