// Config files at sizes far beyond a real one: parsing and saving an ini file of N sections
// (each a header and two keys), so that a lookup per header shows as a quadratic curve.

#include "Engine/Config/ConfigCache.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace
{
FString ManySections(int64 Count)
{
    FString Text;
    for (int64 I = 0; I < Count; ++I)
    {
        Text += "[Section" + std::to_string(I) + "]\nA=1\nB=(X=1,Y=2)\n";
    }
    return Text;
}

void ParseSections(benchmark::State& State)
{
    const FString Text = ManySections(State.range(0));
    for (auto _ : State)
    {
        FConfigFile File = FConfigFile::Parse(Text, "Bench.ini");
        benchmark::DoNotOptimize(File.FindSection("Section0"));
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(ParseSections)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A save of one key: under the folder lock, read the whole file, edit, write it atomically.
void SaveIntoManySections(benchmark::State& State)
{
    const std::filesystem::path Dir =
        std::filesystem::temp_directory_path() / ("umbrix-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    std::ofstream(Dir / "Bench.ini", std::ios::binary) << ManySections(State.range(0));
    FConfigCache& Cache = FConfigCache::Get();
    Cache.SetConfigDir(Dir.string());
    int64 Value = 0;
    for (auto _ : State)
    {
        const FConfigResult Result = Cache.Save("Bench", "Section" + std::to_string(State.range(0) / 2),
                                                {{"A", false, {std::to_string(++Value)}, {}}});
        benchmark::DoNotOptimize(Result.Succeeded());
    }
    std::filesystem::remove_all(Dir);
}
BENCHMARK(SaveIntoManySections)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
