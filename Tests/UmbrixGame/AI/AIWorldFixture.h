#pragma once

// A world for AI tests: a floor 30 m long (X 0 to 3000, Y -400 to 400, top at Z = 0), AI
// characters possessed by the game's AI controller, a fixed 60 Hz step, and counters of the
// jumps a character asks for and performs.

#include "Engine/AI/NavModifierVolume.h"
#include "Engine/AI/PathFollowingComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "UmbrixGame/AI/ExtendedAIController.h"
#include "UmbrixGame/AI/ExtendedPathFollowingComponent.h"

#include <gtest/gtest.h>

class AIWorldTest : public ::testing::Test
{
protected:
    static constexpr float StepSeconds = 1.f / 60.f;
    // Capsule centres of a character standing on the floor (half height 88).
    static constexpr FVector StartLocation = FVector(200.f, 0.f, 90.f);
    static constexpr FVector GoalLocation = FVector(2800.f, 0.f, 88.f);

    void SetUp() override
    {
        World = NewObject<UWorld>();
        World->AddStaticBox(FVector(1500.f, 0.f, -25.f), FVector(1500.f, 400.f, 25.f));
    }
    void TearDown() override
    {
        World->MarkPendingKill();
        CollectGarbage();
    }

    // A strip across the floor from X 1400 to 1600, tagged with AreaClass.
    ANavModifierVolume* AddStrip(UClass* AreaClass, float CentreX = 1500.f)
    {
        auto* Volume = World->SpawnActor<ANavModifierVolume>(nullptr, FVector(CentreX, 0.f, 0.f));
        Volume->BoxExtent = FVector(100.f, 500.f, 20.f);
        Volume->AreaClass = AreaClass;
        return Volume;
    }

    // Spawns a character of Class and an AExtendedAIController that possesses it.
    ACharacter* SpawnAI(UClass* CharacterClass = nullptr, FVector Location = StartLocation)
    {
        Character = World->SpawnActor<ACharacter>(CharacterClass, Location);
        Controller = World->SpawnActor<AExtendedAIController>();
        Controller->Possess(Character);
        return Character;
    }

    UExtendedPathFollowingComponent* Follower() const
    {
        return Cast<UExtendedPathFollowingComponent>(Controller->GetPathFollowingComponent());
    }

    // One frame; counts the jumps the character asked for (a request lasts until the next
    // movement update) and the jumps it performed (leaving the flat floor).
    void Step()
    {
        World->Tick(StepSeconds);
        if (Character == nullptr)
        {
            return;
        }
        JumpRequests += Character->bPressedJump ? 1 : 0;
        const bool bFalling = Character->GetCharacterMovement()->IsFalling();
        JumpsPerformed += (bFalling && !bWasFalling) ? 1 : 0;
        bWasFalling = bFalling;
    }
    // Steps until the move ends or Seconds have passed.
    void SimulateMove(float Seconds)
    {
        for (float T = 0.f; T < Seconds && Follower()->GetStatus() == EPathFollowingStatus::Moving;
             T += StepSeconds)
        {
            Step();
        }
    }
    void Simulate(float Seconds)
    {
        for (float T = 0.f; T < Seconds; T += StepSeconds)
        {
            Step();
        }
    }

    UWorld* World = nullptr;
    ACharacter* Character = nullptr;
    AExtendedAIController* Controller = nullptr;
    int32 JumpRequests = 0;
    int32 JumpsPerformed = 0;
    bool bWasFalling = false;
};
