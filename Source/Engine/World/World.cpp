#include "Engine/World/World.h"

#include "Engine/World/Actor.h"

#include <algorithm>

IMPLEMENT_UCLASS(UWorld, "/Script/Engine", nullptr, CLASS_Transient)
UMBRIX_DEFER_CLASS_REGISTRATION(UWorld);

UWorld::UWorld(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void UWorld::RegisterReflection(TClassBuilder<UWorld>& B)
{
    UMBRIX_PROPERTY(B, Actors, CPF_Transient);
    UMBRIX_PROPERTY(B, Pauser, CPF_Transient);
    UMBRIX_PROPERTY(B, AuthorityGameMode, CPF_Transient);
}

void UWorld::BeginDestroy()
{
    for (AActor* Actor : Actors)
    {
        if (Actor)
        {
            Actor->MarkPendingKill();
        }
    }
    for (auto& Stage : TickFunctions)
    {
        for (FTickFunction* F : Stage)
        {
            F->bRegistered = false;
        }
        Stage.clear();
    }
    Super::BeginDestroy();
}

void UWorld::Tick(float DeltaSeconds)
{
    DeltaTimeSeconds = DeltaSeconds;
    RealTimeSeconds += static_cast<double>(DeltaSeconds);
    const bool bPaused = IsPaused();
    if (!bPaused)
    {
        TimeSeconds += static_cast<double>(DeltaSeconds);
    }
    for (auto& Stage : TickFunctions)
    {
        // Index loop: a tick may register or unregister others (spawning, destroying).
        for (size_t I = 0; I < Stage.size(); ++I)
        {
            FTickFunction* F = Stage[I];
            if (F->bTickEnabled && (!bPaused || F->bTickEvenWhenPaused))
            {
                F->ExecuteTick(DeltaSeconds);
            }
        }
    }
    if (!bPaused)
    {
        LatentActionManager.ProcessLatentActions(DeltaSeconds);
    }
    ++FrameNumber;
    if (IsGarbagePending())
    {
        CollectGarbage();
    }
}

void UWorld::RegisterTickFunction(FTickFunction& Function)
{
    if (!Function.bRegistered)
    {
        TickFunctions[static_cast<size_t>(Function.TickStage)].push_back(&Function);
        Function.bRegistered = true;
    }
}

void UWorld::UnregisterTickFunction(FTickFunction& Function)
{
    if (Function.bRegistered)
    {
        auto& Stage = TickFunctions[static_cast<size_t>(Function.TickStage)];
        Stage.erase(std::remove(Stage.begin(), Stage.end(), &Function), Stage.end());
        Function.bRegistered = false;
    }
}

UWorld* GetWorldFromContextObject(const UObject* WorldContextObject)
{
    return WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
}
