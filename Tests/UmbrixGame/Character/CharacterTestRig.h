#pragma once

// Umbrix characters in a fixed-step world with a floor at z = 0, with the first-person rig the
// game's content sets up: the lean arm has no length, so the camera sits at the arm's pivot.

#include "Engine/GameFramework/CameraComponent.h"
#include "Engine/World/WorldTestContext.h"
#include "UmbrixGame/Character/RotatedSpringArmComponent.h"
#include "UmbrixGame/Character/UmbrixBaseCharacter.h"
#include "UmbrixGame/Character/UmbrixCharacterMovement.h"

#include <gtest/gtest.h>

class CharacterTest : public ::testing::Test
{
protected:
    // The capsule's centre rests this far above the floor.
    static constexpr float StandingHalfHeight = 88.f;
    static constexpr float Dt = 1.f / 60.f;

    CharacterTest() { Ctx.AddFloor(0.f); }

    AUmbrixBaseCharacter* SpawnCharacter(const FVector& Feet, UClass* Class = nullptr)
    {
        auto* Character =
            Ctx.Spawn<AUmbrixBaseCharacter>(Feet + FVector(0.f, 0.f, StandingHalfHeight + 1.f), Class);
        Character->CameraLean->TargetArmLength = 0.f;
        Character->CameraLean->TickComponent(0.f);
        return Character;
    }
    static UUmbrixCharacterMovement* MovementOf(AUmbrixBaseCharacter* Character)
    {
        return static_cast<UUmbrixCharacterMovement*>(Character->GetCharacterMovement());
    }
    // The eye's height above the capsule's centre.
    static float EyeHeight(const AUmbrixBaseCharacter* Character)
    {
        return Character->GetPawnViewLocation().Z - Character->GetActorLocation().Z;
    }

    FWorldTestContext Ctx{Dt};
};
