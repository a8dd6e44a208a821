#pragma once

// IPlatform: the device layer under the engine: windows with their OpenGL contexts, the events
// the devices report (Platform/PlatformEvent.h), the display's modes, and the time events are
// stamped with, which is the engine's one clock (Core/Clock.h). The engine owns this interface;
// two backends implement it:
//
//   - the headless platform (Platform/HeadlessPlatform.h), the default: no display, no window,
//     no device; its events are only those pushed into it (a test, a replayed session);
//   - the SDL2 platform (CreateSdlPlatform below), the one real backend: windows and GL contexts
//     on any display SDL drives, offscreen ones included (SDL's "offscreen" video driver draws
//     through EGL with no X server). It lives in a module the engine loads on first use
//     (lib/libUmbrixPlatformSDL.so, see "Building" in README.md): SDL links some fifty
//     libraries, which a process that draws nothing never maps.
//
// Devices beyond the window's join the interface beside windows: gamepads report through the
// same event queue; an audio device (Platform/PlatformAudio.h) pulls its frames on a thread of
// its own.
//
// A platform is used from the thread that made it.

#include "Engine/Core/Clock.h"
#include "Engine/Core/Result.h"
#include "Engine/Platform/PlatformAudio.h"
#include "Engine/Platform/PlatformEvent.h"
#include "Engine/Platform/PlatformWindow.h"

#include <memory>
#include <vector>

// A mode the display offers.
struct FPlatformDisplayMode
{
    int32 Width = 0;
    int32 Height = 0;
    int32 RefreshRate = 0; // Hz; 0 when the display does not say
};

class IPlatform
{
public:
    virtual ~IPlatform() = default;

    // "headless", "SDL2 (offscreen)"...
    virtual const FString& GetName() const = 0;
    // A window with an OpenGL context of Options' version (core profile), made current. Null with
    // OutError saying why (no display, no such GL version: the driver's name and how to get one).
    virtual std::unique_ptr<IPlatformWindow> CreateWindow(const FWindowOptions& Options,
                                                          FString& OutError) = 0;
    // The next event, false when none is waiting. Never blocks.
    virtual bool PollEvent(FPlatformEvent& OutEvent) = 0;
    // The modes of the first display, largest first; false with OutError when they cannot be
    // listed.
    virtual bool GetDisplayModes(std::vector<FPlatformDisplayMode>& OutModes, FString& OutError) const = 0;
    // The machine's default sound output, playing from now on, pulling its frames through
    // Options.Render. Null with OutError saying why when there is none (no sound card, no sound
    // server, the driver SDL_AUDIODRIVER names does not start).
    virtual std::unique_ptr<IPlatformAudioDevice> OpenAudioDevice(const FAudioDeviceOptions& Options,
                                                                  FString& OutError) = 0;

    // The engine's clock, the one events are stamped with.
    static double Seconds() { return FClock::Seconds(); }
};

struct FSdlPlatformOptions
{
    // The SDL video driver to use ("offscreen", "x11"); empty: SDL's own choice (SDL_VIDEODRIVER
    // or the first that works).
    FString VideoDriver;
};

// The SDL2 platform, loaded from its module on the first call. Unsupported when this build has
// no SDL backend (UMBRIX_WITH_PLATFORM=OFF); NotFound when the module does not load; Io when SDL
// cannot start its video (no display for that driver), with SDL's reason.
TResult<std::unique_ptr<IPlatform>> CreateSdlPlatform(const FSdlPlatformOptions& Options);
