// One frame of a world with a crowd of Umbrix characters walking and running on a floor among
// turned obstacles (pillars turned by yaw, tilted slabs): the characters' ticks (speed bonus, eye
// offsets), their movement on the world's capsule sweeps, their lean arms and the view of each.
//
//   BM_CharacterCrowdFrame/N   one frame of N characters; "chars_per_ms" is N over the frame's
//                              time. Heap allocations per steady frame, counted at the level of
//                              malloc (C, C++, Lua and Bullet alike), must be 0.
//   BM_CapsuleSweep/0, /1      one capsule sweep along a floor (no hit) and down onto it (a hit).
//   BM_CrowdScaling            frames of 1,000 and of 10,000 characters timed in one run;
//                              "cost_ratio" is the time per character at 10,000 over the time per
//                              character at 1,000 (1 when the cost grows linearly).

#include "AllocationCounter.h"
#include "Engine/Object/Registry.h"
#include "Engine/World/World.h"
#include "UmbrixGame/Character/RotatedSpringArmComponent.h"
#include "UmbrixGame/Character/UmbrixBaseCharacter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr float Dt = 1.f / 60.f;
// Spacing of the characters on their grid (engine units).
constexpr float Spacing = 200.f;
// Frames run before measuring: everyone lands, starts moving, meets the obstacles and every
// lazily built table exists.
constexpr int64 SettleFrames = 120;

struct FCrowd
{
    explicit FCrowd(int32 NumCharacters)
    {
        Registry::ProcessNewlyLoadedObjects();
        World = NewObject<UWorld>();
        World->AddStaticBox(FVector(0.f, 0.f, -50.f), FVector(1.e5f, 1.e5f, 50.f));
        const int32 Columns = static_cast<int32>(std::ceil(std::sqrt(static_cast<float>(NumCharacters))));
        // Between every other pair of grid cells: a pillar turned by yaw or a slab tilted like
        // a gentle ramp, so walkers slide along slanted walls and climb slopes.
        for (int32 Row = 0; Row < Columns; Row += 2)
        {
            for (int32 Column = 0; Column < Columns; Column += 2)
            {
                const FVector Cell((static_cast<float>(Column) + 0.5f) * Spacing,
                                   (static_cast<float>(Row) + 0.5f) * Spacing, 0.f);
                if ((Row + Column) % 4 == 0)
                {
                    World->AddStaticBox(Cell + FVector(0.f, 0.f, 100.f), FVector(20.f, 20.f, 100.f),
                                        FRotator(0.f, 30.f + static_cast<float>(Column), 0.f));
                }
                else
                {
                    World->AddStaticBox(Cell, FVector(40.f, 30.f, 10.f),
                                        FRotator(15.f, static_cast<float>(Row * 7), 0.f));
                }
            }
        }
        for (int32 I = 0; I < NumCharacters; ++I)
        {
            const FVector Feet(static_cast<float>(I % Columns) * Spacing,
                               static_cast<float>(I / Columns) * Spacing, 0.f);
            auto* Character =
                World->SpawnActor<AUmbrixBaseCharacter>(nullptr, Feet + FVector(0.f, 0.f, 89.f));
            Character->CameraLean->TargetArmLength = 0.f;
            Character->BaseSpeed = 400.f;
            Character->IsRunning = I % 2 == 0; // half of them run, the others walk
            Characters.push_back(Character);
        }
    }
    ~FCrowd()
    {
        World->MarkPendingKill();
        CollectGarbage();
    }
    FCrowd(const FCrowd&) = delete;
    FCrowd& operator=(const FCrowd&) = delete;

    // One frame: movement input (in circles, so nobody walks far), the world's frame, the views.
    void Frame()
    {
        const float Angle = static_cast<float>(FrameNumber++ % 360) * (FMath::Pi / 180.f);
        const FVector Direction(std::cos(Angle), std::sin(Angle), 0.f);
        for (AUmbrixBaseCharacter* Character : Characters)
        {
            Character->AddMovementInput(Direction, 1.f);
        }
        World->Tick(Dt);
        for (AUmbrixBaseCharacter* Character : Characters)
        {
            Character->ComputeViewTargetCamera(Dt, View);
            benchmark::DoNotOptimize(View);
        }
    }
    void Settle()
    {
        while (FrameNumber < SettleFrames)
        {
            Frame();
        }
    }

    UWorld* World = nullptr;
    std::vector<AUmbrixBaseCharacter*> Characters;
    FMinimalViewInfo View;
    int64 FrameNumber = 0;
};

void BM_CharacterCrowdFrame(benchmark::State& State)
{
    const auto NumCharacters = static_cast<int32>(State.range(0));
    FCrowd Crowd(NumCharacters);
    Crowd.Settle();
    const AllocationCounter::FScope Allocations;
    int64 Frames = 0;

    for (auto _ : State)
    {
        Crowd.Frame();
        ++Frames;
    }
    const double AllocationsPerFrame =
        static_cast<double>(Allocations.Allocations()) / static_cast<double>(Frames);
    State.counters["allocs_per_frame"] = AllocationsPerFrame;
    State.counters["chars_per_ms"] =
        benchmark::Counter(static_cast<double>(Frames) * NumCharacters / 1000.0, benchmark::Counter::kIsRate);
    if (AllocationsPerFrame != 0.0)
    {
        State.SkipWithError("a steady-state frame allocated on the heap");
    }
}
BENCHMARK(BM_CharacterCrowdFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Seconds of one frame of Crowd.
double TimeFrame(FCrowd& Crowd)
{
    const auto Start = std::chrono::steady_clock::now();
    Crowd.Frame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

void BM_CrowdScaling(benchmark::State& State)
{
    FCrowd Small(1000);
    FCrowd Large(10000);
    Small.Settle();
    Large.Settle();
    double SmallSeconds = 0.0;
    double LargeSeconds = 0.0;
    for (auto _ : State)
    {
        SmallSeconds += TimeFrame(Small);
        LargeSeconds += TimeFrame(Large);
    }
    State.counters["cost_ratio"] = (LargeSeconds / 10000.0) / (SmallSeconds / 1000.0);
}
BENCHMARK(BM_CrowdScaling)->Unit(benchmark::kMillisecond);

// One capsule sweep of a standing character on a floor among turned pillars: range 0 walks 7
// units along the floor (the floor is touched, not hit), range 1 is the floor search (a sweep
// 47.4 down that hits the floor at once).
void BM_CapsuleSweep(benchmark::State& State)
{
    Registry::ProcessNewlyLoadedObjects();
    UWorld* World = NewObject<UWorld>();
    World->AddStaticBox(FVector(0.f, 0.f, -50.f), FVector(1.e5f, 1.e5f, 50.f));
    for (int32 I = 0; I < 1000; ++I)
    {
        World->AddStaticBox(FVector(static_cast<float>(I) * 300.f, 500.f, 100.f), FVector(20.f, 20.f, 100.f),
                            FRotator(0.f, 30.f, 0.f));
    }
    World->Tick(Dt);
    const FCollisionShape Capsule = FCollisionShape::MakeCapsule(34.f, 88.f);
    const FVector Move = State.range(0) == 0 ? FVector(7.f, 1.f, 0.f) : FVector(0.f, 0.f, -47.4f);
    FHitResult Hit;
    float X = 0.f;
    for (auto _ : State)
    {
        X = X > 1000.f ? 0.f : X + 0.1f;
        const FVector Start(X, 0.f, 88.03f);
        World->SweepSingleByChannel(Hit, Start, Start + Move, FQuat::Identity(), ECC_Pawn, Capsule);
        benchmark::DoNotOptimize(Hit);
    }
    World->MarkPendingKill();
    CollectGarbage();
}
BENCHMARK(BM_CapsuleSweep)->Arg(0)->Arg(1);
} // namespace

BENCHMARK_MAIN();
