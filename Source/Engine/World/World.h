#pragma once

// UWorld: a level being played. It owns its actors, runs the frame at the time step it is given,
// in fixed stages (see FTickFunction), then updates its latent actions, and keeps the game
// clock, which stops while the game is paused (real time goes on).

#include "Engine/World/LatentActionManager.h"
#include "Engine/World/TickFunction.h"

#include <array>
#include <vector>

class AActor;

class UWorld : public UObject
{
    DECLARE_UCLASS(UWorld, UObject)

public:
    explicit UWorld(const FObjectInitializer& Initializer);
    void BeginDestroy() override;
    UWorld* GetWorld() const override { return const_cast<UWorld*>(this); }

    // One frame of DeltaSeconds (seconds): every stage in order, then the latent actions, then
    // the garbage collector when something was destroyed.
    void Tick(float DeltaSeconds);

    // Game time in seconds since the world began, not advancing while paused.
    float GetTimeSeconds() const { return static_cast<float>(TimeSeconds); }
    // Time in seconds since the world began, paused or not.
    float GetRealTimeSeconds() const { return static_cast<float>(RealTimeSeconds); }
    // The current frame's time step.
    float GetDeltaSeconds() const { return DeltaTimeSeconds; }
    uint64 GetFrameNumber() const { return FrameNumber; }

    // The game is paused while a pauser (the requesting player's state) is set.
    bool IsPaused() const { return Pauser != nullptr; }
    AActor* GetPauser() const { return Pauser; }
    void SetPauser(AActor* InPauser) { Pauser = InPauser; }

    void RegisterTickFunction(FTickFunction& Function);
    void UnregisterTickFunction(FTickFunction& Function);

    FLatentActionManager& GetLatentActionManager() { return LatentActionManager; }

    // The game mode of this world (an AGameMode), set when the level starts.
    AActor* GetAuthGameMode() const { return AuthorityGameMode; }
    void SetAuthGameMode(AActor* GameMode) { AuthorityGameMode = GameMode; }

    // Actors of this world, in spawn order.
    const TArray<AActor*>& GetActors() const { return Actors; }

protected:
    TArray<AActor*> Actors;

private:
    double TimeSeconds = 0.0;
    double RealTimeSeconds = 0.0;
    float DeltaTimeSeconds = 0.f;
    uint64 FrameNumber = 0;
    AActor* Pauser = nullptr;
    AActor* AuthorityGameMode = nullptr;
    std::array<std::vector<FTickFunction*>, static_cast<size_t>(ETickStage::Count)> TickFunctions;
    FLatentActionManager LatentActionManager;
};

// The world an object belongs to (through its outers), or null for none.
UWorld* GetWorldFromContextObject(const UObject* WorldContextObject);
