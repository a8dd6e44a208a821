// The default level played headless: how many seconds of game time one second of wall time
// plays (counter "game_s_per_wall_s"), over 60 s of frames at 60 Hz. The session writes no
// timeline and no trace; its config files go to a temporary folder. One iteration: the level's
// script registers its script classes, and classes stay registered for the process, so a level
// plays once per process (as in `umbrix play`).

#include "Engine/Config/ConfigCache.h"
#include "Engine/Object/Registry.h"
#include "Engine/Settings/EngineSettings.h"
#include "Runner/Play/PlaySession.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace
{
constexpr float StepSeconds = 1.f / 60.f;
constexpr int Frames = 60 * 60;

void BM_PlayDefaultLevel60s(benchmark::State& State)
{
    Registry::ProcessNewlyLoadedObjects();
    const std::filesystem::path ConfigDir = std::filesystem::temp_directory_path() / "umbrix-play-bench";
    FConfigCache::Get().SetConfigDir(ConfigDir.string());
    EngineSettings::ResetGameUserSettings();
    double GameSeconds = 0.0;
    FPlaySessionOptions Options;
    Options.DeltaSeconds = StepSeconds;
    FPlaySession Session(std::move(Options));
    TResult<void> Played = Session.Start();
    for (auto _ : State)
    {
        for (int Frame = 0; Played && Frame < Frames; ++Frame)
        {
            Played = Session.Step();
        }
        if (!Played)
        {
            State.SkipWithError(Played.GetError().Message.c_str());
            break;
        }
        GameSeconds += Session.GetPlayedSeconds();
    }
    State.counters["game_s_per_wall_s"] = benchmark::Counter(GameSeconds, benchmark::Counter::kIsRate);
    std::filesystem::remove_all(ConfigDir);
}
BENCHMARK(BM_PlayDefaultLevel60s)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
} // namespace

BENCHMARK_MAIN();
