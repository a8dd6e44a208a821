#pragma once

// A world for game-flow tests: actors are added directly (the test stands in for spawning),
// with a player controller and a game mode of the class a test asks for. Destroyed (with
// everything in it) when the fixture ends.

#include "Engine/GameFramework/GameMode.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"

#include <gtest/gtest.h>

class UGameFlowTestWorld : public UWorld
{
    DECLARE_UCLASS(UGameFlowTestWorld, UWorld)

public:
    explicit UGameFlowTestWorld(const FObjectInitializer& Initializer) : Super(Initializer) {}

    template <typename T>
    T* AddActor(UClass* ActorClass = nullptr)
    {
        T* Actor = NewObject<T>(this, ActorClass);
        Actors.push_back(Actor);
        return Actor;
    }
};

class FGameFlowTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        World->MarkPendingKill();
        CollectGarbage();
    }

    // Adds a game mode of Class (AGameMode when null) and makes it the world's.
    AGameMode* AddGameMode(UClass* Class = nullptr)
    {
        AGameMode* GameMode = World->AddActor<AGameMode>(Class);
        World->SetAuthGameMode(GameMode);
        return GameMode;
    }

    UGameFlowTestWorld* World = NewObject<UGameFlowTestWorld>();
};
