// Config files at sizes far beyond a real one: parsing and saving an ini file of N sections
// (each a header and two keys), so that a lookup per header shows as a quadratic curve. And the
// reading of one value's text (PropertyText::Read), with its allocations per read.

#include "AllocationCounter.h"
#include "Engine/Config/ConfigCache.h"
#include "Engine/Config/PropertyText.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"
#include "Engine/Object/Registry.h"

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

// Reads Text into a value of type T, as a config load reads each key.
template <typename T>
void ReadText(benchmark::State& State, const char* Text)
{
    Registry::ProcessNewlyLoadedObjects();
    const std::unique_ptr<FProperty> Property = ObjectRegistration::MakeProperty<T>("Value", 0, CPF_None);
    T Value{};
    const AllocationCounter::FScope Allocations;
    for (auto _ : State)
    {
        const TResult<void> Read = PropertyText::Read(*Property, &Value, Text);
        benchmark::DoNotOptimize(Read.IsOk());
        benchmark::DoNotOptimize(Value);
    }
    State.counters["allocs_per_read"] =
        static_cast<double>(Allocations.Allocations()) / static_cast<double>(State.iterations());
}
void ReadInteger(benchmark::State& State)
{
    ReadText<int32>(State, "42");
}
BENCHMARK(ReadInteger);
void ReadRecord(benchmark::State& State)
{
    ReadText<FVector>(State, "(X=1.5,Y=-2.0,Z=300.0)");
}
BENCHMARK(ReadRecord);
void ReadMalformedRecord(benchmark::State& State)
{
    ReadText<FVector>(State, "(X=1.5,Y=-2.0,Z=300.0");
}
BENCHMARK(ReadMalformedRecord);
} // namespace

BENCHMARK_MAIN();
