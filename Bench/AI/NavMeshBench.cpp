// Navmesh cost at the scale of real levels.
//
// - BM_NavMeshBuild/<side m>/<threads>: build time of a generated square map (0 threads: one per
//   core). Maps: a floor of side x side metres with, per 12 m cell, a pillar, a wall (straight
//   or turned), a step platform or nothing, and a jump strip across the middle.
// - BM_NavMeshCacheLoad/<side m>: the same mesh loaded from a warm navmesh cache.
// - BM_NavMeshFindPath/<side m>/<search>: 5,000 random start/end pairs (random points projected onto the
//   mesh, pairs that the floor connects), each query timed on its own in each of the
//   benchmark's passes: counters p50_us, p99_us and max_us over the pairs of each pair's median
//   time across the passes (single_p50_us and single_p99_us: over every single timing), and
//   allocs_per_query (malloc-level, every allocation of the process during the queries; the
//   path buffer is warmed by one pass first); cost_vs_detour_mean, _min, _max and _p99: each
//   pair's path cost over that of Detour's own search (not timed). Search 0: as FindPath chooses
//   (the coarse search for pairs tiles apart); 1: Detour's A* for every pair (ESearch::Detour).
// - BM_NavMeshFindPathInterleaved/<side m>: the same pairs and counters, each query (as FindPath
//   chooses) after an untimed Detour query of another pair, so it starts with a cold cache.
// - BM_PlayProcess/<warm cache>/<config on tmpfs>: the whole `umbrix play --quiet` process of
//   the default level (40 s of frames, both levels), cold (--no-nav-cache) or with a warm cache:
//   counter x_real_time is game seconds per wall second.
// - BM_NavMeshBuild_DefaultSizedLevel, BM_NavMeshFindPath_AcrossTheLevel: one level about the
//   size of the default level, and one fixed path across it.
//
// The 2 km map takes a while to build: a quick smoke run leaves it out with
//   --benchmark_filter='-/2000'  (or a positive filter such as 'BM_NavMesh.*/(80|160)').

#include "AllocationCounter.h"
#include "Engine/AI/NavMesh.h"
#include "Engine/AI/NavMeshCache.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/Registry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// A jump area (Default | Jump).
class UBenchJumpArea : public UNavArea
{
    DECLARE_UCLASS(UBenchJumpArea, UNavArea)

public:
    explicit UBenchJumpArea(const FObjectInitializer& Initializer) : Super(Initializer)
    {
        AreaFlags |= FlagMask(1);
    }
};

IMPLEMENT_UCLASS(UBenchJumpArea, "/Script/UmbrixBench", nullptr, CLASS_None)
void UBenchJumpArea::RegisterReflection(TClassBuilder<UBenchJumpArea>&) {}

namespace
{
namespace fs = std::filesystem;

FBox Box(float MinX, float MinY, float MinZ, float MaxX, float MaxY, float MaxZ)
{
    return FBox(FVector(MinX, MinY, MinZ), FVector(MaxX, MaxY, MaxZ));
}
FOrientedBox Solid(float MinX, float MinY, float MinZ, float MaxX, float MaxY, float MaxZ)
{
    return FOrientedBox::FromBox(Box(MinX, MinY, MinZ, MaxX, MaxY, MaxZ));
}

// A square map SideMeters on a side: the same map for the same side, every run.
FNavMeshBuildInput GeneratedMap(int SideMeters)
{
    const float Side = static_cast<float>(SideMeters) * 100.f;
    constexpr float Cell = 1200.f;
    FNavMeshBuildInput Input;
    Input.BlockingBoxes.push_back(Solid(0, 0, -50, Side, Side, 0));
    std::mt19937 Random(static_cast<unsigned>(SideMeters));
    std::uniform_real_distribution<float> Unit(0.f, 1.f);
    const int Cells = static_cast<int>(Side / Cell);
    for (int Y = 0; Y < Cells; ++Y)
    {
        for (int X = 0; X < Cells; ++X)
        {
            const float CX = (static_cast<float>(X) + 0.2f + 0.6f * Unit(Random)) * Cell;
            const float CY = (static_cast<float>(Y) + 0.2f + 0.6f * Unit(Random)) * Cell;
            const float Pick = Unit(Random);
            if (Pick < 0.45f) // pillar
            {
                const float Half = 30.f + 70.f * Unit(Random);
                Input.BlockingBoxes.push_back(
                    {FVector(CX, CY, 150.f), FVector(Half, Half, 150.f), FRotator()});
            }
            else if (Pick < 0.65f) // wall, every other one turned
            {
                const float Yaw = Unit(Random) < 0.5f ? 0.f : 360.f * Unit(Random);
                Input.BlockingBoxes.push_back({FVector(CX, CY, 150.f),
                                               FVector(200.f + 300.f * Unit(Random), 15.f, 150.f),
                                               FRotator(0, Yaw, 0)});
            }
            else if (Pick < 0.75f) // step platform, climbable
            {
                Input.BlockingBoxes.push_back(
                    {FVector(CX, CY, 20.f), FVector(150.f, 150.f, 20.f), FRotator()});
            }
        }
    }
    Input.AreaBoxes = {
        {Box(Side / 2 - 100, 0, -20, Side / 2 + 100, Side, 20), UBenchJumpArea::StaticClass()}};
    return Input;
}

FNavMeshBuildInput DefaultSizedLevel()
{
    FNavMeshBuildInput Input;
    Input.BlockingBoxes = {
        Solid(0, 0, -50, 6000, 4000, 0),       // floor, 60 m x 40 m
        Solid(0, -20, 0, 6000, 0, 300),        // outer walls
        Solid(0, 4000, 0, 6000, 4020, 300),    //
        Solid(-20, 0, 0, 0, 4000, 300),        //
        Solid(6000, 0, 0, 6020, 4000, 300),    //
        Solid(1500, 0, 0, 1600, 2800, 300),    // inner wall with a gap at the far end
        Solid(3000, 1200, 0, 3100, 4000, 300), // inner wall with a gap at the near end
        Solid(800, 3000, 0, 1000, 3200, 400),  // pillars
        Solid(2200, 600, 0, 2400, 800, 400),   //
        Solid(4200, 2000, 0, 4400, 2200, 400), //
        Solid(4500, 200, 0, 5800, 1200, 120),  // raised platform
        Solid(4300, 200, 0, 4500, 1200, 40),   // step up to it
    };
    Input.AreaBoxes = {{Box(3600, 0, -20, 3800, 4000, 20), UBenchJumpArea::StaticClass()}};
    return Input;
}

// Built maps, kept for the query and cache benchmarks of the same side.
TResult<FNavMesh*> BuiltMap(int SideMeters)
{
    static std::map<int, std::unique_ptr<FNavMesh>> Maps;
    auto& Slot = Maps[SideMeters];
    if (!Slot)
    {
        auto Built = FNavMesh::Build(GeneratedMap(SideMeters));
        if (!Built)
        {
            return Built.GetError();
        }
        Slot = std::move(Built.GetValue());
    }
    return Slot.get();
}

// A folder of the system's temporary folder for one benchmark, removed when it ends.
struct FTempFolder
{
    explicit FTempFolder(const char* Name)
        : Path(fs::temp_directory_path() /
               (FString("umbrix-navbench-") + Name + "-" + std::to_string(::getpid())))
    {
        fs::remove_all(Path);
        fs::create_directories(Path);
    }
    ~FTempFolder() { fs::remove_all(Path); }
    fs::path Path;
};

const std::vector<int> MapSides = {80, 160, 320, 640, 2000};

// 5,000 pairs of random floor points (agent height above the floor) that a path joins; the
// same pairs for a side in every benchmark. Path, the buffer the caller times queries with, has
// held every pair's path afterwards, so its memory is warm.
std::vector<std::pair<FVector, FVector>> RandomPairs(FNavMesh& NavMesh, int Side, FNavigationPath& Path)
{
    constexpr int PairCount = 5000;
    std::mt19937 Random(1234);
    std::uniform_real_distribution<float> Coordinate(0.f, static_cast<float>(Side) * 100.f);
    std::vector<std::pair<FVector, FVector>> Pairs;
    for (int Attempt = 0; static_cast<int>(Pairs.size()) < PairCount && Attempt < PairCount * 20; ++Attempt)
    {
        FVector From, To;
        if (NavMesh.ProjectPoint(FVector(Coordinate(Random), Coordinate(Random), 88.f), From) &&
            NavMesh.ProjectPoint(FVector(Coordinate(Random), Coordinate(Random), 88.f), To) &&
            NavMesh.FindPath(From + FVector(0, 0, 88), To + FVector(0, 0, 88), Path))
        {
            Pairs.emplace_back(From + FVector(0, 0, 88), To + FVector(0, 0, 88));
        }
    }
    return Pairs;
}

// The percentile P (0..1) of sorted values, 0 for none.
double Percentile(const std::vector<double>& Sorted, double P)
{
    return Sorted.empty() ? 0.0 : Sorted[static_cast<size_t>(P * static_cast<double>(Sorted.size() - 1))];
}

// The counters of timed pairs, Passes[pass][pair] in microseconds. A pair's time is its median
// over the passes: a hard pair is slow in every pass and stays in the tail, while a stall of the
// core (an interrupt, another process, the host) lands in one pass only and drops out. The
// percentiles of the single timings are reported beside.
void ReportPairTimings(benchmark::State& State, const std::vector<std::vector<double>>& Passes,
                       size_t PairCount)
{
    std::vector<double> PairMicros(PairCount), Singles;
    for (size_t I = 0; I < PairCount; ++I)
    {
        std::vector<double> Times;
        for (const std::vector<double>& Micros : Passes)
        {
            Times.push_back(Micros[I]);
            Singles.push_back(Micros[I]);
        }
        std::nth_element(Times.begin(), Times.begin() + static_cast<std::ptrdiff_t>(Times.size() / 2),
                         Times.end());
        PairMicros[I] = Times.empty() ? 0.0 : Times[Times.size() / 2];
    }
    std::sort(PairMicros.begin(), PairMicros.end());
    std::sort(Singles.begin(), Singles.end());
    State.counters["pairs"] = static_cast<double>(PairCount);
    State.counters["p50_us"] = Percentile(PairMicros, 0.50);
    State.counters["p99_us"] = Percentile(PairMicros, 0.99);
    State.counters["max_us"] = PairMicros.empty() ? 0.0 : PairMicros.back();
    State.counters["single_p50_us"] = Percentile(Singles, 0.50);
    State.counters["single_p99_us"] = Percentile(Singles, 0.99);
}

void BM_NavMeshBuild(benchmark::State& State)
{
    const FNavMeshBuildInput Input = GeneratedMap(static_cast<int>(State.range(0)));
    FNavMeshBuildOptions Options;
    Options.ThreadCount = static_cast<int32>(State.range(1));
    int32 Tiles = 0, Polys = 0, Threads = 0;
    for (auto _ : State)
    {
        auto Built = FNavMesh::Build(Input, Options);
        if (!Built)
        {
            State.SkipWithError(Built.GetError().Message.c_str());
            return;
        }
        Tiles = Built.GetValue()->GetTileCount();
        Polys = Built.GetValue()->GetPolyCount();
        Threads = Built.GetValue()->GetBuildReport().ThreadCount;
    }
    State.counters["tiles"] = Tiles;
    State.counters["polys"] = Polys;
    State.counters["threads"] = Threads;
    State.counters["boxes"] = static_cast<double>(Input.BlockingBoxes.size());
}
void BuildArgs(benchmark::internal::Benchmark* B)
{
    for (const int Side : MapSides)
    {
        for (const int Threads : {1, 0})
        {
            B->Args({Side, Threads});
        }
    }
}
BENCHMARK(BM_NavMeshBuild)->Apply(BuildArgs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_NavMeshCacheLoad(benchmark::State& State)
{
    const FNavMeshBuildInput Input = GeneratedMap(static_cast<int>(State.range(0)));
    FTempFolder Folder("load");
    const FNavMeshCache Cache(Folder.Path.string());
    FNavMeshBuildOptions Options;
    Options.Cache = &Cache;
    if (auto Stored = FNavMesh::Build(Input, Options); !Stored)
    {
        State.SkipWithError(Stored.GetError().Message.c_str());
        return;
    }
    for (auto _ : State)
    {
        auto Loaded = FNavMesh::Build(Input, Options);
        if (!Loaded || !Loaded.GetValue()->GetBuildReport().bFromCache)
        {
            State.SkipWithError("the cache did not load");
            return;
        }
    }
    State.counters["file_MB"] =
        static_cast<double>(fs::file_size(fs::directory_iterator(Folder.Path)->path())) / 1e6;
}
BENCHMARK(BM_NavMeshCacheLoad)
    ->Arg(80)
    ->Arg(160)
    ->Arg(320)
    ->Arg(640)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_NavMeshFindPath(benchmark::State& State)
{
    const int Side = static_cast<int>(State.range(0));
    const TResult<FNavMesh*> Built = BuiltMap(Side);
    if (!Built)
    {
        State.SkipWithError(Built.GetError().Message.c_str());
        return;
    }
    FNavMesh* NavMesh = Built.GetValue();
    const FNavMesh::ESearch Search =
        State.range(1) != 0 ? FNavMesh::ESearch::Detour : FNavMesh::ESearch::Auto;
    FNavigationPath Path;
    const std::vector<std::pair<FVector, FVector>> Pairs = RandomPairs(*NavMesh, Side, Path);
    // Every pass times every pair; Passes[P][I] is pair I's time in pass P.
    std::vector<std::vector<double>> Passes;
    uint64 Allocations = 0, Queries = 0, Partial = 0;
    for (auto _ : State)
    {
        std::vector<double>& Micros = Passes.emplace_back(Pairs.size());
        const AllocationCounter::FScope Scope;
        for (size_t I = 0; I < Pairs.size(); ++I)
        {
            const auto Start = std::chrono::steady_clock::now();
            const TResult<void> Found = NavMesh->FindPath(Pairs[I].first, Pairs[I].second, Path, Search);
            const auto End = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(Found.IsOk());
            Partial += Path.bIsPartial ? 1 : 0;
            Micros[I] = std::chrono::duration<double, std::micro>(End - Start).count();
        }
        Allocations += Scope.Allocations();
        Queries += Pairs.size();
    }
    // The path cost against Detour's own search for the same pairs (not timed).
    double RatioSum = 0.0, RatioMax = 0.0, RatioMin = 1e9;
    std::vector<double> Ratios;
    Ratios.reserve(Pairs.size());
    FNavigationPath Direct;
    for (const auto& [From, To] : Pairs)
    {
        if (NavMesh->FindPath(From, To, Path, Search) &&
            NavMesh->FindPath(From, To, Direct, FNavMesh::ESearch::Detour) && Direct.Cost > 0.f)
        {
            const double Ratio = static_cast<double>(Path.Cost) / static_cast<double>(Direct.Cost);
            RatioSum += Ratio;
            RatioMax = std::max(RatioMax, Ratio);
            RatioMin = std::min(RatioMin, Ratio);
            Ratios.push_back(Ratio);
        }
    }
    std::sort(Ratios.begin(), Ratios.end());
    State.counters["cost_vs_detour_p99"] =
        Ratios.empty() ? 0.0 : Ratios[static_cast<size_t>(0.99 * static_cast<double>(Ratios.size() - 1))];
    State.counters["cost_vs_detour_mean"] = RatioSum / static_cast<double>(std::max<size_t>(Pairs.size(), 1));
    State.counters["cost_vs_detour_max"] = RatioMax;
    State.counters["cost_vs_detour_min"] = RatioMin;
    ReportPairTimings(State, Passes, Pairs.size());
    State.counters["allocs_per_query"] =
        static_cast<double>(Allocations) / static_cast<double>(std::max<uint64>(Queries, 1));
    State.counters["partial"] = static_cast<double>(Partial);
    State.counters["search_nodes"] = NavMesh->GetSearchNodeCount();
    State.counters["crossings"] = NavMesh->GetCrossingCount();
    State.counters["crossing_graph_MB"] = static_cast<double>(NavMesh->GetCrossingGraphBytes()) / 1e6;
}
void FindPathArgs(benchmark::internal::Benchmark* B)
{
    for (const int Search : {0, 1})
    {
        for (const int Side : MapSides)
        {
            B->Args({Side, Search});
        }
    }
}
BENCHMARK(BM_NavMeshFindPath)->Apply(FindPathArgs)->Unit(benchmark::kMillisecond)->Iterations(3);

// The path query with a cold cache: each timed query (as FindPath chooses) follows an untimed
// Detour query of another pair, whose polygons, nodes and tiles push the graph's rows, trees and
// corridors out of the caches, as an AI's query does between a frame's physics, animation and
// other AIs' queries. Counters as for BM_NavMeshFindPath (a pair's time: its median over the
// passes).
void BM_NavMeshFindPathInterleaved(benchmark::State& State)
{
    const int Side = static_cast<int>(State.range(0));
    const TResult<FNavMesh*> Built = BuiltMap(Side);
    if (!Built)
    {
        State.SkipWithError(Built.GetError().Message.c_str());
        return;
    }
    FNavMesh* NavMesh = Built.GetValue();
    FNavigationPath Path, Between;
    const std::vector<std::pair<FVector, FVector>> Pairs = RandomPairs(*NavMesh, Side, Path);
    if (Pairs.size() < 2)
    {
        State.SkipWithError("too few pairs");
        return;
    }
    std::vector<std::vector<double>> Passes;
    uint64 Allocations = 0, Queries = 0;
    for (auto _ : State)
    {
        std::vector<double>& Micros = Passes.emplace_back(Pairs.size());
        for (size_t I = 0; I < Pairs.size(); ++I)
        {
            // The pair half the list away: far from this one, and never the same.
            const auto& [OtherFrom, OtherTo] = Pairs[(I + Pairs.size() / 2) % Pairs.size()];
            benchmark::DoNotOptimize(
                NavMesh->FindPath(OtherFrom, OtherTo, Between, FNavMesh::ESearch::Detour).IsOk());
            const AllocationCounter::FScope Scope;
            const auto Start = std::chrono::steady_clock::now();
            const TResult<void> Found = NavMesh->FindPath(Pairs[I].first, Pairs[I].second, Path);
            const auto End = std::chrono::steady_clock::now();
            Allocations += Scope.Allocations();
            benchmark::DoNotOptimize(Found.IsOk());
            Micros[I] = std::chrono::duration<double, std::micro>(End - Start).count();
        }
        Queries += Pairs.size();
    }
    ReportPairTimings(State, Passes, Pairs.size());
    State.counters["allocs_per_query"] =
        static_cast<double>(Allocations) / static_cast<double>(std::max<uint64>(Queries, 1));
}
BENCHMARK(BM_NavMeshFindPathInterleaved)
    ->Arg(80)
    ->Arg(320)
    ->Arg(640)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// `umbrix play --quiet` of the default level as a process. Argument 1: with a warm cache;
// argument 2: the config folder (where the level saves two ini files, each flushed to disk) on
// tmpfs (/dev/shm), which leaves the disk's flush latency out.
void BM_PlayProcess(benchmark::State& State)
{
    const bool bWarm = State.range(0) != 0;
    const bool bTmpfs = State.range(1) != 0 && fs::is_directory("/dev/shm");
    FTempFolder Folder(bWarm ? "play-warm" : "play-cold");
    ::setenv("XDG_CACHE_HOME", (Folder.Path / "cache").c_str(), 1);
    const fs::path ConfigPath =
        bTmpfs ? fs::path("/dev/shm") / Folder.Path.filename() : Folder.Path / "config";
    const FString ConfigDir = ConfigPath.string();
    std::vector<FString> Args = {UMBRIX_PATH, "play", "--quiet", "--config-dir", ConfigDir};
    if (!bWarm)
    {
        Args.push_back("--no-nav-cache");
    }
    std::vector<char*> Argv;
    for (FString& Arg : Args)
    {
        Argv.push_back(Arg.data());
    }
    Argv.push_back(nullptr);
    const auto Play = [&]
    {
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t Child = 0;
        const int Spawned = posix_spawn(&Child, Argv[0], &Actions, nullptr, Argv.data(), environ);
        posix_spawn_file_actions_destroy(&Actions);
        int Status = 0;
        return Spawned == 0 && ::waitpid(Child, &Status, 0) == Child && WIFEXITED(Status) &&
               WEXITSTATUS(Status) == 0;
    };
    if (bWarm && !Play())
    {
        State.SkipWithError("umbrix play failed");
        return;
    }
    double GameSeconds = 0.0;
    for (auto _ : State)
    {
        if (!Play())
        {
            State.SkipWithError("umbrix play failed");
            break;
        }
        GameSeconds += 40.0;
    }
    ::unsetenv("XDG_CACHE_HOME");
    if (bTmpfs)
    {
        fs::remove_all(ConfigPath);
    }
    State.counters["x_real_time"] = benchmark::Counter(GameSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayProcess)
    ->ArgNames({"warm_cache", "config_on_tmpfs"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_NavMeshBuild_DefaultSizedLevel(benchmark::State& State)
{
    const FNavMeshBuildInput Input = DefaultSizedLevel();
    for (auto _ : State)
    {
        auto Built = FNavMesh::Build(Input);
        if (!Built)
        {
            State.SkipWithError(Built.GetError().Message.c_str());
            return;
        }
        benchmark::DoNotOptimize(Built.GetValue()->GetPolyCount());
    }
}
BENCHMARK(BM_NavMeshBuild_DefaultSizedLevel)->Unit(benchmark::kMillisecond)->UseRealTime();

// One path with its point flags, across both inner walls and the jump strip.
void BM_NavMeshFindPath_AcrossTheLevel(benchmark::State& State)
{
    auto Built = FNavMesh::Build(DefaultSizedLevel());
    if (!Built)
    {
        State.SkipWithError(Built.GetError().Message.c_str());
        return;
    }
    FNavMesh& NavMesh = *Built.GetValue();
    const FVector From(300.f, 300.f, 88.f);
    const FVector To(5500.f, 3500.f, 88.f);
    FNavigationPath Path;
    for (auto _ : State)
    {
        auto Found = NavMesh.FindPath(From, To, Path);
        if (!Found)
        {
            State.SkipWithError(Found.GetError().Message.c_str());
            return;
        }
        benchmark::DoNotOptimize(Path.PathPoints.back().Flags);
    }
}
BENCHMARK(BM_NavMeshFindPath_AcrossTheLevel)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    Registry::ProcessNewlyLoadedObjects();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
