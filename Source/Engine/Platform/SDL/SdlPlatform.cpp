// The SDL2 platform: windows with OpenGL contexts and the devices' events through SDL2. Built as
// the module lib/libUmbrixPlatformSDL.so (see Platform.h); it calls nothing of the engine's
// libraries, only header code, SDL and the standard library.

#include "Engine/Platform/SdlPlatformModule.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

namespace
{
// GL_VENDOR, GL_RENDERER, GL_VERSION: read through SDL so that this module links no GL library.
constexpr unsigned GLVendor = 0x1F00;
constexpr unsigned GLRenderer = 0x1F01;
constexpr unsigned GLVersion = 0x1F02;

FGLContextInfo ReadContextInfo()
{
    using FGetString = const unsigned char* (*)(unsigned);
    const auto GetString = reinterpret_cast<FGetString>(SDL_GL_GetProcAddress("glGetString"));
    FGLContextInfo Info;
    if (GetString != nullptr)
    {
        auto Read = [GetString](unsigned Name)
        {
            const unsigned char* Text = GetString(Name);
            return Text ? FString(reinterpret_cast<const char*>(Text)) : FString("unknown");
        };
        Info.Vendor = Read(GLVendor);
        Info.Renderer = Read(GLRenderer);
        Info.Version = Read(GLVersion);
    }
    return Info;
}

// How to get a context where the machine has none: OpenGL in software, no GPU or display needed.
constexpr const char* MesaHint =
    "Mesa's llvmpipe gives one in software, with no GPU or display: apt-get install "
    "libgl1-mesa-dri libegl-mesa0";

// What the driver gives without asking for a version: to name it when the asked one failed.
FString DescribeDefaultContext(SDL_Window* Window)
{
    SDL_GL_ResetAttributes();
    SDL_GLContext Context = SDL_GL_CreateContext(Window);
    if (Context == nullptr)
    {
        return FString("no OpenGL context at all (") + SDL_GetError() + ")";
    }
    const FGLContextInfo Info = ReadContextInfo();
    SDL_GL_DeleteContext(Context);
    return "the driver's renderer is " + Info.Renderer + ", OpenGL " + Info.Version;
}

class FSdlWindow final : public IPlatformWindow
{
public:
    FSdlWindow(SDL_Window* InWindow, SDL_GLContext InContext)
        : Window(InWindow), Context(InContext), Id(SDL_GetWindowID(InWindow)), Info(ReadContextInfo())
    {
    }
    ~FSdlWindow() override
    {
        SDL_GL_DeleteContext(Context);
        SDL_DestroyWindow(Window);
    }
    FSdlWindow(const FSdlWindow&) = delete;
    FSdlWindow& operator=(const FSdlWindow&) = delete;

    uint32 GetId() const override { return Id; }
    int32 GetSizeX() const override
    {
        int W = 0;
        int H = 0;
        SDL_GL_GetDrawableSize(Window, &W, &H);
        return W;
    }
    int32 GetSizeY() const override
    {
        int W = 0;
        int H = 0;
        SDL_GL_GetDrawableSize(Window, &W, &H);
        return H;
    }
    bool MakeCurrent() override { return SDL_GL_MakeCurrent(Window, Context) == 0; }
    void SwapBuffers() override { SDL_GL_SwapWindow(Window); }
    bool SetSwapInterval(int32 Interval) override { return SDL_GL_SetSwapInterval(Interval) == 0; }
    const FGLContextInfo& GetContextInfo() const override { return Info; }
    bool SetVideoMode(int32 Width, int32 Height, EPlatformWindowMode Mode, FString& OutError) override;

private:
    SDL_Window* Window;
    SDL_GLContext Context;
    uint32 Id;
    FGLContextInfo Info;
};

bool FSdlWindow::SetVideoMode(int32 Width, int32 Height, EPlatformWindowMode Mode, FString& OutError)
{
    if (Width < 1 || Height < 1)
    {
        OutError = "a window needs a size of at least 1x1 pixels";
        return false;
    }
    const auto Failed = [&OutError](const char* What)
    {
        OutError = FString(What) + ": " + SDL_GetError();
        return false;
    };
    switch (Mode)
    {
    case EPlatformWindowMode::Windowed:
        if (SDL_SetWindowFullscreen(Window, 0) != 0)
        {
            return Failed("cannot leave full screen");
        }
        SDL_SetWindowSize(Window, Width, Height);
        return true;
    case EPlatformWindowMode::WindowedFullscreen:
        if (SDL_SetWindowFullscreen(Window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        {
            return Failed("cannot cover the display");
        }
        return true;
    case EPlatformWindowMode::Fullscreen:
    {
        const int Display = std::max(SDL_GetWindowDisplayIndex(Window), 0);
        SDL_DisplayMode Wanted{};
        Wanted.w = Width;
        Wanted.h = Height;
        SDL_DisplayMode Closest{};
        if (SDL_GetClosestDisplayMode(Display, &Wanted, &Closest) == nullptr)
        {
            return Failed(
                ("the display has no mode for " + std::to_string(Width) + "x" + std::to_string(Height))
                    .c_str());
        }
        // The mode is taken when the window enters full screen: leave it first, so a change of size
        // while in full screen switches the display too.
        if (SDL_SetWindowFullscreen(Window, 0) != 0 || SDL_SetWindowDisplayMode(Window, &Closest) != 0 ||
            SDL_SetWindowFullscreen(Window, SDL_WINDOW_FULLSCREEN) != 0)
        {
            return Failed("cannot switch to full screen");
        }
        return true;
    }
    }
    OutError = "unknown window mode";
    return false;
}

uint16 Modifiers(Uint16 Mod)
{
    uint16 Out = PM_None;
    const std::pair<Uint16, EPlatformModifier> Map[] = {
        {KMOD_LSHIFT, PM_LeftShift},   {KMOD_RSHIFT, PM_RightShift}, {KMOD_LCTRL, PM_LeftControl},
        {KMOD_RCTRL, PM_RightControl}, {KMOD_LALT, PM_LeftAlt},      {KMOD_RALT, PM_RightAlt},
        {KMOD_LGUI, PM_LeftCommand},   {KMOD_RGUI, PM_RightCommand}};
    for (const auto& [Sdl, Ours] : Map)
    {
        if ((Mod & Sdl) != 0)
        {
            Out = static_cast<uint16>(Out | Ours);
        }
    }
    return Out;
}

class FSdlPlatform final : public IPlatform
{
public:
    explicit FSdlPlatform(FString InName) : Name(std::move(InName)) {}
    // SDL's video stays up once started, until the process ends: quitting it would unload the GL
    // driver, whose memory would then read as leaked, for nothing (a process that drew once may
    // draw again, and the system takes it all back at exit).
    ~FSdlPlatform() override = default;
    FSdlPlatform(const FSdlPlatform&) = delete;
    FSdlPlatform& operator=(const FSdlPlatform&) = delete;

    const FString& GetName() const override { return Name; }

    std::unique_ptr<IPlatformWindow> CreateWindow(const FWindowOptions& Options, FString& OutError) override
    {
        if (Options.Width < 1 || Options.Height < 1)
        {
            OutError = "a window needs a size of at least 1x1 pixels";
            return nullptr;
        }
        Uint32 Flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
        Flags |= Options.bVisible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
        SDL_Window* Window = SDL_CreateWindow(Options.Title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                              SDL_WINDOWPOS_UNDEFINED, Options.Width, Options.Height, Flags);
        if (Window == nullptr)
        {
            OutError =
                FString("cannot open a window with an OpenGL context: ") + SDL_GetError() + ". " + MesaHint;
            return nullptr;
        }
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, Options.GLMajor);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, Options.GLMinor);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GLContext Context = SDL_GL_CreateContext(Window);
        if (Context == nullptr)
        {
            const FString Why = SDL_GetError();
            OutError = "no OpenGL " + std::to_string(Options.GLMajor) + "." +
                       std::to_string(Options.GLMinor) + " core context (" + Why + "); " +
                       DescribeDefaultContext(Window) + ". " + MesaHint;
            SDL_DestroyWindow(Window);
            return nullptr;
        }
        return std::make_unique<FSdlWindow>(Window, Context);
    }

    bool PollEvent(FPlatformEvent& Out) override
    {
        SDL_Event Event;
        while (SDL_PollEvent(&Event) != 0)
        {
            Out = FPlatformEvent();
            Out.Seconds = Seconds();
            if (Translate(Event, Out))
            {
                return true;
            }
        }
        return false;
    }

    bool GetDisplayModes(std::vector<FPlatformDisplayMode>& OutModes, FString& OutError) const override
    {
        OutModes.clear();
        const int Count = SDL_GetNumDisplayModes(0);
        if (Count < 0)
        {
            OutError = FString("cannot list the display's modes: ") + SDL_GetError();
            return false;
        }
        for (int I = 0; I < Count; ++I)
        {
            SDL_DisplayMode Mode;
            if (SDL_GetDisplayMode(0, I, &Mode) == 0)
            {
                OutModes.push_back({Mode.w, Mode.h, Mode.refresh_rate});
            }
        }
        return true;
    }

private:
    static bool Translate(const SDL_Event& Event, FPlatformEvent& Out)
    {
        switch (Event.type)
        {
        case SDL_QUIT:
            Out.Kind = EPlatformEventKind::Quit;
            return true;
        case SDL_WINDOWEVENT:
            Out.WindowId = Event.window.windowID;
            Out.X = Event.window.data1;
            Out.Y = Event.window.data2;
            switch (Event.window.event)
            {
            case SDL_WINDOWEVENT_CLOSE:
                Out.Kind = EPlatformEventKind::WindowClosed;
                return true;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                Out.Kind = EPlatformEventKind::WindowResized;
                return true;
            case SDL_WINDOWEVENT_MOVED:
                Out.Kind = EPlatformEventKind::WindowMoved;
                return true;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                Out.Kind = EPlatformEventKind::WindowFocusGained;
                return true;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                Out.Kind = EPlatformEventKind::WindowFocusLost;
                return true;
            default:
                return false;
            }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        {
            Out.Kind = Event.type == SDL_KEYDOWN ? EPlatformEventKind::KeyDown : EPlatformEventKind::KeyUp;
            Out.WindowId = Event.key.windowID;
            Out.Code = static_cast<int32>(Event.key.keysym.scancode);
            Out.bRepeat = Event.key.repeat != 0;
            Out.Modifiers = Modifiers(Event.key.keysym.mod);
            const char* KeyName = SDL_GetKeyName(Event.key.keysym.sym);
            const size_t Length = std::min(std::strlen(KeyName), Out.KeyName.size() - 1);
            std::memcpy(Out.KeyName.data(), KeyName, Length);
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            Out.Kind = Event.type == SDL_MOUSEBUTTONDOWN ? EPlatformEventKind::MouseButtonDown
                                                         : EPlatformEventKind::MouseButtonUp;
            Out.WindowId = Event.button.windowID;
            Out.Code = Event.button.button;
            Out.X = Event.button.x;
            Out.Y = Event.button.y;
            return true;
        case SDL_MOUSEMOTION:
            Out.Kind = EPlatformEventKind::MouseMotion;
            Out.WindowId = Event.motion.windowID;
            Out.X = Event.motion.xrel;
            Out.Y = Event.motion.yrel;
            return true;
        case SDL_MOUSEWHEEL:
            Out.Kind = EPlatformEventKind::MouseWheel;
            Out.WindowId = Event.wheel.windowID;
            Out.X = Event.wheel.x;
            Out.Y = Event.wheel.y;
            return true;
        default:
            return false;
        }
    }

    FString Name;
};
} // namespace

extern "C" __attribute__((visibility("default"))) IPlatform*
UmbrixCreateSdlPlatform(const FSdlPlatformOptions& Options, FString& OutError)
{
    // Ctrl-C stays the engine's (the runner's interrupt handler): SDL would turn it into a quit
    // event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!Options.VideoDriver.empty())
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, Options.VideoDriver.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        OutError = FString("cannot start the video") +
                   (Options.VideoDriver.empty() ? FString() : " driver '" + Options.VideoDriver + "'") +
                   ": " + SDL_GetError();
        return nullptr;
    }
    // The GL library stays loaded with the video, not only while a GL window lives (SDL unloads it
    // with the last one otherwise, and the driver with it). A failure shows when a window is made.
    static const bool bGLLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)bGLLoaded;
    const char* Driver = SDL_GetCurrentVideoDriver();
    return new FSdlPlatform(FString("SDL2 (") + (Driver ? Driver : "unknown") + ")");
}
