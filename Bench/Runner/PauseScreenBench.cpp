// Heap allocations per frame while the settings screen is open, counted at the level of malloc:
//
//   BM_PauseScreenFrames  the default level played as a window session plays it (the controls
//                         script bound, the events handed over before each frame through the
//                         pause screen's driver, Runner/Play/PauseScreen.h), paused by Escape;
//                         then 60 s of frames with the settings screen open: the mouse moving
//                         every frame (the player gets it), a Down or an Up every 15 frames (the
//                         screen takes them), the screen's Tick, and after each frame the screen
//                         drawn into a scene's overlay as the window draws it
//                         (Runner/Play/PauseScreenView.h). The events are made here as a replay
//                         reads them: no SDL or X library takes part, nor the GL module.
//
// Counters: allocs_per_frame (the mean over the counted frames, the drawing included),
// max_allocs_per_frame, zero_alloc_frames (their share allocating nothing) and open_frames (the
// share of them with the screen open: 1 when the pause held throughout).

#include "AllocationCounter.h"
#include "Engine/Config/ConfigCache.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Object/Registry.h"
#include "Engine/Render/Overlay.h"
#include "Engine/Render/RenderScene.h"
#include "Engine/Settings/EngineSettings.h"
#include "Runner/Play/GameObserver.h"
#include "Runner/Play/PauseScreen.h"
#include "Runner/Play/PauseScreenView.h"
#include "Runner/Play/PlayInput.h"
#include "Runner/Play/PlaySession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

namespace
{
constexpr float StepSeconds = 1.f / 60.f;
constexpr int WarmUpFrames = 2 * 60;
constexpr int CountedFrames = 60 * 60;

FPlatformEvent KeyEvent(EPlatformEventKind Kind, const char* Name)
{
    FPlatformEvent Event;
    Event.Kind = Kind;
    std::strncpy(Event.KeyName.data(), Name, Event.KeyName.size() - 1);
    return Event;
}

void BM_PauseScreenFrames(benchmark::State& State)
{
    Registry::ProcessNewlyLoadedObjects();
    const std::filesystem::path ConfigDir =
        std::filesystem::temp_directory_path() / "umbrix-pause-screen-bench";
    FConfigCache::Get().SetConfigDir(ConfigDir.string());
    EngineSettings::ResetGameUserSettings();
    std::unique_ptr<IPauseScreen> Screen = GetGameObserver().MakePauseScreen();
    if (!Screen)
    {
        State.SkipWithError("the game module has no pause screen");
        return;
    }
    FPauseScreenDriver Driver(std::move(Screen), 1280, 720);

    FPlaySessionOptions Options;
    Options.DeltaSeconds = StepSeconds;
    const std::filesystem::path Content(FConfigCache::Get().GetContentDir());
    Options.ControlsScript = Content / "Scripts" / "PlayerControls.lua";
    uint64 Frames = 0;
    Options.BeforeFrame = [&Driver, &Frames](uint64 Frame, const FPlayedLevel& Level)
    {
        Frames = Frame;
        APlayerController* Controller = Level.PlayerController.Get();
        const auto Give = [&](const FPlatformEvent& Event)
        {
            if (!Driver.Offer(Event, Level) && Controller != nullptr)
            {
                ApplyPlatformEvent(Event, *Controller);
            }
        };
        Driver.BeginFrame(Level);
        if (Frame == 10 || Frame == 11)
        {
            Give(KeyEvent(Frame == 10 ? EPlatformEventKind::KeyDown : EPlatformEventKind::KeyUp, "Escape"));
        }
        FPlatformEvent Motion;
        Motion.Kind = EPlatformEventKind::MouseMotion;
        Motion.X = static_cast<int32>(Frame % 7) - 3;
        Give(Motion);
        if (Frame > 20 && Frame % 15 == 0)
        {
            // Down through the rows and back up, in turns of 40 presses.
            Give(KeyEvent(EPlatformEventKind::KeyDown, (Frame / 600) % 2 == 0 ? "Down" : "Up"));
        }
        Driver.EndEvents(StepSeconds);
    };
    FPlaySession Session(std::move(Options));
    TResult<void> Played = Session.Start();
    FRenderScene Scene;
    const auto Draw = [&]
    {
        Scene.Reset();
        Scene.Width = 1280;
        Scene.Height = 720;
        AddCrosshair(Scene);
        if (Driver.GetScreen().IsOpen())
        {
            DrawPauseScreen(Driver.GetScreen(), Scene);
        }
    };
    for (int Frame = 0; Played && Frame < WarmUpFrames; ++Frame)
    {
        Played = Session.Step();
        Draw();
    }
    std::vector<uint64_t> PerFrame;
    PerFrame.reserve(CountedFrames);
    int OpenFrames = 0;
    for (auto _ : State)
    {
        for (int Frame = 0; Played && Frame < CountedFrames; ++Frame)
        {
            const uint64_t Before = AllocationCounter::Count();
            Played = Session.Step();
            Draw();
            PerFrame.push_back(AllocationCounter::Count() - Before);
            OpenFrames += Driver.GetScreen().IsOpen() ? 1 : 0;
        }
    }
    if (!Played)
    {
        State.SkipWithError(Played.GetError().Message.c_str());
        return;
    }
    Driver.Finish();
    uint64_t Total = 0;
    for (const uint64_t N : PerFrame)
    {
        Total += N;
    }
    const auto Counted = static_cast<double>(std::max<size_t>(PerFrame.size(), 1));
    State.counters["allocs_per_frame"] = static_cast<double>(Total) / Counted;
    State.counters["max_allocs_per_frame"] =
        static_cast<double>(PerFrame.empty() ? 0 : *std::max_element(PerFrame.begin(), PerFrame.end()));
    State.counters["zero_alloc_frames"] =
        static_cast<double>(std::count(PerFrame.begin(), PerFrame.end(), 0u)) / Counted;
    State.counters["open_frames"] = static_cast<double>(OpenFrames) / Counted;
    State.counters["frames"] = static_cast<double>(Frames);
    std::filesystem::remove_all(ConfigDir);
}
BENCHMARK(BM_PauseScreenFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
} // namespace

BENCHMARK_MAIN();
