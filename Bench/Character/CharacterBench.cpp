// One frame of a world with 1,000 Umbrix characters walking and running on a floor: the
// characters' ticks (speed bonus, eye offsets), their movement, their lean arms and the view of
// each. Reported per character, with the heap allocations per frame in steady state, which must
// be 0 (counted by replacing the global operator new in this program).

#include "Engine/Object/Registry.h"
#include "Engine/World/World.h"
#include "UmbrixGame/Character/RotatedSpringArmComponent.h"
#include "UmbrixGame/Character/UmbrixBaseCharacter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{
std::atomic<long long> GAllocations{0};
} // namespace

namespace
{
void* CountedAllocate(std::size_t Size)
{
    GAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* P = std::malloc(Size == 0 ? 1 : Size))
    {
        return P;
    }
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t Size)
{
    return CountedAllocate(Size);
}
void* operator new[](std::size_t Size)
{
    return CountedAllocate(Size);
}
void operator delete(void* P) noexcept
{
    std::free(P);
}
void operator delete[](void* P) noexcept
{
    std::free(P);
}
void operator delete(void* P, std::size_t) noexcept
{
    std::free(P);
}
void operator delete[](void* P, std::size_t) noexcept
{
    std::free(P);
}

namespace
{
constexpr int32 NumCharacters = 1000;
constexpr float Dt = 1.f / 60.f;
// Spacing of the characters on their grid (engine units): far enough apart not to collide.
constexpr float Spacing = 200.f;

struct FCrowd
{
    FCrowd()
    {
        Registry::ProcessNewlyLoadedObjects();
        World = NewObject<UWorld>();
        World->AddStaticBox(FVector(0.f, 0.f, -50.f), FVector(1.e5f, 1.e5f, 50.f));
        for (int32 I = 0; I < NumCharacters; ++I)
        {
            const FVector Feet(static_cast<float>(I % 32) * Spacing, static_cast<float>(I / 32) * Spacing,
                               0.f);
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

    // One frame: movement input (in circles, so nobody walks off), the world's frame, the views.
    void Frame(int64 FrameNumber)
    {
        const float Angle = static_cast<float>(FrameNumber % 360) * (FMath::Pi / 180.f);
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

    UWorld* World = nullptr;
    std::vector<AUmbrixBaseCharacter*> Characters;
    FMinimalViewInfo View;
};

void BM_CharacterCrowdFrame(benchmark::State& State)
{
    FCrowd Crowd;
    int64 FrameNumber = 0;
    // Settle: land, start moving, let every lazily built table exist.
    for (; FrameNumber < 120; ++FrameNumber)
    {
        Crowd.Frame(FrameNumber);
    }
    const long long AllocationsBefore = GAllocations.load();
    int64 Frames = 0;
    for (auto _ : State)
    {
        Crowd.Frame(FrameNumber++);
        ++Frames;
    }
    const double AllocationsPerFrame =
        static_cast<double>(GAllocations.load() - AllocationsBefore) / static_cast<double>(Frames);
    State.counters["allocs_per_frame"] = AllocationsPerFrame;
    State.counters["per_character"] =
        benchmark::Counter(static_cast<double>(Frames) * NumCharacters,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (AllocationsPerFrame != 0.0)
    {
        State.SkipWithError("a steady-state frame allocated on the heap");
    }
}
BENCHMARK(BM_CharacterCrowdFrame)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
