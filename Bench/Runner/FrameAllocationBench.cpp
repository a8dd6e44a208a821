// Heap allocations per frame of a played level, counted at the level of malloc (C, C++ and Lua's
// allocator alike), over frames after the level has settled in (first-use caches filled):
//
//   BM_DefaultLevelFrames  the embedded default level, 60 s at 60 Hz after 2 s of warm-up;
//   BM_PlayerDrivenFrames  the default level driven by a player's input, as a window session or
//                          its replay plays it (with the second level's script, which only sets
//                          up the camera): Content/Scripts/PlayerControls.lua bound, and
//                          before every frame platform events handed to the player controller
//                          (Runner/Play/PlayInput.h): the mouse moving every frame, a stick
//                          swept, W, S, D, A and Q held 10 frames in turn (60 s after 2 s);
//                          the events are made here as a replay reads them, so no SDL or X
//                          library takes part;
//   BM_BusyLevelFrames     a busy level: 200 AI characters on behavior trees, 30 moving lifts,
//                          and a level script that runs 50 interval timers and keeps 60 latent
//                          moves going (each move's link, a script body of the game mode, starts
//                          its next leg), through positional calls (10 s after 2 s of warm-up).
//
// Counters, over every frame: allocs_per_frame (the mean), median_allocs_per_frame,
// max_allocs_per_frame and zero_alloc_frames (the share of frames that allocated nothing). A
// frame that adds a line to the timeline is an event frame (a save, the level change, a note of
// the level script, a landing); the others are steady frames: steady_frames (their share),
// steady_allocs_per_frame, steady_max_allocs_per_frame and steady_zero_alloc_frames.
//
// The busy script builds no Lua value after start: its timers and moves keep their tables, and
// a restarted move's target is the move's own table, rewritten. What it costs besides: the
// parameter table the binding hands each link's script body ({Linkage = n}, 40 a second: from
// malloc until the state's first collection after the warm-up, from its allocator's free lists
// after that), and the engine's own latent action per leg.
//
// Where steady frames allocate: UMBRIX_ALLOC_TRACE=N prints (on standard error) the N call
// stacks that allocated most in steady frames (Bench/Support/AllocationTracer.h).
// UMBRIX_ALLOC_FIRST=1 prints the first allocations of the counted frames as they happen, on
// whichever thread (FFirstAllocation).

#include "AllocationCounter.h"
#include "AllocationTracer.h"
#include "Engine/Config/ConfigCache.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Object/Registry.h"
#include "Engine/Settings/EngineSettings.h"
#include "Runner/Play/PlayInput.h"
#include "Runner/Play/PlaySession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <execinfo.h>
#include <unistd.h>

namespace
{
constexpr float StepSeconds = 1.f / 60.f;
constexpr int WarmUpFrames = 2 * 60;

constexpr int NumAI = 200;
constexpr int NumLifts = 30;

// The busy level's script: the timers and moves, all through handles and positional calls.
constexpr const char* BusyScript = R"lua(
local Library = umbrix.class("ExtendedBPFunctionLibrary")
local StartTime, IsTimeElapsed = Library.StartTime, Library.IsTimeElapsed
local MoveComponentToDynamic = Library.MoveComponentToDynamic

local Level = {}
local world
local timers, moves = {}, {}
local NumTimers, NumMoves = 50, 60

-- One leg of a move: up or down over 1.5 s; its link starts the next leg.
local function startLeg(m)
    m.up = not m.up
    m.target.Z = m.up and 100 or 0
    MoveComponentToDynamic(m.component, m.target, nil, nil, false, false, true, false, 1.5, "Move", m.info)
end

umbrix.subclass("BaseUmbrixGameMode", "BusyLevelGameMode", {
    OnMoved = function(self, params)
        local m = moves[params.Linkage]
        m.legs = m.legs + 1
        startLeg(m)
    end,
})

function Level.start(level)
    world = level.world
    local gameMode = world:gameMode()
    for i = 1, NumTimers do
        timers[i] = {last = StartTime(world, 0), interval = 0.25 + i * 0.05, fired = 0}
    end
    for i = 1, NumMoves do
        local m = {component = level.actors["Mover" .. i]:K2_GetRootComponent(), up = false, legs = 0,
                   target = {X = 0, Y = 0, Z = 0},
                   info = {CallbackTarget = gameMode, UUID = i, Linkage = i, ExecutionFunction = "OnMoved"}}
        moves[i] = m
        startLeg(m)
    end
end

local checked = false

function Level.update(dt)
    -- The moves really run: after 6 s each has finished its first legs.
    if not checked and world:time() > 6 then
        checked = true
        for i = 1, NumMoves do
            -- The message is built only for a failure: the check itself builds no string.
            if moves[i].legs < 3 then error("move " .. i .. " finished only " .. moves[i].legs .. " legs") end
        end
    end
    for i = 1, NumTimers do
        local t = timers[i]
        if IsTimeElapsed(world, t.last, t.interval) then
            t.last = StartTime(world, t.last)
            t.fired = t.fired + 1
        end
    end
end

return Level
)lua";

// Writes the busy level (and its script) into Folder; returns the level file.
std::filesystem::path WriteBusyLevel(const std::filesystem::path& Folder)
{
    std::filesystem::create_directories(Folder);
    std::ofstream(Folder / "Busy.lua") << BusyScript;
    std::ostringstream Json;
    Json << R"({"name": "Busy", "culture": "en", "script": "Busy.lua", "gameMode": "BusyLevelGameMode",
  "boxes": [{"center": [0, 0, -50], "extent": [20000, 20000, 50]}],
  "player": {"class": "UmbrixBaseCharacter", "location": [0, 0, 100]},
  "actors": [)";
    for (int I = 1; I <= 60; ++I)
    {
        Json << (I > 1 ? ",\n" : "\n") << R"({"name": "Mover)" << I << R"(", "class": "Actor", "location": [)"
             << -9000 + I * 300 << R"(, 9000, 20], "extent": [20, 20, 20]})";
    }
    Json << "],\n  \"lifts\": [";
    for (int I = 0; I < NumLifts; ++I)
    {
        Json << (I > 0 ? ",\n" : "\n") << R"({"name": "Lift)" << I
             << R"(", "class": "LiftBase", "location": [)" << -9000 + I * 600
             << R"(, -9000, 10], "extent": [150, 150, 10], "motion": {"offset": [0, 0, 300], "period": )"
             << 4 + I % 5 << "}}";
    }
    Json << "],\n  \"ai\": [";
    for (int I = 0; I < NumAI; ++I)
    {
        const int X = -8000 + (I % 20) * 800;
        const int Y = -6000 + (I / 20) * 1200;
        Json << (I > 0 ? ",\n" : "\n") << R"({"name": "Bot)" << I
             << R"(", "class": "UmbrixBaseCharacter", "controller": "ExtendedAIController", "location": [)"
             << X << ", " << Y << R"(, 100], "behaviorTree": [)"
             << R"({"task": "BTTask_MoveToForceSuccess", "goal": [)" << X + 400 << ", " << Y
             << R"(, 100], "acceptanceRadius": 50},)"
             << R"({"task": "BTTask_MoveToForceSuccess", "goal": [)" << X << ", " << Y + 600
             << R"(, 100], "acceptanceRadius": 50}]})";
    }
    Json << "]}\n";
    std::ofstream(Folder / "Busy.json") << Json.str();
    return Folder / "Busy.json";
}

struct FFrameFigures
{
    double Mean = 0.0;
    double Median = 0.0;
    double Max = 0.0;
    double ZeroShare = 0.0; // of frames that allocated nothing
};

FFrameFigures Figures(std::vector<uint64_t> PerFrame)
{
    FFrameFigures Out;
    if (PerFrame.empty())
    {
        return Out;
    }
    uint64_t Total = 0;
    for (const uint64_t N : PerFrame)
    {
        Total += N;
    }
    const auto Frames = static_cast<double>(PerFrame.size());
    Out.Mean = static_cast<double>(Total) / Frames;
    Out.ZeroShare = static_cast<double>(std::count(PerFrame.begin(), PerFrame.end(), 0u)) / Frames;
    std::sort(PerFrame.begin(), PerFrame.end());
    Out.Median = static_cast<double>(PerFrame[PerFrame.size() / 2]);
    Out.Max = static_cast<double>(PerFrame.back());
    return Out;
}

// UMBRIX_ALLOC_FIRST: the call stacks of the first 3 allocations in the counted frames, on any
// thread, written to standard error as they happen. Nothing is prepared beforehand (the tracer
// above zeroes its storage first, which takes milliseconds), so the run keeps its timing up to
// the first allocation: it catches what depends on a thread's pace. The unwinder the first dump
// loads allocates too, in the same frame.
class FFirstAllocation
{
public:
    static void Arm()
    {
        if (std::getenv("UMBRIX_ALLOC_FIRST") != nullptr)
        {
            AllocationCounter::SetHook(&OnAllocation);
        }
    }
    static void Disarm()
    {
        if (std::getenv("UMBRIX_ALLOC_FIRST") != nullptr)
        {
            AllocationCounter::SetHook(nullptr);
        }
    }

private:
    static void OnAllocation()
    {
        thread_local bool bInside = false;
        static std::atomic<int> Dumped{0};
        if (bInside || Dumped.fetch_add(1) >= 3)
        {
            return;
        }
        bInside = true;
        void* Frames[48];
        const int Depth = backtrace(Frames, 48);
        char Line[64];
        const int Length =
            std::snprintf(Line, sizeof(Line), "allocation, thread %ld:\n", static_cast<long>(gettid()));
        (void)!write(2, Line, static_cast<size_t>(Length));
        backtrace_symbols_fd(Frames, Depth, 2);
        bInside = false;
    }
};

// The input of BM_PlayerDrivenFrames before a frame: deterministic, a few events every frame.
void FeedPlayerInput(uint64 Frame, const FPlayedLevel& Level)
{
    APlayerController* Controller = Level.PlayerController.Get();
    if (Controller == nullptr)
    {
        return;
    }
    FPlatformEvent Event;
    Event.Kind = EPlatformEventKind::MouseMotion;
    Event.X = static_cast<int32>(Frame % 7) - 3;
    Event.Y = static_cast<int32>(Frame % 5) - 2;
    ApplyPlatformEvent(Event, *Controller);
    Event = FPlatformEvent();
    Event.Kind = EPlatformEventKind::GamepadAxis;
    std::strcpy(Event.KeyName.data(), "Gamepad_RightX");
    Event.Value = static_cast<float>(Frame % 100) / 50.f - 1.f;
    ApplyPlatformEvent(Event, *Controller);
    // Forward, back, right, left and a lean, each held 10 frames in turn: the player stays near
    // where it started (and on the floor).
    const char* const Held[] = {"W", "S", "D", "A", "Q"};
    const uint64 Phase = Frame % 50;
    if (Phase % 10 == 0 || Phase % 10 == 9)
    {
        Event = FPlatformEvent();
        Event.Kind = Phase % 10 == 0 ? EPlatformEventKind::KeyDown : EPlatformEventKind::KeyUp;
        std::strcpy(Event.KeyName.data(), Held[Phase / 10]);
        ApplyPlatformEvent(Event, *Controller);
    }
}

void PlayAndCount(benchmark::State& State, std::optional<std::filesystem::path> LevelFile, int Frames,
                  bool bPlayerDriven = false)
{
    Registry::ProcessNewlyLoadedObjects();
    const std::filesystem::path ConfigDir = std::filesystem::temp_directory_path() / "umbrix-alloc-bench";
    FConfigCache::Get().SetConfigDir(ConfigDir.string());
    EngineSettings::ResetGameUserSettings();
    FPlaySessionOptions Options;
    Options.DeltaSeconds = StepSeconds;
    Options.LevelFile = std::move(LevelFile);
    if (bPlayerDriven)
    {
        // The default level with the second level's script (its camera set-up; the default
        // level's script class can be registered once a process, by BM_DefaultLevelFrames).
        const std::filesystem::path Content(FConfigCache::Get().GetContentDir());
        Options.ControlsScript = Content / "Scripts" / "PlayerControls.lua";
        Options.ScriptFile = Content / "Levels" / "Second.lua";
        Options.BeforeFrame = &FeedPlayerInput;
    }
    FPlaySession Session(std::move(Options));
    TResult<void> Played = Session.Start();
    for (int Frame = 0; Played && Frame < WarmUpFrames; ++Frame)
    {
        Played = Session.Step();
    }
    std::vector<uint64_t> PerFrame;
    std::vector<uint64_t> Steady;
    PerFrame.reserve(static_cast<size_t>(Frames));
    Steady.reserve(static_cast<size_t>(Frames));
    const auto PlayerAt = [&Session]
    {
        const FPlayedLevel* Level = Session.GetLevel();
        const AActor* Player = Level ? Level->Player.Get() : nullptr;
        return Player ? Player->GetActorLocation() : FVector::ZeroVector();
    };
    const FVector StartedAt = PlayerAt();
    FAllocationTracer* Tracer = FAllocationTracer::Create();
    FFirstAllocation::Arm();
    for (auto _ : State)
    {
        for (int Frame = 0; Played && Frame < Frames; ++Frame)
        {
            const size_t Lines = Session.GetTimeline().GetEntries().size();
            if (Tracer)
            {
                Tracer->BeginFrame();
            }
            const uint64_t Before = AllocationCounter::Count();
            Played = Session.Step();
            const uint64_t Allocations = AllocationCounter::Count() - Before;
            const bool bSteady = Session.GetTimeline().GetEntries().size() == Lines;
            if (Tracer)
            {
                Tracer->EndFrame(bSteady);
            }
            PerFrame.push_back(Allocations);
            if (bSteady)
            {
                Steady.push_back(Allocations);
            }
        }
    }
    FFirstAllocation::Disarm();
    if (Tracer)
    {
        Tracer->Report();
    }
    if (!Played)
    {
        State.SkipWithError(Played.GetError().Message.c_str());
        return;
    }
    const FFrameFigures All = Figures(PerFrame);
    const FFrameFigures SteadyFigures = Figures(Steady);
    State.counters["allocs_per_frame"] = All.Mean;
    State.counters["median_allocs_per_frame"] = All.Median;
    State.counters["max_allocs_per_frame"] = All.Max;
    State.counters["zero_alloc_frames"] = All.ZeroShare;
    State.counters["steady_frames"] =
        static_cast<double>(Steady.size()) / static_cast<double>(std::max<size_t>(PerFrame.size(), 1));
    State.counters["steady_allocs_per_frame"] = SteadyFigures.Mean;
    State.counters["steady_max_allocs_per_frame"] = SteadyFigures.Max;
    State.counters["steady_zero_alloc_frames"] = SteadyFigures.ZeroShare;
    // How far the player went over the counted frames (cm): the input did drive it.
    State.counters["player_moved_cm"] = static_cast<double>((PlayerAt() - StartedAt).Size());
    std::filesystem::remove_all(ConfigDir);
}

void BM_DefaultLevelFrames(benchmark::State& State)
{
    PlayAndCount(State, std::nullopt, 60 * 60);
}
BENCHMARK(BM_DefaultLevelFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_PlayerDrivenFrames(benchmark::State& State)
{
    PlayAndCount(State, std::nullopt, 60 * 60, true);
}
BENCHMARK(BM_PlayerDrivenFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_BusyLevelFrames(benchmark::State& State)
{
    const std::filesystem::path Folder = std::filesystem::temp_directory_path() / "umbrix-busy-level";
    PlayAndCount(State, WriteBusyLevel(Folder), 10 * 60);
    std::filesystem::remove_all(Folder);
}
BENCHMARK(BM_BusyLevelFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
} // namespace

BENCHMARK_MAIN();
