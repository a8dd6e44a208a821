/*
 * Obtains the GL renderer from a separately loaded module and bundles it with a hidden window for
 * drawing without a display. FOffscreenRenderer::Create builds platform, window and renderer in
 * that order, because each needs the one before; the destructor takes them down in reverse.
 * Failures at each stage come back as errors.
 */
#include "Engine/Render/Renderer.h"

#include "Engine/Core/ModuleLoader.h"
#include "Engine/Platform/Platform.h"
#include "Engine/Render/GLRendererModule.h"

TResult<std::unique_ptr<IRenderer>> CreateGLRenderer()
{
#ifdef UMBRIX_GL_RENDERER_MODULE
    // Being static, the lookup runs once, on the first call; its result, a failure included,
    // serves all later calls.
    static const TResult<void*> Symbol = LoadModuleSymbol(UMBRIX_GL_RENDERER_MODULE, CreateGLRendererSymbol);
    if (!Symbol)
    {
        return Prefixed("the GL renderer: ", Symbol.GetError());
    }
    FString Error;
    IRenderer* Renderer = reinterpret_cast<FCreateGLRendererFunction>(Symbol.GetValue())(Error);
    if (Renderer == nullptr)
    {
        return FError{EErrorKind::Io, "the GL renderer: " + Error};
    }
    // The caller now owns the renderer; deletion goes through IRenderer's virtual destructor.
    return std::unique_ptr<IRenderer>(Renderer);
#else
    return FError{EErrorKind::Unsupported,
                  "this build has no renderer (it was configured with UMBRIX_WITH_PLATFORM=OFF)"};
#endif
}

TResult<std::unique_ptr<FOffscreenRenderer>> FOffscreenRenderer::Create()
{
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<FOffscreenRenderer> Offscreen(new FOffscreenRenderer());
    FSdlPlatformOptions PlatformOptions;
    PlatformOptions.VideoDriver = "offscreen";
    TResult<std::unique_ptr<IPlatform>> Platform = CreateSdlPlatform(PlatformOptions);
    if (!Platform)
    {
        return Platform.GetError();
    }
    Offscreen->Platform = std::move(Platform.GetValue());
    // The renderer draws into a framebuffer of its own: the window only carries the context.
    FWindowOptions WindowOptions;
    WindowOptions.Title = "Umbrix (offscreen)";
    WindowOptions.Width = 16;
    WindowOptions.Height = 16;
    WindowOptions.bVisible = false;
    FString Error;
    Offscreen->Window = Offscreen->Platform->CreateWindow(WindowOptions, Error);
    if (!Offscreen->Window)
    {
        return FError{EErrorKind::Io, "cannot draw offscreen: " + Error};
    }
    // Needs a current GL context, so the window has to exist by now.
    TResult<std::unique_ptr<IRenderer>> Renderer = CreateGLRenderer();
    if (!Renderer)
    {
        return Renderer.GetError();
    }
    Offscreen->Renderer = std::move(Renderer.GetValue());
    return Offscreen;
}

// Also runs when Create returns early, with some members still null, hence the test of Window.
FOffscreenRenderer::~FOffscreenRenderer()
{
    // The renderer's GL objects go with the context they were made on, before the window.
    if (Window)
    {
        Window->MakeCurrent();
    }
    Renderer.reset();
    Window.reset();
    Platform.reset();
}

// Does not make the window's context current itself, so it must still be current on the calling
// thread.
TResult<void> FOffscreenRenderer::Draw(const FRenderScene& Scene, FImage& OutImage)
{
    FString Error;
    if (!Renderer->Draw(Scene, &OutImage, Error))
    {
        return FError{EErrorKind::Io, "the GL renderer: " + Error};
    }
    return TResult<void>::Ok();
}
