#pragma once

// A world stepped at a fixed time step, for tests of anything that moves: spawn what the test
// needs, Step() frames or Simulate() seconds, look. The world and everything in it are destroyed
// (and collected) with the context.

#include "Engine/World/Actor.h"
#include "Engine/World/BoxComponent.h"
#include "Engine/World/World.h"

#include <cmath>

class FWorldTestContext
{
public:
    static constexpr float DefaultStep = 1.f / 60.f;

    explicit FWorldTestContext(float InStepSeconds = DefaultStep)
        : World(NewObject<UWorld>(nullptr, nullptr, NAME_None)), StepSeconds(InStepSeconds)
    {
    }
    ~FWorldTestContext()
    {
        World->MarkPendingKill();
        CollectGarbage();
    }
    FWorldTestContext(const FWorldTestContext&) = delete;
    FWorldTestContext& operator=(const FWorldTestContext&) = delete;

    UWorld& GetWorld() const { return *World; }
    float GetStepSeconds() const { return StepSeconds; }

    void Step(int32 Frames = 1)
    {
        for (int32 I = 0; I < Frames; ++I)
        {
            World->Tick(StepSeconds);
        }
    }
    void Simulate(float Seconds) { Step(static_cast<int32>(std::lround(Seconds / StepSeconds))); }
    // Steps until Condition() holds (checked after each frame) or MaxSeconds passed.
    template <typename F>
    bool SimulateUntil(F&& Condition, float MaxSeconds)
    {
        const int32 Frames = static_cast<int32>(std::lround(MaxSeconds / StepSeconds));
        for (int32 I = 0; I < Frames; ++I)
        {
            Step();
            if (Condition())
            {
                return true;
            }
        }
        return false;
    }

    template <class T>
    T* Spawn(const FVector& Location, UClass* Class = nullptr, const FRotator& Rotation = {})
    {
        return World->SpawnActor<T>(Class, Location, Rotation);
    }
    // An actor whose root is a blocking box of half size Extent at Center (a lift, a crate).
    template <class T>
    T* SpawnBox(const FVector& Center, const FVector& Extent, UClass* Class = nullptr)
    {
        T* Actor = World->SpawnActor<T>(Class);
        auto* Box = NewObject<UBoxComponent>(Actor);
        Box->BoxExtent = Extent;
        Actor->SetRootComponent(Box);
        Box->SetWorldLocation(Center);
        Box->RegisterComponent();
        return Actor;
    }
    // A floor whose top is at TopZ, HalfSize wide around the origin.
    void AddFloor(float TopZ = 0.f, float HalfSize = 5000.f)
    {
        World->AddStaticBox(FVector(0.f, 0.f, TopZ - 50.f), FVector(HalfSize, HalfSize, 50.f));
    }

private:
    UWorld* World;
    float StepSeconds;
};
