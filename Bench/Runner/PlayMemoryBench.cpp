// A busy level's memory over a long play: 40 AI characters on a 40 m floor, each sent to a new
// random goal every 3 s by the level's script (some 14 timeline events a second). The heap in use
// (mallinfo2: the bytes held through malloc in the main arena, small blocks and mapped ones) and
// the resident memory are read after the first minute of game time and at the end: `growth_pct`
// is the heap at the end over the heap after the first minute, minus one. With the default outputs (`umbrix
// play` printing its timeline and summary) memory must stay flat; with the timeline kept for the JSON lines
// or the rig plot it grows with the play.
//
//   build-dev/bin/PlayMemoryBench

#include "Engine/Config/ConfigCache.h"
#include "Engine/Object/Registry.h"
#include "Engine/Settings/EngineSettings.h"
#include "Runner/Play/PlaySession.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

constexpr float StepSeconds = 1.f / 60.f;
constexpr int FramesPerMinute = 60 * 60;

const char* const BusyScript = R"(
local Level = {}
local controllers = {}
local clock, nextSend, seed = 0, 0, 12345
local function random(range)
  seed = (seed * 1103515245 + 12345) % 2147483648
  return (seed / 2147483648) * 2 * range - range
end
function Level.start(level)
  for i = 0, 39 do
    controllers[#controllers + 1] = level.controllers["Bot" .. i]
  end
end
function Level.update(dt)
  clock = clock + dt
  if clock < nextSend then return end
  nextSend = nextSend + 3
  for _, controller in ipairs(controllers) do
    controller:MoveToLocation{Dest = {X = random(1800), Y = random(1800), Z = 100}, AcceptanceRadius = 50}
  end
end
return Level
)";

fs::path WriteBusyLevel(const fs::path& Folder)
{
    fs::create_directories(Folder);
    std::string Level = R"({"name": "Busy", "script": "Busy.lua",
  "boxes": [{"center": [0, 0, -50], "extent": [2000, 2000, 50]}],
  "player": {"location": [0, 0, 100]},
  "ai": [)";
    for (int I = 0; I < 40; ++I)
    {
        Level += (I == 0 ? "" : ", ") + std::string("{\"name\": \"Bot") + std::to_string(I) +
                 "\", \"location\": [" + std::to_string(-1500 + (I % 8) * 400) + ", " +
                 std::to_string(-1500 + (I / 8) * 600) + ", 100]}";
    }
    Level += "]}\n";
    std::ofstream(Folder / "Busy.json") << Level;
    std::ofstream(Folder / "Busy.lua") << BusyScript;
    return Folder / "Busy.json";
}

// The process's resident memory, which also sees the heap arenas of other threads (the navmesh
// build's) and memory not from malloc.
double ResidentMiB()
{
    long Pages = 0;
    long Resident = 0;
    if (std::FILE* Statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(Statm, "%ld %ld", &Pages, &Resident) != 2)
        {
            Resident = 0;
        }
        std::fclose(Statm);
    }
    return static_cast<double>(Resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double HeapMiB()
{
    malloc_trim(0);
    const struct mallinfo2 Info = mallinfo2();
    return static_cast<double>(Info.uordblks + Info.hblkhd) / (1024.0 * 1024.0);
}

// Arguments: minutes of game time, and whether the timeline keeps its events.
void BM_BusyLevelMemory(benchmark::State& State)
{
    Registry::ProcessNewlyLoadedObjects();
    const fs::path Folder = fs::temp_directory_path() / ("umbrix-play-memory-" + std::to_string(::getpid()));
    FConfigCache::Get().SetConfigDir((Folder / "config").string());
    EngineSettings::ResetGameUserSettings();
    // The timeline printed as `umbrix play` prints it, into nothing.
    std::FILE* Null = std::fopen("/dev/null", "w");
    FPlaySessionOptions Options;
    Options.LevelFile = WriteBusyLevel(Folder);
    Options.DeltaSeconds = StepSeconds;
    Options.TimelineOut = Null;
    Options.bKeepTimeline = State.range(1) != 0;
    FPlaySession Session(std::move(Options));
    TResult<void> Played = Session.Start();
    double FirstMinute = 0.0;
    double End = 0.0;
    double FirstMinuteResident = 0.0;
    double EndResident = 0.0;
    for (auto _ : State)
    {
        for (int64 Minute = 0; Played && Minute < State.range(0); ++Minute)
        {
            for (int Frame = 0; Played && Frame < FramesPerMinute; ++Frame)
            {
                Played = Session.Step();
            }
            if (Minute == 0)
            {
                FirstMinute = HeapMiB();
                FirstMinuteResident = ResidentMiB();
            }
        }
        End = HeapMiB();
        EndResident = ResidentMiB();
    }
    if (!Played)
    {
        State.SkipWithError(Played.GetError().Message.c_str());
    }
    State.counters["first_minute_mib"] = FirstMinute;
    State.counters["end_mib"] = End;
    State.counters["first_minute_rss_mib"] = FirstMinuteResident;
    State.counters["end_rss_mib"] = EndResident;
    State.counters["growth_pct"] = FirstMinute > 0.0 ? 100.0 * (End / FirstMinute - 1.0) : 0.0;
    State.counters["events"] = static_cast<double>(Session.GetTimeline().Count(ETimelineEvent::PathSegment));
    std::fclose(Null);
    fs::remove_all(Folder);
}
// An hour with the default outputs; ten minutes with the timeline kept, to show what keeping costs.
BENCHMARK(BM_BusyLevelMemory)
    ->Args({60, 0})
    ->Args({10, 1})
    ->ArgNames({"minutes", "kept"})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
} // namespace

BENCHMARK_MAIN();
