// The cost of the engine's frame of a level of many boxes drawn at 320x180 (the world read into
// the scene, the shadow, world and overlay passes, the read-back) against a baseline in the same
// run: the same renderer drawing the same scene read once before (the passes, shaders and states
// alone). Counters: the ratio of the two (segments alternating), the world read alone in CPU time,
// the draw calls a frame, and the allocations of a steady frame, in the engine's own code (the
// world read) and in the drawing (the GL module and the driver, llvmpipe's threads included).

#include "AllocationCounter.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Object/Registry.h"
#include "Engine/Render/Overlay.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/WorldScene.h"
#include "Engine/World/World.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>

namespace
{
constexpr int32 Width = 320;
constexpr int32 Height = 180;

double ThreadSeconds()
{
    timespec T;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
    return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) * 1e-9;
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

FOffscreenRenderer* Renderer()
{
    static std::unique_ptr<FOffscreenRenderer> Made = []
    {
        TResult<std::unique_ptr<FOffscreenRenderer>> Created = FOffscreenRenderer::Create();
        return Created ? std::move(Created.GetValue()) : std::unique_ptr<FOffscreenRenderer>();
    }();
    return Made.get();
}

// A floor and Count boxes on a grid ahead of the viewer, a third of them turned.
struct FBoxField
{
    explicit FBoxField(int32 Count)
    {
        Registry::ProcessNewlyLoadedObjects();
        World = NewObject<UWorld>();
        World->AddStaticBox(FVector(0.f, 0.f, -50.f), FVector(1.e5f, 1.e5f, 50.f));
        const int32 Columns = static_cast<int32>(std::ceil(std::sqrt(static_cast<float>(Count))));
        for (int32 I = 0; I < Count; ++I)
        {
            const FVector Center(
                300.f + static_cast<float>(I / Columns) * 120.f,
                (static_cast<float>(I % Columns) - static_cast<float>(Columns) / 2.f) * 120.f, 60.f);
            World->AddStaticBox(Center, FVector(30.f, 30.f, 60.f),
                                FRotator(0.f, I % 3 == 0 ? 30.f : 0.f, 0.f));
        }
        Viewer = World->SpawnActor<APlayerController>(nullptr, FVector(-400.f, 0.f, 400.f),
                                                      FRotator(-20.f, 0.f, 0.f));
        World->Tick(1.f / 60.f);
    }
    ~FBoxField()
    {
        World->MarkPendingKill();
        CollectGarbage();
    }
    FBoxField(const FBoxField&) = delete;
    FBoxField& operator=(const FBoxField&) = delete;

    void Read(FRenderScene& Scene) const
    {
        FWorldSceneOptions Options;
        Options.Width = Width;
        Options.Height = Height;
        ReadWorldScene(*World, *Viewer, Colors, Options, Scene);
        AddCrosshair(Scene);
    }

    UWorld* World = nullptr;
    APlayerController* Viewer = nullptr;
    FSceneColors Colors;
};

void BM_RenderFrame(benchmark::State& State)
{
    FOffscreenRenderer* Offscreen = Renderer();
    if (Offscreen == nullptr)
    {
        State.SkipWithError("no OpenGL 3.3 context can be made here");
        return;
    }
    const FBoxField Field(static_cast<int32>(State.range(0)));
    FRenderScene Scene;
    FRenderScene Prefilled;
    FImage Image;
    Field.Read(Prefilled);
    // Warm-up: shaders compiled, buffers and lists at their size.
    for (int I = 0; I < 5; ++I)
    {
        Field.Read(Scene);
        (void)Offscreen->Draw(Scene, Image);
        (void)Offscreen->Draw(Prefilled, Image);
    }
    double Engine = 0.0;
    double Baseline = 0.0;
    double ReadCpu = 0.0;
    uint64 EngineAllocations = 0;
    uint64 DrawAllocations = 0;
    int64 Frames = 0;
    for (auto _ : State)
    {
        // Which comes first takes turns, so a slow phase of the machine slows both.
        for (int Turn = 0; Turn < 2; ++Turn)
        {
            if ((Turn == 0) == (Frames % 2 == 0))
            {
                const double Start = WallSeconds();
                const double CpuStart = ThreadSeconds();
                AllocationCounter::FScope Reading;
                Field.Read(Scene);
                EngineAllocations += Reading.Allocations();
                ReadCpu += ThreadSeconds() - CpuStart;
                AllocationCounter::FScope Drawing;
                (void)Offscreen->Draw(Scene, Image);
                DrawAllocations += Drawing.Allocations();
                Engine += WallSeconds() - Start;
            }
            else
            {
                const double Start = WallSeconds();
                (void)Offscreen->Draw(Prefilled, Image);
                Baseline += WallSeconds() - Start;
            }
        }
        ++Frames;
    }
    const double N = static_cast<double>(std::max<int64>(Frames, 1));
    State.counters["ratio"] = Engine / std::max(Baseline, 1e-12);
    State.counters["frame_ms"] = Engine / N * 1e3;
    State.counters["baseline_ms"] = Baseline / N * 1e3;
    State.counters["world_read_cpu_us"] = ReadCpu / N * 1e6;
    State.counters["draw_calls"] = Offscreen->GetRenderer().GetDrawCalls();
    State.counters["engine_allocs_per_frame"] = static_cast<double>(EngineAllocations) / N;
    State.counters["driver_allocs_per_frame"] = static_cast<double>(DrawAllocations) / N;
}
BENCHMARK(BM_RenderFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
