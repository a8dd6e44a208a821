// CreateSdlPlatform: loads the SDL2 platform module on first use.

#include "Engine/Platform/SdlPlatformModule.h"

#include "Engine/Core/ModuleLoader.h"

// Looks up the module's factory once per process and calls it anew for each platform wanted. The
// static result also keeps a failed load, so later calls return the same error without another
// try. The caller owns the returned platform.
TResult<std::unique_ptr<IPlatform>> CreateSdlPlatform(const FSdlPlatformOptions& Options)
{
#ifdef UMBRIX_SDL_PLATFORM_MODULE
    static const TResult<void*> Symbol =
        LoadModuleSymbol(UMBRIX_SDL_PLATFORM_MODULE, CreateSdlPlatformSymbol);
    if (!Symbol)
    {
        return Prefixed("the SDL2 platform: ", Symbol.GetError());
    }
    FString Error;
    IPlatform* Platform = reinterpret_cast<FCreateSdlPlatformFunction>(Symbol.GetValue())(Options, Error);
    if (Platform == nullptr)
    {
        return FError{EErrorKind::Io, "SDL2: " + Error};
    }
    return std::unique_ptr<IPlatform>(Platform);
#else
    (void)Options;
    return FError{EErrorKind::Unsupported,
                  "this build has no SDL2 platform (it was configured with UMBRIX_WITH_PLATFORM=OFF)"};
#endif
}
