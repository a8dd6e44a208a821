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
//   BM_CrowdWithBodiesFrame/N/Idle, BM_CrowdWithBodiesScaling/Idle
//                              the same with 1,000 sleeping crates in the world (so the dynamics
//                              steps every frame); Idle 1: the characters stand still, 2 m apart,
//                              on a floor sized to the crowd (no obstacles), Idle 0: the walking
//                              crowd above.
//   BM_IdleCrowdScaling        the idle crowd without bodies.

#include "AllocationCounter.h"
#include "Engine/Object/Registry.h"
#include "Engine/World/Actor.h"
#include "Engine/World/BoxComponent.h"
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

// What stands around the crowd: the walking crowd's floor and obstacles, or (idle) a floor just
// large enough for the crowd; with or without 1,000 crates asleep beside it.
struct FCrowdScene
{
    bool bIdle = false;
    bool bSleepingBodies = false;
};

// Crates stand in a block of this many columns beside the crowd, this far apart (engine units).
constexpr int32 NumBodies = 1000;
constexpr int32 BodyColumns = 40;
constexpr float BodySpacing = 100.f;
constexpr float BodyHalf = 20.f;

struct FCrowd
{
    explicit FCrowd(int32 NumCharacters, FCrowdScene InScene = {}) : Scene(InScene)
    {
        Registry::ProcessNewlyLoadedObjects();
        World = NewObject<UWorld>();
        const int32 Columns = static_cast<int32>(std::ceil(std::sqrt(static_cast<float>(NumCharacters))));
        const float Side = static_cast<float>(Columns) * Spacing;
        // The crates' block lies on -Y of the crowd, a few metres off.
        const float BodiesY = -500.f - static_cast<float>(NumBodies / BodyColumns) * BodySpacing;
        if (Scene.bIdle)
        {
            // The crowd's square (and the crates' block) with a metre of margin.
            const float MinY = (Scene.bSleepingBodies ? BodiesY : 0.f) - 100.f;
            const float MaxX = std::max(Side, static_cast<float>(BodyColumns) * BodySpacing) + 100.f;
            const float MaxY = Side + 100.f;
            World->AddStaticBox(FVector(0.5f * (MaxX - 100.f), 0.5f * (MaxY + MinY), -50.f),
                                FVector(0.5f * (MaxX + 100.f), 0.5f * (MaxY - MinY), 50.f));
        }
        else
        {
            World->AddStaticBox(FVector(0.f, 0.f, -50.f), FVector(1.e5f, 1.e5f, 50.f));
        }
        // Between every other pair of grid cells: a pillar turned by yaw or a slab tilted like
        // a gentle ramp, so walkers slide along slanted walls and climb slopes.
        for (int32 Row = 0; Row < Columns && !Scene.bIdle; Row += 2)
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
        if (Scene.bSleepingBodies)
        {
            for (int32 I = 0; I < NumBodies; ++I)
            {
                AActor* Crate = World->SpawnActor<AActor>();
                auto* Box = NewObject<UBoxComponent>(Crate);
                Box->BoxExtent = FVector(BodyHalf, BodyHalf, BodyHalf);
                Crate->SetRootComponent(Box);
                Box->SetWorldLocation(FVector(static_cast<float>(I % BodyColumns) * BodySpacing,
                                              BodiesY + static_cast<float>(I / BodyColumns) * BodySpacing,
                                              BodyHalf + 0.05f));
                Box->RegisterComponent();
                Box->SetSimulatePhysics(true);
                Bodies.push_back(Box);
            }
            // Until every crate has landed and fallen asleep (before the crowd exists, so it
            // costs little).
            for (int32 Frame = 0; Frame < 600 && CountAwakeBodies() > 0; ++Frame)
            {
                World->Tick(Dt);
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
    int32 CountAwakeBodies() const
    {
        int32 Awake = 0;
        for (const UBoxComponent* Body : Bodies)
        {
            Awake += Body->RigidBodyIsAwake() ? 1 : 0;
        }
        return Awake;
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
            if (!Scene.bIdle)
            {
                Character->AddMovementInput(Direction, 1.f);
            }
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

    FCrowdScene Scene;
    UWorld* World = nullptr;
    std::vector<AUmbrixBaseCharacter*> Characters;
    std::vector<UBoxComponent*> Bodies;
    FMinimalViewInfo View;
    int64 FrameNumber = 0;
};

void RunCrowdFrames(benchmark::State& State, int32 NumCharacters, FCrowdScene Scene)
{
    FCrowd Crowd(NumCharacters, Scene);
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
    if (Crowd.CountAwakeBodies() != 0)
    {
        State.SkipWithError("the crates were woken");
    }
}

void BM_CharacterCrowdFrame(benchmark::State& State)
{
    RunCrowdFrames(State, static_cast<int32>(State.range(0)), {});
}
BENCHMARK(BM_CharacterCrowdFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Seconds of one frame of Crowd.
double TimeFrame(FCrowd& Crowd)
{
    const auto Start = std::chrono::steady_clock::now();
    Crowd.Frame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

void RunCrowdScaling(benchmark::State& State, FCrowdScene Scene)
{
    FCrowd Small(1000, Scene);
    FCrowd Large(10000, Scene);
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

void BM_CrowdScaling(benchmark::State& State)
{
    RunCrowdScaling(State, {});
}
BENCHMARK(BM_CrowdScaling)->Unit(benchmark::kMillisecond);

void BM_IdleCrowdScaling(benchmark::State& State)
{
    RunCrowdScaling(State, {.bIdle = true});
}
BENCHMARK(BM_IdleCrowdScaling)->Unit(benchmark::kMillisecond);

void BM_CrowdWithBodiesFrame(benchmark::State& State)
{
    RunCrowdFrames(State, static_cast<int32>(State.range(0)),
                   {.bIdle = State.range(1) != 0, .bSleepingBodies = true});
}
BENCHMARK(BM_CrowdWithBodiesFrame)
    ->ArgNames({"N", "Idle"})
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_CrowdWithBodiesScaling(benchmark::State& State)
{
    RunCrowdScaling(State, {.bIdle = State.range(0) != 0, .bSleepingBodies = true});
}
BENCHMARK(BM_CrowdWithBodiesScaling)->ArgName("Idle")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
