#pragma once

// The player's devices in a play: the platform's events (Engine/Platform/PlatformEvent.h) handed
// to the player controller, and a session's events written to a file and read back.
//
// ApplyPlatformEvent is the one place an event becomes input: a key, mouse button or gamepad
// button goes to APlayerController::InputKey (pressed, released, repeat, with the modifiers
// held), the mouse's motion to the MouseX and MouseY axes (pixels, Y positive down the
// screen), the wheel to MouseWheelAxis (steps) and a press and release of MouseScrollUp or
// MouseScrollDown, a stick or trigger to its axis key; a lost focus releases every held key.
// Window events (resized, moved, closed) change nothing in the game.
//
// A recorded session (`umbrix play --window --record-input FILE`, replayed headless with
// `umbrix play --input FILE`) is a text file, one line a record, fields separated by one space:
//
//   umbrix-input 1                       the format and its version (the first line)
//   step SECONDS                         the play's fixed step (--dt), as the shortest exact text
//   window WIDTH HEIGHT                  the window's first size in pixels
//   display WIDTHxHEIGHT@HZ ...          the display's modes, largest first (none: "display")
//   TICK KIND NAME X Y VALUE MODIFIERS   an event, applied before frame TICK (from 1)
//   end TICKS                            the frames played (the last line)
//
// KIND is key-down, key-repeat, key-up, mouse-down, mouse-up, mouse-motion, mouse-wheel,
// pad-down, pad-up, pad-axis, focus-gained, focus-lost, resized, moved, closed or quit; NAME the
// engine's key name ("-" for none); X, Y integers (pixels, wheel steps, a size or position);
// VALUE a number (a stick's position); MODIFIERS the held modifiers as the bits of
// EPlatformModifier in decimal. Ticks never go down. Lines starting with '#' are comments.
//
// A replay is the window session's: its viewport opens at the window's size and its settings list
// the display's modes (none: the listing fails), as the window's did.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Result.h"
#include "Engine/Platform/PlatformEvent.h"
#include "Runner/Level/LevelDescription.h"

#include <cstdio>
#include <memory>
#include <vector>

class APlayerController;

// Hands one event to the player controller (see above).
void ApplyPlatformEvent(const FPlatformEvent& Event, APlayerController& Controller);

struct FRecordedEvent
{
    uint64 Tick = 0;
    FPlatformEvent Event;
};

struct FInputRecording
{
    // The step it was recorded at (0: not said).
    float StepSeconds = 0.f;
    int32 WindowWidth = 0;
    int32 WindowHeight = 0;
    // The display's modes, largest first ("display 1920x1080@60 ..."); none when it listed none.
    std::vector<FLevelDisplayMode> DisplayModes;
    std::vector<FRecordedEvent> Events;
    uint64 Ticks = 0;
};

// Reads a recording; a malformed or truncated file (no end line) is refused with the file's name
// and the line.
TResult<FInputRecording> ReadInputRecording(const FString& Path);

// Writes a recording as the session goes: the header at once, each event as it is applied, the
// end line at Finish. The buffer is the file's own (each line formatted into a fixed buffer: no
// allocation per event).
class FInputRecorder
{
public:
    // Io naming the path when it cannot be opened.
    static TResult<std::unique_ptr<FInputRecorder>> Create(const FString& Path, float StepSeconds,
                                                           int32 Width, int32 Height,
                                                           const std::vector<FString>& DisplayModes);
    ~FInputRecorder();
    FInputRecorder(const FInputRecorder&) = delete;
    FInputRecorder& operator=(const FInputRecorder&) = delete;

    void Write(uint64 Tick, const FPlatformEvent& Event);
    // Writes the end line and closes the file; Io when any of it could not be written.
    TResult<void> Finish(uint64 Ticks);

private:
    FInputRecorder(std::FILE* InFile, FString InPath) : File(InFile), Path(std::move(InPath)) {}
    std::FILE* File;
    FString Path;
};
