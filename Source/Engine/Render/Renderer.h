#pragma once

// IRenderer: draws an FRenderScene (Render/RenderScene.h) with OpenGL 3.3 core into a framebuffer
// of the scene's size and reads the picture back. One pass draws the shadow map of the light,
// one the world (boxes and capsules instanced: one draw call for all boxes and one for all
// capsules, however many there are; then the debug lines), one the overlay; the picture is
// written in sRGB. The renderer lives in a module (lib/libUmbrixRenderGL.so) that links the GL
// library; it is made on a window's current GL context (Platform/PlatformWindow.h) and used on
// that context only.
//
// FOffscreenRenderer is the whole of it for a process that draws pictures without a display: the
// SDL2 platform on its offscreen video driver (EGL, no X server), a hidden window whose context
// the renderer draws with, and the renderer.

#include "Engine/Core/Result.h"
#include "Engine/Render/RenderScene.h"

#include <memory>

class IPlatform;
class IPlatformWindow;

class IRenderer
{
public:
    virtual ~IRenderer() = default;

    // Draws Scene and reads it back into OutImage (resized to the scene's size), unless null.
    // False with OutError when the GL refused (a size beyond its limits).
    virtual bool Draw(const FRenderScene& Scene, FImage* OutImage, FString& OutError) = 0;
    // Puts the last drawn picture on the current context's window (its default framebuffer, of
    // Width x Height pixels), scaled to fill it; the caller swaps the window's buffers.
    virtual bool Present(int32 Width, int32 Height, FString& OutError) = 0;
    // The draw calls of the last Draw.
    virtual int32 GetDrawCalls() const = 0;
};

// The GL renderer on the calling thread's current context (OpenGL 3.3 core at least).
TResult<std::unique_ptr<IRenderer>> CreateGLRenderer();

class FOffscreenRenderer
{
public:
    // Unsupported when this build has no drawing modules; Io when no GL 3.3 core context can be
    // made (the message names the renderer the driver gave and how to install Mesa).
    static TResult<std::unique_ptr<FOffscreenRenderer>> Create();
    ~FOffscreenRenderer();
    FOffscreenRenderer(const FOffscreenRenderer&) = delete;
    FOffscreenRenderer& operator=(const FOffscreenRenderer&) = delete;

    TResult<void> Draw(const FRenderScene& Scene, FImage& OutImage);
    IRenderer& GetRenderer() { return *Renderer; }
    const IPlatformWindow& GetWindow() const { return *Window; }

private:
    FOffscreenRenderer() = default;

    std::unique_ptr<IPlatform> Platform;
    std::unique_ptr<IPlatformWindow> Window;
    std::unique_ptr<IRenderer> Renderer;
};
