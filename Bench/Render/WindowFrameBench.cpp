// Heap allocations per frame of a window session (`umbrix play --window --stats`), counted at
// the level of malloc by caller (Bench/Support/AllocationCounter.h): the program's own (the
// engine, the runner, the GL and SDL modules of ours, Lua, Bullet, Recast) apart from those of the
// libraries a window runs on (SDL2, X11 and xcb, GL, EGL, GLX, libepoxy, Mesa and its llvmpipe
// threads, libdbus), each counted beside the other.
//
// The frame is the command's own: FPlayWindow's BeginFrame (the pacing's wait, the events read),
// the ticks it asks for, then EndFrame (the world read, the crosshair, the stats line, the draw
// and the swap), at 320x180, paced to real time: 2 s of warm-up, then 5 s counted.
//
//   BM_WindowFrames           the default level with the second level's camera script and the
//                             player's controls bound (as a window session plays it), no input;
//   BM_WindowFramesWithInput  the same, with events pushed into SDL's queue before every frame
//                             (SDL_PushEvent, as its X11 driver queues what it reads): the mouse
//                             moving, W, S, D, A and Q held 10 frames in turn, read by the
//                             window's platform and handed to the player controller.
//
// The window needs a display: DISPLAY when it is set, else an Xvfb this program starts (and
// stops) on a free display number. Without either, both benchmarks are skipped with the reason.
// The sound device is not opened (a window session would play its mix on it).
//
// Counters, over the counted frames: own_allocs_per_frame (the mean), own_max_allocs_per_frame,
// own_zero_alloc_frames (their share), the same for steady frames (no timeline line:
// steady_own_max_allocs_per_frame), and library_allocs_per_frame (the mean) and
// library_median_allocs_per_frame, the libraries' count beside; events_per_frame the window's
// events read a frame, player_moved_cm how far the input walked the player.

#include "AllocationCounter.h"
#include "Engine/Config/ConfigCache.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Object/Registry.h"
#include "Engine/Settings/EngineSettings.h"
#include "Runner/Play/PlayInput.h"
#include "Runner/Play/PlaySession.h"
#include "Runner/Play/PlayWindow.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr float StepSeconds = 1.f / 60.f;
constexpr int WarmUpFrames = 2 * 60;
constexpr int CountedFrames = 5 * 60;

// The libraries a window runs on, by the base names of their files.
constexpr const char* WindowLibraries[] = {
    "libSDL2",  "libX",     "libxcb",       "libxkb",     "libGL",    "libEGL",  "libOpenGL",
    "libepoxy", "_dri.so",  "libgallium",   "libglapi",   "libLLVM",  "libdrm",  "libgbm",
    "libdbus",  "libexpat", "libxshmfence", "libwayland", "libdecor", "libzstd", "libsensors",
};

// The display the window opens on: DISPLAY, or an Xvfb of this program's own.
class FDisplay
{
public:
    static FDisplay& Get()
    {
        static FDisplay Display;
        return Display;
    }
    ~FDisplay()
    {
        if (Server > 0)
        {
            kill(Server, SIGTERM);
            waitpid(Server, nullptr, 0);
        }
    }
    FDisplay(const FDisplay&) = delete;
    FDisplay& operator=(const FDisplay&) = delete;

    // Empty when there is a display; else why not.
    const std::string& Problem() const { return Why; }

private:
    FDisplay()
    {
        const char* Named = std::getenv("DISPLAY");
        if (Named != nullptr && Named[0] != '\0')
        {
            return;
        }
        int Pipe[2];
        if (pipe(Pipe) != 0)
        {
            Why = "no DISPLAY, and no pipe to start Xvfb";
            return;
        }
        Server = fork();
        if (Server == 0)
        {
            const int Null = open("/dev/null", O_WRONLY);
            dup2(Null, STDOUT_FILENO);
            dup2(Null, STDERR_FILENO);
            close(Pipe[0]);
            const std::string Fd = std::to_string(Pipe[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", Fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(Pipe[1]);
        std::string Number;
        pollfd Wait{Pipe[0], POLLIN, 0};
        char Chunk[16];
        while (Number.find('\n') == std::string::npos && poll(&Wait, 1, 10'000) > 0)
        {
            const ssize_t Read = read(Pipe[0], Chunk, sizeof(Chunk));
            if (Read <= 0)
            {
                break;
            }
            Number.append(Chunk, static_cast<size_t>(Read));
        }
        close(Pipe[0]);
        while (!Number.empty() && (Number.back() == '\n' || Number.back() == ' '))
        {
            Number.pop_back();
        }
        if (Number.empty())
        {
            Why = "no DISPLAY, and Xvfb did not start (apt-get install xvfb)";
            return;
        }
        setenv("DISPLAY", (":" + Number).c_str(), 1);
    }

    pid_t Server = -1;
    std::string Why;
};

void PushKey(Uint32 Type, SDL_Keycode Code)
{
    SDL_Event Event{};
    Event.type = Type;
    Event.key.keysym.sym = Code;
    Event.key.keysym.scancode = SDL_GetScancodeFromKey(Code);
    SDL_PushEvent(&Event);
}

// What a person does before frame Frame: the mouse moves every frame, and one of W, S, D, A and Q
// is pressed or released at the edges of its 10 frames (the player stays near where it began).
void PushInput(uint64 Frame)
{
    SDL_Event Motion{};
    Motion.type = SDL_MOUSEMOTION;
    Motion.motion.xrel = static_cast<Sint32>(Frame % 7) - 3;
    Motion.motion.yrel = static_cast<Sint32>(Frame % 5) - 2;
    SDL_PushEvent(&Motion);
    const SDL_Keycode Held[] = {SDLK_w, SDLK_s, SDLK_d, SDLK_a, SDLK_q};
    const uint64 Phase = Frame % 50;
    if (Phase % 10 == 0)
    {
        PushKey(SDL_KEYDOWN, Held[Phase / 10]);
    }
    else if (Phase % 10 == 9)
    {
        PushKey(SDL_KEYUP, Held[Phase / 10]);
    }
}

double Mean(const std::vector<uint64_t>& Values)
{
    uint64_t Total = 0;
    for (const uint64_t Value : Values)
    {
        Total += Value;
    }
    return Values.empty() ? 0.0 : static_cast<double>(Total) / static_cast<double>(Values.size());
}

double Max(const std::vector<uint64_t>& Values)
{
    return Values.empty() ? 0.0 : static_cast<double>(*std::max_element(Values.begin(), Values.end()));
}

double ZeroShare(const std::vector<uint64_t>& Values)
{
    return Values.empty() ? 0.0
                          : static_cast<double>(std::count(Values.begin(), Values.end(), 0u)) /
                                static_cast<double>(Values.size());
}

double Median(std::vector<uint64_t> Values)
{
    if (Values.empty())
    {
        return 0.0;
    }
    std::sort(Values.begin(), Values.end());
    return static_cast<double>(Values[Values.size() / 2]);
}

void PlayInWindow(benchmark::State& State, bool bInput)
{
    if (const std::string& Problem = FDisplay::Get().Problem(); !Problem.empty())
    {
        State.SkipWithError(Problem.c_str());
        return;
    }
    Registry::ProcessNewlyLoadedObjects();
    const std::filesystem::path ConfigDir = std::filesystem::temp_directory_path() / "umbrix-window-bench";
    FConfigCache::Get().SetConfigDir(ConfigDir.string());
    EngineSettings::ResetGameUserSettings();

    FPlayWindowOptions WindowOptions;
    WindowOptions.Width = 320;
    WindowOptions.Height = 180;
    WindowOptions.DeltaSeconds = StepSeconds;
    WindowOptions.bStats = true;
    TResult<std::unique_ptr<FPlayWindow>> Made = FPlayWindow::Create(WindowOptions);
    if (!Made)
    {
        State.SkipWithError(Made.GetError().Message.c_str());
        return;
    }
    FPlayWindow& Window = *Made.GetValue();
    std::vector<FPlatformEvent> Pending;
    Pending.reserve(256);
    uint64 EventsRead = 0;
    Window.SetEventSink(
        [&](const FPlatformEvent& Event)
        {
            Pending.push_back(Event);
            ++EventsRead;
        });

    const std::filesystem::path Content(FConfigCache::Get().GetContentDir());
    FPlaySessionOptions Options;
    Options.DeltaSeconds = StepSeconds;
    Options.ControlsScript = Content / "Scripts" / "PlayerControls.lua";
    Options.ScriptFile = Content / "Levels" / "Second.lua";
    Options.BeforeFrame = [&Pending](uint64, const FPlayedLevel& Level)
    {
        if (APlayerController* Controller = Level.PlayerController.Get())
        {
            for (const FPlatformEvent& Event : Pending)
            {
                ApplyPlatformEvent(Event, *Controller);
            }
        }
        Pending.clear();
    };
    Options.Observers.push_back(&Window);
    FPlaySession Session(std::move(Options));
    TResult<void> Played = Session.Start();

    std::vector<uint64_t> Own;
    std::vector<uint64_t> SteadyOwn;
    std::vector<uint64_t> Library;
    Own.reserve(CountedFrames);
    SteadyOwn.reserve(CountedFrames);
    Library.reserve(CountedFrames);
    FVector StartedAt;
    uint64 EventsBefore = 0;
    const auto PlayerAt = [&Session]
    {
        const FPlayedLevel* Level = Session.GetLevel();
        const AActor* Player = Level ? Level->Player.Get() : nullptr;
        return Player ? Player->GetActorLocation() : FVector::ZeroVector();
    };
    for (auto _ : State)
    {
        for (int Frame = 0; Played && Frame < WarmUpFrames + CountedFrames && !Window.IsClosed(); ++Frame)
        {
            if (Frame == WarmUpFrames)
            {
                StartedAt = PlayerAt();
                EventsBefore = EventsRead;
            }
            const size_t Lines = Session.GetTimeline().GetEntries().size();
            const AllocationCounter::FSplitScope Counted;
            if (bInput)
            {
                PushInput(static_cast<uint64>(Frame));
            }
            const int32 Ticks = Window.BeginFrame();
            for (int32 Tick = 0; Played && Tick < Ticks; ++Tick)
            {
                Played = Session.Step();
            }
            if (Played)
            {
                Played = Window.EndFrame(Session.GetLevel(), Session.GetGameSeconds());
            }
            if (Frame >= WarmUpFrames)
            {
                Own.push_back(Counted.OwnAllocations());
                Library.push_back(Counted.LibraryAllocations());
                if (Session.GetTimeline().GetEntries().size() == Lines)
                {
                    SteadyOwn.push_back(Counted.OwnAllocations());
                }
            }
        }
    }
    if (!Played)
    {
        State.SkipWithError(Played.GetError().Message.c_str());
        return;
    }
    State.counters["own_allocs_per_frame"] = Mean(Own);
    State.counters["own_max_allocs_per_frame"] = Max(Own);
    State.counters["own_zero_alloc_frames"] = ZeroShare(Own);
    State.counters["steady_frames"] =
        static_cast<double>(SteadyOwn.size()) / static_cast<double>(std::max<size_t>(Own.size(), 1));
    State.counters["steady_own_max_allocs_per_frame"] = Max(SteadyOwn);
    State.counters["library_allocs_per_frame"] = Mean(Library);
    State.counters["library_median_allocs_per_frame"] = Median(Library);
    State.counters["events_per_frame"] =
        static_cast<double>(EventsRead - EventsBefore) / static_cast<double>(std::max<size_t>(Own.size(), 1));
    State.counters["player_moved_cm"] = static_cast<double>((PlayerAt() - StartedAt).Size());
    std::filesystem::remove_all(ConfigDir);
}

void BM_WindowFrames(benchmark::State& State)
{
    PlayInWindow(State, false);
}
BENCHMARK(BM_WindowFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_WindowFramesWithInput(benchmark::State& State)
{
    PlayInWindow(State, true);
}
BENCHMARK(BM_WindowFramesWithInput)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
} // namespace

int main(int argc, char** argv)
{
    AllocationCounter::CountLibrariesApart(
        WindowLibraries, static_cast<int>(sizeof(WindowLibraries) / sizeof(WindowLibraries[0])));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
