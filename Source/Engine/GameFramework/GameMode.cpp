/*
 * Keeps the list of pause requests and drives the world's pauser from it. RequestPause adds a
 * delegate and sets a pauser if there is none; ReleasePause asks the stored delegates, drops those
 * that agree and clears the pauser once the list is empty. Player states are made on demand, so
 * the pauser has one by the time the world is given it.
 */
#include "Engine/GameFramework/GameMode.h"

#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/World/World.h"

#include <algorithm>

IMPLEMENT_UCLASS(AGameMode, "/Script/Engine", "Game", CLASS_Config)
UMBRIX_DEFER_CLASS_REGISTRATION(AGameMode);

FCanUnpause FCanUnpause::CreateLambda(std::function<bool()> Function)
{
    FCanUnpause Delegate;
    // An empty function leaves State null, which makes the result unbound and equal to every other
    // unbound delegate.
    if (Function)
    {
        Delegate.State = std::make_shared<FState>();
        Delegate.State->Function = std::move(Function);
    }
    return Delegate;
}

AGameMode::AGameMode(const FObjectInitializer& Initializer) : Super(Initializer) {}

void AGameMode::RegisterReflection(TClassBuilder<AGameMode>& B)
{
    UMBRIX_PROPERTY(B, bPauseable, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, PlayerStates, CPF_Transient);
}

bool AGameMode::AllowPausing(APlayerController*)
{
    return bPauseable;
}

bool AGameMode::RequestPause(APlayerController* PlayerController, FCanUnpause CanUnpauseDelegate)
{
    UWorld* World = GetWorld();
    if (World == nullptr || PlayerController == nullptr || !AllowPausing(PlayerController))
    {
        return false;
    }
    // Equality compares the shared state: two requests with unbound delegates take one entry, two
    // separately made lambdas take two.
    if (std::find(PendingPauseRequests.begin(), PendingPauseRequests.end(), CanUnpauseDelegate) ==
        PendingPauseRequests.end())
    {
        PendingPauseRequests.push_back(std::move(CanUnpauseDelegate));
    }
    // A later requester is recorded but doesn't replace the pauser already set.
    if (World->GetPauser() == nullptr)
    {
        World->SetPauser(FindOrCreatePlayerState(PlayerController));
    }
    return true;
}

void AGameMode::ReleasePause()
{
    if (!AllowPausing())
    {
        PendingPauseRequests.clear();
    }
    // Ask on a copy: an answer may itself request or release a pause.
    std::vector<FCanUnpause> Released;
    for (const FCanUnpause& Request : std::vector<FCanUnpause>(PendingPauseRequests))
    {
        if (Request.ExecuteIfBound())
        {
            Released.push_back(Request);
        }
    }
    // Removal goes by equality, not position, because the list may have changed while the
    // delegates ran. If A agrees and B refuses, [A, B] becomes [B] and the pauser stays set.
    std::erase_if(PendingPauseRequests, [&Released](const FCanUnpause& Request)
                  { return std::find(Released.begin(), Released.end(), Request) != Released.end(); });
    if (PendingPauseRequests.empty())
    {
        if (UWorld* World = GetWorld())
        {
            World->SetPauser(nullptr);
        }
    }
}

APlayerState* AGameMode::FindOrCreatePlayerState(AController* Controller)
{
    if (Controller == nullptr)
    {
        return nullptr;
    }
    if (Controller->PlayerState != nullptr)
    {
        return Controller->PlayerState;
    }
    // Without a world the game mode itself becomes the outer of the new state.
    UObject* StateOuter = GetWorld() ? static_cast<UObject*>(GetWorld()) : static_cast<UObject*>(this);
    auto* State = NewObject<APlayerState>(StateOuter);
    State->OwningController = Controller;
    PlayerStates.push_back(State);
    Controller->PlayerState = State;
    return State;
}
