/*
 * Spawns a character and checks the speed and slope rules of its movement component. The first two
 * tests ask GetMaxSpeed and LimitSlopeBoost directly, with the mode set by hand and no simulation
 * step. The last goes the whole way from Crouch and movement input through repeated steps to the
 * resulting velocity, so it also covers how the walking limit is applied.
 */
#include "CharacterTestRig.h"
#include "Support/TestMacros.h"

TEST_F(CharacterTest, MaxSpeedPerMovementMode)
{
    AUmbrixBaseCharacter* Character = SpawnCharacter(FVector::ZeroVector());
    UUmbrixCharacterMovement* M = MovementOf(Character);
    M->MaxWalkSpeed = 600.f;
    // Differs from MaxWalkSpeed so that the crouched row can tell them apart: using this limit
    // would give 300 instead of 600.
    M->MaxWalkSpeedCrouched = 300.f;
    M->MaxSwimSpeed = 250.f;
    M->MaxFlySpeed = 700.f;
    M->MaxCustomMovementSpeed = 800.f;
    struct FCase
    {
        uint8 Mode;
        bool bCrouched;
        float Expected;
    };
    // The last two rows are raw values outside the named modes; like MOVE_None they must give 0
    // rather than fall back to some other limit.
    const FCase Cases[] = {
        {MOVE_Walking, false, 600.f},
        {MOVE_Walking, true, 600.f}, // crouched or not
        {MOVE_Falling, false, 600.f},
        {MOVE_Swimming, false, 250.f},
        {MOVE_Flying, false, 700.f},
        {MOVE_Custom, false, 800.f},
        {MOVE_None, false, 0.f},
        {6, false, 0.f},
        {200, false, 0.f},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << int32(C.Mode) << (C.bCrouched ? " crouched" : ""));
        M->MovementMode = TEnumAsByte<EMovementMode>(int32(C.Mode));
        Character->bIsCrouched = C.bCrouched;
        EXPECT_EQ(M->GetMaxSpeed(), C.Expected);
    }
    M->MovementMode = MOVE_Falling;
    M->MaxWalkSpeed = 518.1875f;
    EXPECT_EQ(M->GetMaxSpeed(), 518.1875f) << "the walking limit the speed bonus left";
}

TEST_F(CharacterTest, FallingSlidesAreNotLimited)
{
    AUmbrixBaseCharacter* Character = SpawnCharacter(FVector::ZeroVector());
    UUmbrixCharacterMovement* M = MovementOf(Character);
    M->SetMovementMode(MOVE_Falling);
    // The attempted move rose 20 with half of it left: the engine would allow a rise of 10.
    const FVector Slide = M->LimitSlopeBoost(FVector(0.f, 0.f, 50.f), FVector(10.f, 0.f, 20.f), 0.5f,
                                             FVector(-0.6f, 0.f, 0.8f), FHitResult());
    // The rise of 50 comes back whole; a cap of 20 * 0.5 = 10 would have cut Z to 10.
    EXPECT_VECTOR_NEAR(Slide, FVector(0.f, 0.f, 50.f), 1e-6f);
}

TEST_F(CharacterTest, ACrouchedRunnerKeepsItsPace)
{
    AUmbrixBaseCharacter* Character = SpawnCharacter(FVector::ZeroVector());
    MovementOf(Character)->MaxWalkSpeed = 500.f;
    Character->Crouch();
    for (int32 I = 0; I < 120; ++I)
    {
        // Input is added before each step because a step uses up what was pending.
        Character->AddMovementInput(FVector(0.f, 1.f, 0.f), 1.f);
        Ctx.Step();
    }
    EXPECT_NEAR(MovementOf(Character)->Velocity.Size(), 500.f, 0.5f);
}
