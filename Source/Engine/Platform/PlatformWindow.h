#pragma once

// IPlatformWindow: a window of the platform layer with its OpenGL context. A window made for
// offscreen drawing is never shown (the renderer draws into a framebuffer of its own and reads
// it back); a shown one puts what was drawn on the screen with SwapBuffers.

#include "Engine/Core/CoreTypes.h"

struct FWindowOptions
{
    FString Title = "Umbrix";
    // The client area in pixels, each at least 1.
    int32 Width = 1280;
    int32 Height = 720;
    // False: the window is never shown (offscreen drawing).
    bool bVisible = true;
    // The OpenGL version and profile the context must have (core profile).
    int32 GLMajor = 3;
    int32 GLMinor = 3;
};

// How a window is shown.
enum class EPlatformWindowMode : uint8
{
    // A window of its own size among the others.
    Windowed,
    // The display switched to a mode of the window's size, the window covering it.
    Fullscreen,
    // A borderless window covering the display at the display's own mode (no mode switch).
    WindowedFullscreen,
};

// What the OpenGL context turned out to be, as its driver names it.
struct FGLContextInfo
{
    FString Vendor;
    FString Renderer; // "llvmpipe (LLVM 15.0.6, 256 bits)"
    FString Version;  // "4.5 (Core Profile) Mesa 22.3.6"
};

class IPlatformWindow
{
public:
    virtual ~IPlatformWindow() = default;

    // Unique among the platform's windows; events name their window by it.
    virtual uint32 GetId() const = 0;
    // The drawable size in pixels.
    virtual int32 GetSizeX() const = 0;
    virtual int32 GetSizeY() const = 0;
    // Makes the window's GL context current on the calling thread.
    virtual bool MakeCurrent() = 0;
    // Shows what was drawn into the window's default framebuffer.
    virtual void SwapBuffers() = 0;
    // Waits for the display's refresh at each swap (1), or not (0); false when the driver cannot.
    virtual bool SetSwapInterval(int32 Interval) = 0;
    virtual const FGLContextInfo& GetContextInfo() const = 0;
    // Shows the window in Mode: Windowed at a client area of Width x Height pixels; Fullscreen
    // with the display switched to its mode closest to that size (leaving full screen gives the
    // display its mode back); WindowedFullscreen over the whole display, the size unused. False
    // with OutError when the size is under 1x1 or the display refuses.
    virtual bool SetVideoMode(int32 Width, int32 Height, EPlatformWindowMode Mode, FString& OutError) = 0;
};
