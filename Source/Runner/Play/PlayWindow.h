#pragma once

// FPlayWindow: `umbrix play --window`: the play in a real window (the SDL2 platform on the
// display's video driver, OpenGL 3.3 core), drawn from the player's view as the pictures are
// (Runner/Play/PlayFrames.h), with the screen's overlays: the crosshair, the paused state, the
// loading screen while a level loads, and with --stats a line of figures at the top left.
//
// The simulation keeps the play's fixed step: the same ticks as headless, so the same trace.
// Drawing is paced to real time (Runner/Play/FramePacer.h): each displayed frame waits until a
// tick is due, then runs the ticks real time asks for, at most MaxTicksPerFrame; when drawing is
// slower than that the game slows down rather than skipping ticks. The stats line shows the
// frame time, the ticks of the last frame, the draw calls and the game's speed against real time;
// with --stats it is also written to standard error once a second, and what the window showed is
// summed up there at the end (WriteStatsSummary).
//
// While a level loads, the loading screen is drawn again whenever the load reports progress
// (Engine/Core/LoadProgress.h), at most every LoadingFrameSeconds, with the window's events read,
// so the throbber moves and the window answers during a long load. The load stays on the game
// thread: it builds the world that scripts and the game module reach from there.
//
// The game viewport (Settings/GameViewport.h) is this window: the display's modes are the ones
// the settings list (not the level file's), a video mode applied to the viewport resizes the
// window or switches it to full screen, and what the person does to the window (resizing,
// moving it) reaches the viewport.

#include "Engine/Render/RenderScene.h"
#include "Engine/Render/WorldScene.h"
#include "Engine/Settings/WindowMode.h"
#include "Runner/Play/FramePacer.h"
#include "Runner/Play/PlayObserver.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

struct FPlatformEvent;
class IPlatform;
class IPauseScreen;
class IPlatformWindow;
class IRenderer;

// The stats line: "frame 16.7 ms   ticks 1   draw calls 6   speed 1.00x".
void FormatStatsLine(char* Out, size_t Size, double FrameMilliseconds, int32 Ticks, int32 DrawCalls,
                     double Speed);

struct FPlayWindowOptions
{
    int32 Width = 1280;
    int32 Height = 720;
    // The play's fixed step (s).
    float DeltaSeconds = 1.f / 60.f;
    bool bStats = false;
    // A debug aid (--draw-delay-ms): every game frame's drawing takes this much longer (ms), to
    // see the pacing slow the game.
    int32 DrawDelayMilliseconds = 0;
};

class FPlayWindow final : public IPlayObserver
{
public:
    // Ticks one displayed frame may run before the game slows down.
    static constexpr int32 MaxTicksPerFrame = 4;
    // The shortest time between two loading screen frames while a load runs (s).
    static constexpr double LoadingFrameSeconds = 0.016;

    // Unsupported when there is no display (the message points to --frames); Io when the window
    // or its GL 3.3 context cannot be made.
    static TResult<std::unique_ptr<FPlayWindow>> Create(const FPlayWindowOptions& Options);
    ~FPlayWindow() override;
    FPlayWindow(const FPlayWindow&) = delete;
    FPlayWindow& operator=(const FPlayWindow&) = delete;

    // Waits until a tick is due in real time; the ticks to run before the next picture (1 to
    // MaxTicksPerFrame).
    int32 BeginFrame();
    // Draws the level's view with the overlays and shows it; reads the window's events (closing
    // it ends the play). Level null: the screen stays as it was.
    TResult<void> EndFrame(const FPlayedLevel* Level, double GameSeconds);
    bool IsClosed() const { return bClosed; }
    // Every event the window's platform reports goes to Sink (the player's input), read before
    // the ticks of a frame and after its picture.
    void SetEventSink(std::function<void(const FPlatformEvent&)> Sink) { EventSink = std::move(Sink); }
    // While Screen is open it is drawn in place of the paused veil (Runner/Play/PauseScreenView.h);
    // not owned, null for none.
    void SetPauseScreen(const IPauseScreen* Screen) { PauseScreen = Screen; }
    // The display's modes as "WIDTHxHEIGHT@HZ", largest first (none when they cannot be listed).
    std::vector<FString> DescribeDisplayModes() const;
    // The window's platform (its audio device is opened there).
    IPlatform& GetPlatform() const { return *Platform; }

    void OnLevelStarted(const FPlayedLevel& Level, const FLevelDescription& Description) override;
    TResult<void> OnFrame(const FPlayedLevel& Level, uint64 Frame, double GameSeconds) override;
    TResult<void> OnLoadingScreen(const SWidget& Screen, uint64 Frame, double GameSeconds) override;
    void OnLoadProgress(const SWidget& Screen, double GameSeconds) override;

    // "window: 212 frames shown, 31 of them loading screens; at most 4 ticks a frame; 0.0 s of
    // real time dropped" (the time the game slowed by), a line.
    void WriteStatsSummary(std::FILE* Out) const;

private:
    explicit FPlayWindow(const FPlayWindowOptions& InOptions);
    TResult<void> Show();
    // The loading screen over the whole window, its throbber at Seconds.
    void PaintLoadingScreen(const SWidget& Screen, double Seconds);
    void PollEvents();
    // The game viewport's video-mode listener: shows the mode on the window.
    static void ShowVideoMode(void* Self, int32 SizeX, int32 SizeY, EWindowMode::Type Mode);

    FPlayWindowOptions Options;
    std::unique_ptr<IPlatform> Platform;
    std::unique_ptr<IPlatformWindow> Window;
    std::unique_ptr<IRenderer> Renderer;
    FRenderScene Scene;
    FSceneColors Colors;
    bool bClosed = false;
    FFramePacer Pacer;
    std::function<void(const FPlatformEvent&)> EventSink;
    const IPauseScreen* PauseScreen = nullptr;
    int32 LastTicks = 0;
    // For the stats line: the last frame's time, and the game's speed over the last second.
    double FrameStarted = 0.0;
    double FrameMilliseconds = 0.0;
    double SpeedSince = 0.0;
    double SpeedGameSince = 0.0;
    double Speed = 1.0;
    char StatsText[128] = {};
    // What the window showed: every picture, those of loading screens, the most ticks a frame ran.
    uint64 FramesShown = 0;
    uint64 LoadingFramesShown = 0;
    int32 MostTicks = 0;
    // When the load on show began, and when the last picture was shown (the engine's clock, s).
    double LoadingSince = 0.0;
    double LastShown = 0.0;
};
