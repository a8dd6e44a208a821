// Navmesh cost on a level the size of the default level: about 60 m x 40 m of floor with a dozen
// blocking boxes (walls, pillars, a raised platform with a ramp of steps) and a jump strip.

#include "Engine/AI/NavMesh.h"
#include "Engine/Object/Registry.h"

#include <benchmark/benchmark.h>

#include "Engine/Object/ClassBuilder.h"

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
FBox Box(float MinX, float MinY, float MinZ, float MaxX, float MaxY, float MaxZ)
{
    return FBox(FVector(MinX, MinY, MinZ), FVector(MaxX, MaxY, MaxZ));
}
FOrientedBox Solid(float MinX, float MinY, float MinZ, float MaxX, float MaxY, float MaxZ)
{
    return FOrientedBox::FromBox(Box(MinX, MinY, MinZ, MaxX, MaxY, MaxZ));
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

void BM_NavMeshBuild_DefaultSizedLevel(benchmark::State& State)
{
    const FNavMeshBuildInput Input = DefaultSizedLevel();
    for (auto _ : State)
    {
        auto Built = FNavMesh::Build(Input);
        if (!Built)
        {
            State.SkipWithError(Built.GetError().c_str());
            return;
        }
        benchmark::DoNotOptimize(Built.GetValue()->GetPolyCount());
    }
}
BENCHMARK(BM_NavMeshBuild_DefaultSizedLevel)->Unit(benchmark::kMillisecond);

// One path with its point flags, across both inner walls and the jump strip.
void BM_NavMeshFindPath_AcrossTheLevel(benchmark::State& State)
{
    auto Built = FNavMesh::Build(DefaultSizedLevel());
    if (!Built)
    {
        State.SkipWithError(Built.GetError().c_str());
        return;
    }
    FNavMesh& NavMesh = *Built.GetValue();
    const FVector From(300.f, 300.f, 88.f);
    const FVector To(5500.f, 3500.f, 88.f);
    for (auto _ : State)
    {
        auto Path = NavMesh.FindPath(From, To);
        if (!Path)
        {
            State.SkipWithError(Path.GetError().c_str());
            return;
        }
        benchmark::DoNotOptimize(Path.GetValue().PathPoints.back().Flags);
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
