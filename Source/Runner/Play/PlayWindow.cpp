/*
 * Draws a play in a real window and paces it to real time. Each displayed frame starts with
 * BeginFrame, which waits, reads events and returns how many ticks to run, and ends with EndFrame,
 * which fills Scene and hands it to Show. While a level loads, OnLoadingScreen and OnLoadProgress
 * draw through the same Scene and Show instead. Window and viewport follow each other: PollEvents
 * passes resizes and moves to the viewport, and ShowVideoMode passes the viewport's modes to the
 * window.
 */
#include "Runner/Play/PlayWindow.h"

#include "Engine/Core/Clock.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Platform/Platform.h"
#include "Engine/Render/Overlay.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/WidgetPainter.h"
#include "Engine/Settings/DisplayModes.h"
#include "Engine/Settings/GameViewport.h"
#include "Engine/World/World.h"
#include "Runner/Play/LevelBuilder.h"
#include "Runner/Play/LevelColors.h"
#include "Runner/Play/PauseScreen.h"
#include "Runner/Play/PauseScreenView.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace
{
// A variable set to an empty string counts as unset. A display that is named may still fail to
// open; that shows up later, when Create makes the platform.
bool HasDisplay()
{
    for (const char* Name : {"DISPLAY", "WAYLAND_DISPLAY"})
    {
        const char* Value = std::getenv(Name);
        if (Value != nullptr && Value[0] != '\0')
        {
            return true;
        }
    }
    return false;
}

constexpr const char* FramesHint = "to draw without a display, use --frames DIR or --contact-sheet FILE.png";
} // namespace

// The pacer gets the tick length and the cap: at 1/60 s and 4 ticks, one displayed frame can cover
// about 67 ms of game time, and beyond that the game slows down.
FPlayWindow::FPlayWindow(const FPlayWindowOptions& InOptions)
    : Options(InOptions), Pacer(static_cast<double>(InOptions.DeltaSeconds), MaxTicksPerFrame)
{
}

// Text longer than Size - 1 characters is cut, and the result still ends in a null character.
void FormatStatsLine(char* Out, size_t Size, double FrameMilliseconds, int32 Ticks, int32 DrawCalls,
                     double Speed)
{
    std::snprintf(Out, Size, "frame %.1f ms   ticks %d   draw calls %d   speed %.2fx", FrameMilliseconds,
                  Ticks, DrawCalls, Speed);
}

TResult<std::unique_ptr<FPlayWindow>> FPlayWindow::Create(const FPlayWindowOptions& Options)
{
    // Checked before SDL starts, so that a machine without a display gets the hint about --frames.
    if (!HasDisplay())
    {
        return FError{EErrorKind::Unsupported,
                      FString("--window needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is set; ") +
                          FramesHint};
    }
    // Plain new, because the constructor is private and std::make_unique could not reach it. An
    // early return below destroys a partly filled object, so the destructor has to cope with a
    // null Window.
    std::unique_ptr<FPlayWindow> Made(new FPlayWindow(Options));
    TResult<std::unique_ptr<IPlatform>> Platform = CreateSdlPlatform(FSdlPlatformOptions());
    if (!Platform)
    {
        return Prefixed("--window: ",
                        FError{Platform.GetError().Kind, Platform.GetError().Message + "; " + FramesHint});
    }
    Made->Platform = std::move(Platform.GetValue());
    FWindowOptions WindowOptions;
    WindowOptions.Width = Options.Width;
    WindowOptions.Height = Options.Height;
    FString Error;
    Made->Window = Made->Platform->CreateWindow(WindowOptions, Error);
    if (!Made->Window)
    {
        return FError{EErrorKind::Io, "--window: " + Error};
    }
    // The display's refresh paces the swaps where the driver can; the ticks are paced apart.
    Made->Window->SetSwapInterval(1);
    // Made after the window, since GL calls need a context to work in.
    TResult<std::unique_ptr<IRenderer>> Renderer = CreateGLRenderer();
    if (!Renderer)
    {
        return Renderer.GetError();
    }
    Made->Renderer = std::move(Renderer.GetValue());
    // The listener keeps a raw pointer to the window object. Returning Made moves only the
    // unique_ptr, so that address stays valid until the destructor takes the listener away.
    FGameViewport::SetVideoModeListener(&FPlayWindow::ShowVideoMode, Made.get());
    return Made;
}

FPlayWindow::~FPlayWindow()
{
    // The order matters: the listener goes first so no mode change reaches a dying window, then
    // the renderer goes with its context current, then the window. Platform is declared before
    // both, so it is destroyed after them.
    FGameViewport::SetVideoModeListener(nullptr, nullptr);
    if (Window)
    {
        Window->MakeCurrent();
    }
    Renderer.reset();
    Window.reset();
}

int32 FPlayWindow::BeginFrame()
{
    if (const double Wait = Pacer.WaitBefore(FClock::Seconds()); Wait > 0.0)
    {
        std::this_thread::sleep_for(std::chrono::duration<double>(Wait));
    }
    // Read after the sleep, so the frame time in the stats leaves out the wait for the tick.
    FrameStarted = FClock::Seconds();
    // Zero means no frame has begun yet; without this the first speed figure would be measured
    // from the clock's zero.
    if (SpeedSince == 0.0)
    {
        SpeedSince = FrameStarted;
    }
    LastTicks = Pacer.TicksAt(FrameStarted);
    MostTicks = std::max(MostTicks, LastTicks);
    PollEvents();
    return LastTicks;
}

void FPlayWindow::PollEvents()
{
    FPlatformEvent Event;
    while (Platform->PollEvent(Event))
    {
        if (Event.Kind == EPlatformEventKind::WindowClosed || Event.Kind == EPlatformEventKind::Quit)
        {
            bClosed = true;
        }
        // Null while no viewport is open; resizes and moves then go to the sink only.
        FGameViewport* Viewport = GetGameViewport();
        const bool bWindowed = Viewport != nullptr && Viewport->GetWindowMode() != EWindowMode::Fullscreen &&
                               Viewport->GetWindowMode() != EWindowMode::WindowedFullscreen;
        // A full-screen window changes size with the display's mode, which the viewport already has.
        if (Event.Kind == EPlatformEventKind::WindowResized && bWindowed)
        {
            Viewport->ResizeWindow(Event.X, Event.Y);
        }
        else if (Event.Kind == EPlatformEventKind::WindowMoved && bWindowed)
        {
            Viewport->MoveWindow(Event.X, Event.Y);
        }
        if (EventSink)
        {
            EventSink(Event);
        }
    }
}

// Static, with the object passed as Self, because the viewport calls its listener through a plain
// function pointer. Any mode other than the two full-screen ones is shown as windowed.
void FPlayWindow::ShowVideoMode(void* Self, int32 SizeX, int32 SizeY, EWindowMode::Type Mode)
{
    FPlayWindow& This = *static_cast<FPlayWindow*>(Self);
    EPlatformWindowMode Shown = EPlatformWindowMode::Windowed;
    if (Mode == EWindowMode::Fullscreen)
    {
        Shown = EPlatformWindowMode::Fullscreen;
    }
    else if (Mode == EWindowMode::WindowedFullscreen)
    {
        Shown = EPlatformWindowMode::WindowedFullscreen;
    }
    FString Error;
    if (!This.Window->SetVideoMode(SizeX, SizeY, Shown, Error))
    {
        // The viewport keeps the mode the settings asked for; the window stays as it was.
        std::fprintf(stderr, "umbrix play: --window: cannot show %dx%d: %s\n", SizeX, SizeY, Error.c_str());
    }
}

std::vector<FString> FPlayWindow::DescribeDisplayModes() const
{
    std::vector<FPlatformDisplayMode> Modes;
    std::vector<FString> Described;
    FString Error;
    if (Platform->GetDisplayModes(Modes, Error))
    {
        for (const FPlatformDisplayMode& Mode : Modes)
        {
            Described.push_back(std::to_string(Mode.Width) + "x" + std::to_string(Mode.Height) + "@" +
                                std::to_string(Mode.RefreshRate));
        }
    }
    return Described;
}

TResult<void> FPlayWindow::Show()
{
    FString Error;
    // A failed draw skips the present. After either failure nothing is swapped, and FramesShown
    // and LastShown keep their values.
    if (!Renderer->Draw(Scene, nullptr, Error) || !Renderer->Present(Scene.Width, Scene.Height, Error))
    {
        return FError{EErrorKind::Io, "--window: " + Error};
    }
    Window->SwapBuffers();
    ++FramesShown;
    LastShown = FClock::Seconds();
    return TResult<void>::Ok();
}

TResult<void> FPlayWindow::EndFrame(const FPlayedLevel* Level, double GameSeconds)
{
    PollEvents();
    const UWorld* World = Level ? Level->World.Get() : nullptr;
    const APlayerController* Viewer = Level ? Level->PlayerController.Get() : nullptr;
    // Not an error: after a close the caller learns of it from IsClosed, and the last picture
    // stays.
    if (World == nullptr || Viewer == nullptr || bClosed)
    {
        return TResult<void>::Ok();
    }
    FWorldSceneOptions SceneOptions;
    // At least 1 by 1, so a window reporting a zero size never gives the scene an empty picture.
    SceneOptions.Width = std::max(Window->GetSizeX(), 1);
    SceneOptions.Height = std::max(Window->GetSizeY(), 1);
    ReadWorldScene(*World, *Viewer, Colors, SceneOptions, Scene);
    AddCrosshair(Scene);
    if (PauseScreen != nullptr && PauseScreen->IsOpen())
    {
        DrawPauseScreen(*PauseScreen, Scene);
    }
    else if (World->IsPaused())
    {
        AddPausedOverlay(Scene);
    }
    if (Options.bStats)
    {
        const double Now = FClock::Seconds();
        // Speed is game time over real time since the last update: 1.0 s of game in 1.25 s gives
        // 0.80x. The one-second minimum also keeps the divisor above zero.
        const bool bNewSecond = Now - SpeedSince >= 1.0;
        if (bNewSecond)
        {
            Speed = (GameSeconds - SpeedGameSince) / (Now - SpeedSince);
            SpeedSince = Now;
            SpeedGameSince = GameSeconds;
        }
        // The ticks are this frame's, but the frame time is the previous picture's, as this one
        // has not been shown yet.
        FormatStatsLine(StatsText, sizeof(StatsText), FrameMilliseconds, LastTicks, Renderer->GetDrawCalls(),
                        Speed);
        if (bNewSecond)
        {
            std::fprintf(stderr, "umbrix play: stats: %s\n", StatsText);
        }
        // One unit per 360 pixels of height: 720 gives scale 2 and a margin of 12 pixels; anything
        // below 360 stays at 1.
        const float Scale = std::max(static_cast<float>(Scene.Height) / 360.f, 1.f);
        AddText(Scene, 6.f * Scale, 6.f * Scale, StatsText, Scale, FLinearColor(1.f, 1.f, 0.6f));
    }
    if (Options.DrawDelayMilliseconds > 0)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(Options.DrawDelayMilliseconds));
    }
    TResult<void> Shown = Show();
    FrameMilliseconds = (FClock::Seconds() - FrameStarted) * 1000.0;
    return Shown;
}

void FPlayWindow::OnLevelStarted(const FPlayedLevel& Level, const FLevelDescription& Description)
{
    ReadLevelColors(Level, Description, Colors);
    // The settings list the display's modes, not the level file's (those are for headless plays).
    std::vector<FPlatformDisplayMode> Modes;
    FString Error;
    if (!Platform->GetDisplayModes(Modes, Error))
    {
        DisplayModes::SetListingFails();
        return;
    }
    FScreenResolutionArray Listed;
    Listed.reserve(Modes.size());
    for (const FPlatformDisplayMode& Mode : Modes)
    {
        // A negative rate becomes 0 before the cast; -1 would otherwise wrap to 4294967295.
        Listed.push_back({static_cast<uint32>(Mode.Width), static_cast<uint32>(Mode.Height),
                          static_cast<uint32>(std::max(Mode.RefreshRate, 0))});
    }
    DisplayModes::SetAvailableModes(std::move(Listed));
}

// Nothing is drawn per tick, since one displayed frame may run several; EndFrame draws once after
// them.
TResult<void> FPlayWindow::OnFrame(const FPlayedLevel& /*Level*/, uint64 /*Frame*/, double /*GameSeconds*/)
{
    return TResult<void>::Ok();
}

void FPlayWindow::PaintLoadingScreen(const SWidget& Screen, double Seconds)
{
    Scene.Reset();
    Scene.Width = std::max(Window->GetSizeX(), 1);
    Scene.Height = std::max(Window->GetSizeY(), 1);
    Scene.bDrawWorld = false;
    PaintWidget(Screen, WidgetScaleForHeight(Scene.Height), Seconds, Scene);
}

TResult<void> FPlayWindow::OnLoadingScreen(const SWidget& Screen, uint64 /*Frame*/, double GameSeconds)
{
    LoadingSince = FClock::Seconds();
    PaintLoadingScreen(Screen, GameSeconds);
    ++LoadingFramesShown;
    return Show();
}

void FPlayWindow::OnLoadProgress(const SWidget& Screen, double GameSeconds)
{
    const double Now = FClock::Seconds();
    // With the last picture 5 ms old the report is ignored; at 16 ms or more a new one is drawn.
    // For the throbber, a load begun 3.5 s ago at game time 12.0 is painted at 15.5.
    if (bClosed || Now - LastShown < LoadingFrameSeconds)
    {
        return;
    }
    // The events wait for the next game frame (the sink keeps them); a close ends the play after
    // the load.
    PollEvents();
    // The game clock stands still during a load: the throbber moves on real time.
    PaintLoadingScreen(Screen, GameSeconds + (Now - LoadingSince));
    ++LoadingFramesShown;
    // Show sets LastShown only on success; setting it here holds the next try to the same interval
    // instead of repeating it at every progress report.
    if (const TResult<void> Shown = Show(); !Shown)
    {
        // The load goes on; the next game frame's drawing reports the window's failure.
        LastShown = Now;
    }
}

void FPlayWindow::WriteStatsSummary(std::FILE* Out) const
{
    // Loading pictures are part of the first figure too, as both kinds go through Show.
    std::fprintf(
        Out,
        "window: %llu frames shown, %llu of them loading screens; at most %d ticks a frame; %.1f s of "
        "real time dropped\n",
        static_cast<unsigned long long>(FramesShown), static_cast<unsigned long long>(LoadingFramesShown),
        MostTicks, Pacer.GetDroppedSeconds());
}
