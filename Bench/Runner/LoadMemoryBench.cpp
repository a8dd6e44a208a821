// The heap each large input's load holds at its peak, above what was held before it, counted at
// the level of malloc (Bench/Support/AllocationCounter.h: C, C++ and the libraries alike), for
// the 16 MiB inputs of LargeInputs.h. A level is read as `umbrix play` reads it (LoadLevelFile:
// the file's text, the document, the description, classes and properties resolved), an ini file
// as the config cache loads it (the user's file and the defaults). The /text cases read the same
// input from text already in memory (ParseLevel, FConfigFile::Parse), so the text is not counted.
//
// Counters, per byte of input: peak_per_byte, the load's peak above the heap held before it (the
// goal: at most 4); held_per_byte, what the result holds while it lives. The first load of each
// input in the process is measured, as a play makes it; more iterations measure it again.
//
//   build-dev/bin/LoadMemoryBench
//   build-dev/bin/LoadMemoryBench --benchmark_filter=Ini

#include "Engine/Config/ConfigCache.h"
#include "Engine/Object/Registry.h"
#include "Runner/Level/LevelFile.h"

#include "AllocationCounter.h"
#include "LargeInputs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using LargeInputs::EIni;
using LargeInputs::ELevel;

enum class ESource : int64
{
    File, // read from disk, as a play reads it
    Text, // from text in memory
};

// A folder of this process's own, removed at exit.
const fs::path& Folder()
{
    struct FFolder
    {
        fs::path Path = fs::temp_directory_path() / ("umbrix-load-memory-" + std::to_string(::getpid()));
        FFolder() { fs::create_directories(Path); }
        ~FFolder()
        {
            std::error_code Ignored;
            fs::remove_all(Path, Ignored);
        }
    };
    static const FFolder Made;
    return Made.Path;
}

void Report(benchmark::State& State, int64 Peak, int64 Held, size_t Size)
{
    const double Bytes = static_cast<double>(Size);
    State.counters["input_mib"] = Bytes / (1024.0 * 1024.0);
    State.counters["peak_mib"] = static_cast<double>(Peak) / (1024.0 * 1024.0);
    State.counters["peak_per_byte"] = static_cast<double>(Peak) / Bytes;
    State.counters["held_per_byte"] = static_cast<double>(Held) / Bytes;
}

// range(0): ELevel; range(1): ESource.
void BM_LevelLoadPeak(benchmark::State& State)
{
    Registry::ProcessNewlyLoadedObjects();
    const ELevel Kind = static_cast<ELevel>(State.range(0));
    const ESource Source = static_cast<ESource>(State.range(1));
    const FString& Text = LargeInputs::Level(Kind);
    const fs::path Path = Folder() / (FString(LargeInputs::LevelName(Kind)) + ".json");
    std::ofstream(Path, std::ios::binary) << Text;
    State.SetLabel(FString(LargeInputs::LevelName(Kind)) +
                   (Source == ESource::File ? " level" : " level, text"));
    int64 Peak = 0;
    int64 Held = 0;
    for (auto _ : State)
    {
        const AllocationCounter::FPeakScope Scope;
        const FLevelLoadResult Result =
            Source == ESource::File ? LoadLevelFile(Path) : ParseLevel(Text, "Bench.json");
        if (!Result)
        {
            State.SkipWithError(Result.GetError().Message.c_str());
            break;
        }
        Peak = std::max(Peak, Scope.PeakAbove());
        Held = Scope.HeldAbove();
    }
    Report(State, Peak, Held, Text.size());
}
BENCHMARK(BM_LevelLoadPeak)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// range(0): EIni; range(1): ESource.
void BM_IniLoadPeak(benchmark::State& State)
{
    const EIni Kind = static_cast<EIni>(State.range(0));
    const ESource Source = static_cast<ESource>(State.range(1));
    const FString& Text = LargeInputs::Ini(Kind);
    const FString FileName = LargeInputs::IniFileName(Kind);
    const fs::path ConfigDir = Folder() / ("config-" + FileName);
    fs::create_directories(ConfigDir);
    std::ofstream(ConfigDir / FileName, std::ios::binary) << Text;
    FConfigCache& Cache = FConfigCache::Get();
    Cache.SetConfigDir(ConfigDir.string());
    const FName ConfigName(FileName.substr(0, FileName.find('.')));
    State.SetLabel(FileName + (Source == ESource::File ? "" : ", text"));
    int64 Peak = 0;
    int64 Held = 0;
    for (auto _ : State)
    {
        const AllocationCounter::FPeakScope Scope;
        if (Source == ESource::File)
        {
            const FConfigResult& Loaded = Cache.GetLoadReport(ConfigName);
            benchmark::DoNotOptimize(&Loaded);
            Peak = std::max(Peak, Scope.PeakAbove());
            Held = Scope.HeldAbove();
            Cache.Forget();
        }
        else
        {
            const FConfigFile File = FConfigFile::Parse(Text, FileName);
            benchmark::DoNotOptimize(&File);
            Peak = std::max(Peak, Scope.PeakAbove());
            Held = Scope.HeldAbove();
        }
    }
    Report(State, Peak, Held, Text.size());
}
BENCHMARK(BM_IniLoadPeak)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
} // namespace

BENCHMARK_MAIN();
