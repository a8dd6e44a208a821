// The SDL2 platform: windows with OpenGL contexts and the devices' events through SDL2. Built as
// the module lib/libUmbrixPlatformSDL.so (see Platform.h); it calls nothing of the engine's
// libraries, only header code, SDL and the standard library.

#include "Engine/Platform/SdlPlatformModule.h"
#include "Engine/Platform/SDL/SdlAudio.h"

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

void SetName(FPlatformEvent& Out, const char* Name)
{
    const size_t Length = std::min(std::strlen(Name), Out.KeyName.size() - 1);
    std::memcpy(Out.KeyName.data(), Name, Length);
    Out.KeyName[Length] = '\0';
}

// The engine's name of a key (Engine/Input/Key.h), by the key's meaning on the layout (SDL's key
// code: W is W on any layout), or null for a key the engine has no name for.
const char* EngineKeyName(SDL_Keycode Code)
{
    static const char* const Letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                          "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static const char* const Digits[] = {"Zero", "One", "Two",   "Three", "Four",
                                         "Five", "Six", "Seven", "Eight", "Nine"};
    static const char* const Functions[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                            "F7", "F8", "F9", "F10", "F11", "F12"};
    if (Code >= SDLK_a && Code <= SDLK_z)
    {
        return Letters[Code - SDLK_a];
    }
    if (Code >= SDLK_0 && Code <= SDLK_9)
    {
        return Digits[Code - SDLK_0];
    }
    if (Code >= SDLK_F1 && Code <= SDLK_F12)
    {
        return Functions[Code - SDLK_F1];
    }
    switch (Code)
    {
    case SDLK_SPACE:
        return "SpaceBar";
    case SDLK_RETURN:
        return "Enter";
    case SDLK_KP_ENTER:
        return "Enter";
    case SDLK_ESCAPE:
        return "Escape";
    case SDLK_TAB:
        return "Tab";
    case SDLK_BACKSPACE:
        return "BackSpace";
    case SDLK_CAPSLOCK:
        return "CapsLock";
    case SDLK_INSERT:
        return "Insert";
    case SDLK_DELETE:
        return "Delete";
    case SDLK_HOME:
        return "Home";
    case SDLK_END:
        return "End";
    case SDLK_PAGEUP:
        return "PageUp";
    case SDLK_PAGEDOWN:
        return "PageDown";
    case SDLK_LEFT:
        return "Left";
    case SDLK_UP:
        return "Up";
    case SDLK_RIGHT:
        return "Right";
    case SDLK_DOWN:
        return "Down";
    case SDLK_LSHIFT:
        return "LeftShift";
    case SDLK_RSHIFT:
        return "RightShift";
    case SDLK_LCTRL:
        return "LeftControl";
    case SDLK_RCTRL:
        return "RightControl";
    case SDLK_LALT:
        return "LeftAlt";
    case SDLK_RALT:
        return "RightAlt";
    case SDLK_LGUI:
        return "LeftCommand";
    case SDLK_RGUI:
        return "RightCommand";
    default:
        return nullptr;
    }
}

const char* MouseButtonName(Uint8 Button)
{
    switch (Button)
    {
    case SDL_BUTTON_LEFT:
        return "LeftMouseButton";
    case SDL_BUTTON_MIDDLE:
        return "MiddleMouseButton";
    case SDL_BUTTON_RIGHT:
        return "RightMouseButton";
    case SDL_BUTTON_X1:
        return "ThumbMouseButton";
    case SDL_BUTTON_X2:
        return "ThumbMouseButton2";
    default:
        return nullptr;
    }
}

const char* GamepadButtonName(Uint8 Button)
{
    switch (Button)
    {
    case SDL_CONTROLLER_BUTTON_A:
        return "Gamepad_FaceButton_Bottom";
    case SDL_CONTROLLER_BUTTON_B:
        return "Gamepad_FaceButton_Right";
    case SDL_CONTROLLER_BUTTON_X:
        return "Gamepad_FaceButton_Left";
    case SDL_CONTROLLER_BUTTON_Y:
        return "Gamepad_FaceButton_Top";
    case SDL_CONTROLLER_BUTTON_BACK:
        return "Gamepad_Special_Left";
    case SDL_CONTROLLER_BUTTON_START:
        return "Gamepad_Special_Right";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        return "Gamepad_LeftThumbstick";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        return "Gamepad_RightThumbstick";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return "Gamepad_LeftShoulder";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return "Gamepad_RightShoulder";
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return "Gamepad_DPad_Up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return "Gamepad_DPad_Down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return "Gamepad_DPad_Left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return "Gamepad_DPad_Right";
    default:
        return nullptr;
    }
}

// The axis's name and its value in the engine's sense: sticks -1 to 1 with Y up, triggers 0 to 1.
const char* GamepadAxisName(Uint8 Axis, Sint16 Raw, float& OutValue)
{
    const float Unit = std::max(static_cast<float>(Raw) / 32767.f, -1.f);
    switch (Axis)
    {
    case SDL_CONTROLLER_AXIS_LEFTX:
        OutValue = Unit;
        return "Gamepad_LeftX";
    case SDL_CONTROLLER_AXIS_LEFTY:
        OutValue = -Unit;
        return "Gamepad_LeftY";
    case SDL_CONTROLLER_AXIS_RIGHTX:
        OutValue = Unit;
        return "Gamepad_RightX";
    case SDL_CONTROLLER_AXIS_RIGHTY:
        OutValue = -Unit;
        return "Gamepad_RightY";
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        OutValue = std::max(Unit, 0.f);
        return "Gamepad_LeftTriggerAxis";
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        OutValue = std::max(Unit, 0.f);
        return "Gamepad_RightTriggerAxis";
    default:
        return nullptr;
    }
}

class FSdlPlatform final : public IPlatform
{
public:
    explicit FSdlPlatform(FString InName) : Name(std::move(InName)) {}
    // SDL's video stays up once started, until the process ends: quitting it would unload the GL
    // driver, whose memory would then read as leaked, for nothing (a process that drew once may
    // draw again, and the system takes it all back at exit).
    ~FSdlPlatform() override
    {
        for (SDL_GameController* Controller : Controllers)
        {
            SDL_GameControllerClose(Controller);
        }
    }
    FSdlPlatform(const FSdlPlatform&) = delete;
    FSdlPlatform& operator=(const FSdlPlatform&) = delete;

    const FString& GetName() const override { return Name; }

    // SdlAudio.cpp.
    std::unique_ptr<IPlatformAudioDevice> OpenAudioDevice(const FAudioDeviceOptions& Options,
                                                          FString& OutError) override
    {
        return OpenSdlAudioDevice(Options, OutError);
    }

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
            if (Event.type == SDL_CONTROLLERDEVICEADDED)
            {
                // A gamepad is plugged in (or was there at start): its events come from now on.
                if (SDL_GameController* Controller = SDL_GameControllerOpen(Event.cdevice.which))
                {
                    Controllers.push_back(Controller);
                }
                continue;
            }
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
            const char* Name = EngineKeyName(Event.key.keysym.sym);
            if (Name == nullptr)
            {
                return false;
            }
            SetName(Out, Name);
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
            Out.Modifiers = Modifiers(static_cast<Uint16>(SDL_GetModState()));
            if (const char* Name = MouseButtonName(Event.button.button))
            {
                SetName(Out, Name);
                return true;
            }
            return false;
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
            Out.Y = Event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -Event.wheel.y : Event.wheel.y;
            Out.Modifiers = Modifiers(static_cast<Uint16>(SDL_GetModState()));
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            Out.Kind = Event.type == SDL_CONTROLLERBUTTONDOWN ? EPlatformEventKind::GamepadButtonDown
                                                              : EPlatformEventKind::GamepadButtonUp;
            Out.Code = Event.cbutton.which;
            if (const char* Name = GamepadButtonName(Event.cbutton.button))
            {
                SetName(Out, Name);
                return true;
            }
            return false;
        case SDL_CONTROLLERAXISMOTION:
            Out.Kind = EPlatformEventKind::GamepadAxis;
            Out.Code = Event.caxis.which;
            if (const char* Name = GamepadAxisName(Event.caxis.axis, Event.caxis.value, Out.Value))
            {
                SetName(Out, Name);
                return true;
            }
            return false;
        default:
            return false;
        }
    }

    FString Name;
    std::vector<SDL_GameController*> Controllers;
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
    // Gamepads are optional: without the subsystem the keyboard and mouse still play. SDL reports
    // each gamepad there is (or comes) as an added device, which PollEvent opens.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    const char* Driver = SDL_GetCurrentVideoDriver();
    return new FSdlPlatform(FString("SDL2 (") + (Driver ? Driver : "unknown") + ")");
}
