#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Object/ScriptClass.h"
#include "Engine/World/CapsuleComponent.h"
#include "Engine/World/WorldTestContext.h"
#include "Support/TestMacros.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Capsule half height of a standing character: its centre rests this far above a floor.
constexpr float StandingHalfHeight = 88.f;

// Records the character events a script class sees, with the vertical speed at each.
struct FEventLog
{
    std::vector<std::string> Events;
    std::vector<float> VelocityZ;
};

UClass* RecordingCharacterClass(const char* Name, std::shared_ptr<FEventLog> Log)
{
    auto Record = [Log](const char* Event)
    {
        return [Log, Event](UObject* Self, UFunction*, void*)
        {
            Log->Events.push_back(Event);
            Log->VelocityZ.push_back(static_cast<ACharacter*>(Self)->GetCharacterMovement()->Velocity.Z);
        };
    };
    ScriptClass::FResult Result =
        ScriptClass::CreateScriptClass(ACharacter::StaticClass(), Name,
                                       {{"OnLanded", Record("OnLanded")},
                                        {"OnJumped", Record("OnJumped")},
                                        {"K2_OnStartCrouch", Record("K2_OnStartCrouch")},
                                        {"K2_OnEndCrouch", Record("K2_OnEndCrouch")}});
    EXPECT_TRUE(Result.IsOk()) << Result.GetError().Message;
    return Result.IsOk() ? Result.GetValue() : nullptr;
}

class CharacterMovementTest : public ::testing::Test
{
protected:
    CharacterMovementTest() { Ctx.AddFloor(0.f); }

    ACharacter* SpawnStanding(const FVector& Feet, UClass* Class = nullptr)
    {
        return Ctx.Spawn<ACharacter>(Feet + FVector(0.f, 0.f, StandingHalfHeight + 1.f), Class);
    }

    FWorldTestContext Ctx;
};
} // namespace

TEST_F(CharacterMovementTest, SpawnedAboveAFloorStandsOnIt)
{
    ACharacter* Character = SpawnStanding(FVector::ZeroVector());
    UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
    EXPECT_EQ(Movement->MovementMode, MOVE_Walking);
    EXPECT_NEAR(Character->GetActorLocation().Z, StandingHalfHeight, 0.05f);
    EXPECT_EQ(Character->GetMovementBase(), nullptr) << "static geometry is no movement base";
    EXPECT_EQ(Character->GetMovementComponent(), Movement);
    EXPECT_EQ(Movement->GetFName(), ACharacter::CharacterMovementComponentName);
}

TEST_F(CharacterMovementTest, WalksUnderTheSpeedCapAndBrakesWithoutInput)
{
    ACharacter* Character = SpawnStanding(FVector::ZeroVector());
    UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
    Movement->MaxWalkSpeed = 400.f;
    for (int32 I = 0; I < 120; ++I)
    {
        Character->AddMovementInput(FVector(1.f, 0.f, 0.f), 1.f);
        Ctx.Step();
    }
    EXPECT_NEAR(Movement->Velocity.Size(), 400.f, 0.5f);
    EXPECT_NEAR(Character->GetActorLocation().Z, StandingHalfHeight, 0.05f) << "stays on the floor";
    Ctx.Simulate(1.f);
    EXPECT_NEAR(Movement->Velocity.Size(), 0.f, 1e-3f);
}

TEST_F(CharacterMovementTest, FallsAndLandsWithTheLandingSpeedStillInVelocity)
{
    auto Log = std::make_shared<FEventLog>();
    UClass* Class = RecordingCharacterClass("MovementTest_LandingCharacter", Log);
    // Dropped 300 above the floor: it lands at about sqrt(2 * 980 * 300) = 767 downwards.
    ACharacter* Character = Ctx.Spawn<ACharacter>(FVector(0.f, 0.f, StandingHalfHeight + 300.f), Class);
    EXPECT_EQ(Character->GetCharacterMovement()->MovementMode, MOVE_Falling);
    ASSERT_TRUE(
        Ctx.SimulateUntil([&] { return Character->GetCharacterMovement()->IsMovingOnGround(); }, 3.f));
    ASSERT_EQ(Log->Events, std::vector<std::string>{"OnLanded"});
    EXPECT_NEAR(Log->VelocityZ[0], -767.f, 20.f);
    EXPECT_EQ(Character->GetCharacterMovement()->Velocity.Z, 0.f) << "walking zeroes it afterwards";
    EXPECT_NEAR(Character->GetActorLocation().Z, StandingHalfHeight, 0.05f);
}

TEST_F(CharacterMovementTest, JumpsOnlyFromTheGroundAndRaisesOnJumped)
{
    auto Log = std::make_shared<FEventLog>();
    ACharacter* Character =
        SpawnStanding(FVector::ZeroVector(), RecordingCharacterClass("MovementTest_JumpingCharacter", Log));
    Character->Jump();
    Ctx.Step();
    EXPECT_EQ(Character->GetCharacterMovement()->MovementMode, MOVE_Falling);
    EXPECT_GT(Character->GetActorLocation().Z, StandingHalfHeight);
    Character->Jump();
    Ctx.Step();
    EXPECT_FALSE(Character->bPressedJump) << "the request lasts one update";
    ASSERT_TRUE(
        Ctx.SimulateUntil([&] { return Character->GetCharacterMovement()->IsMovingOnGround(); }, 3.f));
    EXPECT_EQ(Log->Events, (std::vector<std::string>{"OnJumped", "OnLanded"}));
}

TEST(CharacterMovement, StepsUpAndDownALowStepAndFallsOffALedge)
{
    FWorldTestContext Ctx;
    // A floor ending at x = 400, with a step 30 high from x = 100 to 250 on it.
    Ctx.GetWorld().AddStaticBox(FVector(-50.f, 0.f, -50.f), FVector(450.f, 500.f, 50.f));
    Ctx.GetWorld().AddStaticBox(FVector(175.f, 0.f, 15.f), FVector(75.f, 500.f, 15.f));
    ACharacter* Character = Ctx.Spawn<ACharacter>(FVector(0.f, 0.f, StandingHalfHeight + 1.f));
    ASSERT_TRUE(Ctx.SimulateUntil(
        [&]
        {
            Character->AddMovementInput(FVector(1.f, 0.f, 0.f), 1.f);
            return Character->GetActorLocation().X > 150.f;
        },
        3.f));
    EXPECT_NEAR(Character->GetActorLocation().Z, StandingHalfHeight + 30.f, 0.1f) << "on top of the step";
    ASSERT_TRUE(Ctx.SimulateUntil(
        [&]
        {
            Character->AddMovementInput(FVector(1.f, 0.f, 0.f), 1.f);
            return Character->GetActorLocation().X > 300.f;
        },
        3.f));
    EXPECT_NEAR(Character->GetActorLocation().Z, StandingHalfHeight, 0.1f) << "walked down again";
    EXPECT_TRUE(Character->GetCharacterMovement()->IsMovingOnGround());
    ASSERT_TRUE(Ctx.SimulateUntil(
        [&]
        {
            Character->AddMovementInput(FVector(1.f, 0.f, 0.f), 1.f);
            return Character->GetCharacterMovement()->IsFalling();
        },
        3.f));
    // The capsule's box (radius 34) loses the floor once its back edge passes the edge.
    EXPECT_GT(Character->GetActorLocation().X, 400.f + 34.f - 15.f);
}

TEST_F(CharacterMovementTest, AWallBlocksAndTakesTheVelocityIntoIt)
{
    Ctx.GetWorld().AddStaticBox(FVector(200.f, 0.f, 100.f), FVector(10.f, 500.f, 100.f));
    ACharacter* Character = SpawnStanding(FVector::ZeroVector());
    for (int32 I = 0; I < 60; ++I)
    {
        Character->AddMovementInput(FVector(1.f, 1.f, 0.f), 1.f);
        Ctx.Step();
    }
    // The capsule's box (radius 34) stops at the wall's face at x = 190.
    EXPECT_NEAR(Character->GetActorLocation().X, 190.f - 34.f, 0.1f);
    EXPECT_GT(Character->GetActorLocation().Y, 100.f) << "slides along it";
    EXPECT_NEAR(Character->GetCharacterMovement()->Velocity.X, 0.f, 1e-3f);
}

TEST_F(CharacterMovementTest, CrouchShrinksTheCapsuleAtTheNextUpdateKeepingTheFeet)
{
    auto Log = std::make_shared<FEventLog>();
    ACharacter* Character =
        SpawnStanding(FVector::ZeroVector(), RecordingCharacterClass("MovementTest_CrouchingCharacter", Log));
    Character->Crouch();
    EXPECT_FALSE(Character->bIsCrouched) << "the engine's request waits for the update";
    Ctx.Step();
    EXPECT_TRUE(Character->bIsCrouched);
    EXPECT_EQ(Character->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight(), 44.f);
    EXPECT_NEAR(Character->GetActorLocation().Z, 44.f, 0.1f);
    EXPECT_EQ(Character->BaseEyeHeight, Character->CrouchedEyeHeight);
    EXPECT_FALSE(Character->CanCrouch());

    Character->UnCrouch();
    Ctx.Step();
    EXPECT_FALSE(Character->bIsCrouched);
    EXPECT_NEAR(Character->GetActorLocation().Z, StandingHalfHeight, 0.1f);
    EXPECT_EQ(Character->BaseEyeHeight, 64.f);
    EXPECT_EQ(Log->Events, (std::vector<std::string>{"K2_OnStartCrouch", "K2_OnEndCrouch"}));
}

TEST_F(CharacterMovementTest, StaysCrouchedUnderALowCeiling)
{
    ACharacter* Character = SpawnStanding(FVector::ZeroVector());
    Character->Crouch();
    Ctx.Step();
    // A ceiling 120 above the floor: room for the crouched capsule (88) but not a standing one.
    Ctx.GetWorld().AddStaticBox(FVector(0.f, 0.f, 170.f), FVector(200.f, 200.f, 50.f));
    Character->UnCrouch();
    Ctx.Step(5);
    EXPECT_TRUE(Character->bIsCrouched);
}

TEST_F(CharacterMovementTest, MaxSpeedPerModeAndCrouchedWalking)
{
    ACharacter* Character = SpawnStanding(FVector::ZeroVector());
    UCharacterMovementComponent* M = Character->GetCharacterMovement();
    M->MaxWalkSpeed = 600.f;
    M->MaxWalkSpeedCrouched = 300.f;
    EXPECT_EQ(M->GetMaxSpeed(), 600.f);
    Character->bIsCrouched = true;
    EXPECT_EQ(M->GetMaxSpeed(), 300.f) << "the engine walks slower crouched";
    M->SetMovementMode(MOVE_Falling);
    EXPECT_EQ(M->GetMaxSpeed(), 600.f);
    M->SetMovementMode(MOVE_Flying);
    EXPECT_EQ(M->GetMaxSpeed(), M->MaxFlySpeed);
    M->SetMovementMode(MOVE_None);
    EXPECT_EQ(M->GetMaxSpeed(), 0.f);
}

TEST(LimitSlopeBoost, LimitsARisingSlideToTheRiseOfTheMove)
{
    FWorldTestContext Ctx;
    ACharacter* Character = Ctx.Spawn<ACharacter>(FVector(0.f, 0.f, 1000.f));
    UCharacterMovementComponent* M = Character->GetCharacterMovement();
    ASSERT_TRUE(M->IsFalling());
    const FVector Normal(-0.6f, 0.f, 0.8f);
    // The move rose 20 over the whole step, half of it left: a rise of 10 is allowed.
    const FVector Limited =
        M->LimitSlopeBoost(FVector(0.f, 0.f, 50.f), FVector(10.f, 0.f, 20.f), 0.5f, Normal, {});
    EXPECT_VECTOR_NEAR(Limited, FVector(0.f, 0.f, 10.f), 1e-4f);
    // A move that did not rise gets no lift; the removed part (horizontal: none here) slides.
    EXPECT_VECTOR_NEAR(
        M->LimitSlopeBoost(FVector(5.f, 0.f, 50.f), FVector(10.f, 0.f, -5.f), 0.5f, Normal, {}),
        FVector(0.f, 0.f, 0.f), 1e-4f);
    EXPECT_VECTOR_NEAR(M->LimitSlopeBoost(FVector(5.f, 0.f, 5.f), FVector(10.f, 0.f, 20.f), 0.5f, Normal, {}),
                       FVector(5.f, 0.f, 5.f), 1e-4f)
        << "within the move's rise";
}

TEST(Possession, ControlRotationAndTheEyes)
{
    FWorldTestContext Ctx;
    ACharacter* Character =
        Ctx.Spawn<ACharacter>(FVector(0.f, 0.f, 1000.f), nullptr, FRotator(0.f, 30.f, 0.f));
    EXPECT_EQ(Character->GetControlRotation(), FRotator::ZeroRotator()) << "no controller";
    EXPECT_ROTATOR_NEAR(Character->GetViewRotation(), FRotator(0.f, 30.f, 0.f), 1e-3f);

    APlayerController* First = Ctx.Spawn<APlayerController>(FVector::ZeroVector());
    APlayerController* Second = Ctx.Spawn<APlayerController>(FVector::ZeroVector());
    First->Possess(Character);
    EXPECT_EQ(Character->GetController(), First);
    EXPECT_EQ(First->GetViewTarget(), Character);
    First->SetControlRotation(FRotator(-10.f, 45.f, 0.f));
    EXPECT_EQ(Character->GetControlRotation(), FRotator(-10.f, 45.f, 0.f));

    Second->Possess(Character);
    EXPECT_EQ(First->GetPawn(), nullptr) << "a pawn has one controller";
    EXPECT_EQ(Character->GetController(), Second);

    FVector Eyes;
    FRotator Look;
    Second->GetPlayerViewPoint(Eyes, Look);
    EXPECT_VECTOR_NEAR(Eyes, Character->GetActorLocation() + FVector(0.f, 0.f, 64.f), 1e-3f);

    Character->Destroy();
    EXPECT_EQ(Second->GetPawn(), nullptr);
}

TEST(MovementBase, AMovingBoxCarriesTheCharacterStandingOnIt)
{
    FWorldTestContext Ctx;
    AActor* Platform = Ctx.SpawnBox<AActor>(FVector(0.f, 0.f, -10.f), FVector(200.f, 200.f, 10.f));
    ACharacter* Character = Ctx.Spawn<ACharacter>(FVector(0.f, 0.f, StandingHalfHeight + 1.f));
    ASSERT_EQ(APawn::GetMovementBaseActor(Character), Platform);
    for (int32 I = 0; I < 60; ++I)
    {
        Platform->SetActorLocation(Platform->GetActorLocation() + FVector(1.f, 0.f, 2.f));
        Ctx.Step();
    }
    EXPECT_VECTOR_NEAR(Character->GetActorLocation(), FVector(60.f, 0.f, StandingHalfHeight + 120.f), 0.1f);
    EXPECT_EQ(APawn::GetMovementBaseActor(Character), Platform);

    Character->GetCharacterMovement()->SetMovementMode(MOVE_Falling);
    EXPECT_EQ(Character->GetMovementBase(), nullptr) << "only a walking character stands on something";
}

// A movement component whose falling slides are never limited in how far they lift, and a
// character that moves with it.
class UTestUnlimitedSlopeMovement : public UCharacterMovementComponent
{
    DECLARE_UCLASS(UTestUnlimitedSlopeMovement, UCharacterMovementComponent)

public:
    using Super::Super;
    FVector LimitSlopeBoost(const FVector& SlideResult, const FVector&, const float, const FVector&,
                            const FHitResult&) const override
    {
        return SlideResult;
    }
};

class ATestUnlimitedSlopeCharacter : public ACharacter
{
    DECLARE_UCLASS(ATestUnlimitedSlopeCharacter, ACharacter)

public:
    explicit ATestUnlimitedSlopeCharacter(const FObjectInitializer& Initializer)
        : Super(Initializer.SetDefaultSubobjectClass<UTestUnlimitedSlopeMovement>(
              ACharacter::CharacterMovementComponentName))
    {
    }
};

IMPLEMENT_UCLASS(UTestUnlimitedSlopeMovement, "/Script/UmbrixMovementTests", nullptr, CLASS_None)
void UTestUnlimitedSlopeMovement::RegisterReflection(TClassBuilder<UTestUnlimitedSlopeMovement>&) {}
IMPLEMENT_UCLASS(ATestUnlimitedSlopeCharacter, "/Script/UmbrixMovementTests", nullptr, CLASS_None)
void ATestUnlimitedSlopeCharacter::RegisterReflection(TClassBuilder<ATestUnlimitedSlopeCharacter>&) {}

namespace
{
constexpr float DegToRad = FMath::Pi / 180.f;

// A ramp rising towards +X at Degrees from the floor (top 0) at x = FootX up to a ledge of
// height Height that goes on to x = 900; the ramp's slab is 20 thick.
void AddRampToLedge(UWorld& World, float Degrees, float FootX, float Height)
{
    const float A = Degrees * DegToRad;
    const float TopX = FootX + Height / std::tan(A);
    const FVector Normal(-std::sin(A), 0.f, std::cos(A));
    const FVector TopCentre((FootX + TopX) * 0.5f, 0.f, Height * 0.5f);
    World.AddStaticBox(TopCentre - Normal * 10.f, FVector(Height / std::sin(A) * 0.5f, 300.f, 10.f),
                       FRotator(Degrees, 0.f, 0.f));
    World.AddStaticBox(FVector((TopX + 900.f) * 0.5f, 0.f, Height * 0.5f),
                       FVector((900.f - TopX) * 0.5f, 300.f, Height * 0.5f));
}

// Walks Character along Direction until Condition holds (true) or MaxSeconds passed (false).
template <class F>
bool WalkUntil(FWorldTestContext& Ctx, ACharacter* Character, const FVector& Direction, F&& Condition,
               float MaxSeconds)
{
    return Ctx.SimulateUntil(
        [&]
        {
            Character->AddMovementInput(Direction, 1.f);
            return Condition();
        },
        MaxSeconds);
}
} // namespace

TEST_F(CharacterMovementTest, WalksUpARampWithinTheWalkableAngleOntoTheLedge)
{
    AddRampToLedge(Ctx.GetWorld(), 30.f, 200.f, 100.f);
    ACharacter* Character = SpawnStanding(FVector::ZeroVector());
    UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
    bool bFell = false;
    ASSERT_TRUE(WalkUntil(
        Ctx, Character, FVector(1.f, 0.f, 0.f),
        [&]
        {
            bFell |= Movement->IsFalling();
            return Character->GetActorLocation().X > 500.f;
        },
        5.f));
    EXPECT_FALSE(bFell) << "walked all the way";
    EXPECT_NEAR(Character->GetActorLocation().Z, 100.f + StandingHalfHeight, 0.1f) << "on the ledge";
    EXPECT_GT(Movement->WalkableFloorZ, std::cos(45.f * DegToRad));
    EXPECT_NEAR(Movement->WalkableFloorZ, std::cos(44.765f * DegToRad), 1e-4f);
}

TEST_F(CharacterMovementTest, RefusesARampSteeperThanTheWalkableAngle)
{
    AddRampToLedge(Ctx.GetWorld(), 50.f, 200.f, 100.f);
    ACharacter* Character = SpawnStanding(FVector::ZeroVector());
    WalkUntil(
        Ctx, Character, FVector(1.f, 0.f, 0.f), [] { return false; }, 3.f);
    EXPECT_LT(Character->GetActorLocation().X, 200.f) << "stays at the ramp's foot";
    EXPECT_NEAR(Character->GetActorLocation().Z, StandingHalfHeight, 0.1f);
    EXPECT_TRUE(Character->GetCharacterMovement()->IsMovingOnGround());
}

TEST_F(CharacterMovementTest, FallingOntoASteepSlopeSlidesDownIt)
{
    AddRampToLedge(Ctx.GetWorld(), 50.f, 200.f, 100.f);
    // Above the middle of the slope (its surface at about z = 50 there).
    ACharacter* Character = Ctx.Spawn<ACharacter>(FVector(245.f, 0.f, 250.f));
    UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
    ASSERT_TRUE(Movement->IsFalling());
    ASSERT_TRUE(Ctx.SimulateUntil([&] { return Movement->IsMovingOnGround(); }, 3.f));
    EXPECT_LT(Character->GetActorLocation().X, 200.f) << "slid down to the floor at its foot";
    EXPECT_NEAR(Character->GetActorLocation().Z, StandingHalfHeight, 0.1f);
}

TEST_F(CharacterMovementTest, SlidesAlongAWallTurnedBy45Degrees)
{
    // The wall's face towards the character has the normal (-1, -1, 0) / sqrt 2.
    Ctx.GetWorld().AddStaticBox(FVector(200.f, 0.f, 100.f), FVector(10.f, 2000.f, 100.f),
                                FRotator(0.f, 45.f, 0.f));
    ACharacter* Character = SpawnStanding(FVector::ZeroVector());
    UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
    WalkUntil(
        Ctx, Character, FVector(1.f, 0.f, 0.f), [] { return false; }, 1.5f);
    const FVector WallNormal(-1.f / std::sqrt(2.f), -1.f / std::sqrt(2.f), 0.f);
    const FVector Velocity = Movement->Velocity;
    EXPECT_GT(Velocity.Size(), 100.f) << "still moving";
    EXPECT_NEAR(FVector::DotProduct(Velocity.GetSafeNormal(), WallNormal), 0.f, 0.02f) << "along the wall";
    EXPECT_LT(Velocity.Y, 0.f) << "turned towards -Y, the way the wall leans";
    EXPECT_LT(Character->GetActorLocation().Y, -100.f);
}

TEST_F(CharacterMovementTest, StepsUpToMaxStepHeightAndNoHigher)
{
    struct FCase
    {
        float Height;
        bool bClimbs;
    };
    for (const FCase C : {FCase{45.f, true}, FCase{50.f, false}})
    {
        SCOPED_TRACE(C.Height);
        FWorldTestContext World;
        World.AddFloor(0.f);
        World.GetWorld().AddStaticBox(FVector(500.f, 0.f, C.Height * 0.5f),
                                      FVector(300.f, 300.f, C.Height * 0.5f));
        ACharacter* Character = World.Spawn<ACharacter>(FVector(0.f, 0.f, StandingHalfHeight + 1.f));
        ASSERT_EQ(Character->GetCharacterMovement()->MaxStepHeight, 45.f);
        WalkUntil(
            World, Character, FVector(1.f, 0.f, 0.f), [&] { return Character->GetActorLocation().X > 300.f; },
            2.f);
        if (C.bClimbs)
        {
            EXPECT_GT(Character->GetActorLocation().X, 300.f);
            EXPECT_NEAR(Character->GetActorLocation().Z, C.Height + StandingHalfHeight, 0.1f);
        }
        else
        {
            EXPECT_LT(Character->GetActorLocation().X, 200.f);
            EXPECT_NEAR(Character->GetActorLocation().Z, StandingHalfHeight, 0.1f);
        }
    }
}

TEST(CharacterMovement, LandsOnARampWithTheLandingSpeedAndStandsOnIt)
{
    FWorldTestContext Ctx;
    // A slab tilted by 20 degrees whose top passes through the origin.
    const float A = 20.f * DegToRad;
    const FVector Normal(-std::sin(A), 0.f, std::cos(A));
    Ctx.GetWorld().AddStaticBox(-Normal * 10.f, FVector(500.f, 500.f, 10.f), FRotator(20.f, 0.f, 0.f));
    auto Log = std::make_shared<FEventLog>();
    ACharacter* Character = Ctx.Spawn<ACharacter>(
        FVector(0.f, 0.f, 400.f), RecordingCharacterClass("MovementTest_RampLandingCharacter", Log));
    UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
    ASSERT_TRUE(Ctx.SimulateUntil([&] { return Movement->IsMovingOnGround(); }, 3.f));
    ASSERT_EQ(Log->Events, std::vector<std::string>{"OnLanded"});
    EXPECT_LT(Log->VelocityZ[0], -300.f) << "NotifyLanded still sees the landing speed";
    EXPECT_NEAR(Movement->GetCurrentFloor().HitResult.ImpactNormal.Z, std::cos(A), 1e-3f);
    // The lower sphere (its centre 54 below the capsule's) rests on the plane through the origin.
    const FVector Sphere = Character->GetActorLocation() - FVector(0.f, 0.f, 54.f);
    EXPECT_NEAR(FVector::DotProduct(Sphere, Normal), 34.f, 0.1f);
    const FVector Rest = Character->GetActorLocation();
    Ctx.Simulate(0.5f);
    EXPECT_VECTOR_NEAR(Character->GetActorLocation(), Rest, 0.01f) << "a walkable slope holds it";
}

TEST(LimitSlopeBoost, AnOverrideChangesAFallingSlideAgainstASlope)
{
    // A character thrown at a slope of 60 degrees: its falling slide up the slope is limited by
    // the engine's rule, and not by a movement component that lets every slide through.
    auto HighestPoint = [](UClass* Class)
    {
        FWorldTestContext Ctx;
        Ctx.AddFloor(0.f);
        AddRampToLedge(Ctx.GetWorld(), 60.f, 200.f, 300.f);
        ACharacter* Character = Ctx.Spawn<ACharacter>(FVector(120.f, 0.f, StandingHalfHeight + 60.f), Class);
        UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
        EXPECT_TRUE(Movement->IsFalling());
        Movement->Velocity = FVector(900.f, 0.f, 0.f);
        float Highest = 0.f;
        for (int32 I = 0; I < 30; ++I)
        {
            Ctx.Step();
            Highest = std::max(Highest, Character->GetActorLocation().Z);
        }
        return Highest;
    };
    const float Limited = HighestPoint(ACharacter::StaticClass());
    const float Unlimited = HighestPoint(ATestUnlimitedSlopeCharacter::StaticClass());
    EXPECT_GT(Unlimited, Limited + 2.f) << "limited " << Limited << ", unlimited " << Unlimited;
}

TEST(MovementBase, ATiltedLiftCarriesItsRider)
{
    FWorldTestContext Ctx;
    AActor* Lift = Ctx.SpawnBox<AActor>(FVector(0.f, 0.f, -10.f), FVector(300.f, 300.f, 10.f));
    Lift->GetRootComponent()->SetWorldRotation(FRotator(10.f, 0.f, 0.f));
    ACharacter* Character = Ctx.Spawn<ACharacter>(FVector(0.f, 0.f, StandingHalfHeight + 30.f));
    ASSERT_TRUE(
        Ctx.SimulateUntil([&] { return Character->GetCharacterMovement()->IsMovingOnGround(); }, 2.f));
    ASSERT_EQ(APawn::GetMovementBaseActor(Character), Lift);
    const FVector Start = Character->GetActorLocation();
    for (int32 I = 0; I < 60; ++I)
    {
        Lift->SetActorLocation(Lift->GetActorLocation() + FVector(1.f, 0.f, 2.f));
        Ctx.Step();
    }
    EXPECT_VECTOR_NEAR(Character->GetActorLocation(), Start + FVector(60.f, 0.f, 120.f), 0.1f);
    EXPECT_EQ(APawn::GetMovementBaseActor(Character), Lift);
    EXPECT_TRUE(Character->GetCharacterMovement()->IsMovingOnGround());
}

TEST(MovementBase, ATurningLiftCarriesItsRiderRoundAndTurnsItsView)
{
    for (const int32 Frames : {1, 90}) // a quarter turn at once (from a script), or over 1.5 s
    {
        FWorldTestContext Ctx;
        AActor* Lift = Ctx.SpawnBox<AActor>(FVector(0.f, 0.f, -10.f), FVector(300.f, 300.f, 10.f));
        ACharacter* Character = Ctx.Spawn<ACharacter>(FVector(150.f, 0.f, StandingHalfHeight + 1.f));
        APlayerController* Controller = Ctx.Spawn<APlayerController>(FVector::ZeroVector());
        Controller->Possess(Character);
        Controller->SetControlRotation(FRotator(-5.f, 10.f, 0.f));
        Ctx.Step();
        ASSERT_EQ(APawn::GetMovementBaseActor(Character), Lift);
        for (int32 I = 1; I <= Frames; ++I)
        {
            Lift->GetRootComponent()->SetWorldRotation(
                FRotator(0.f, 90.f * static_cast<float>(I) / static_cast<float>(Frames), 0.f));
            Ctx.Step();
        }
        EXPECT_NEAR(Character->GetActorLocation().X, 0.f, 0.5f) << Frames << " frames";
        EXPECT_NEAR(Character->GetActorLocation().Y, 150.f, 0.5f) << Frames << " frames";
        EXPECT_NEAR(Controller->GetControlRotation().Yaw, 100.f, 0.01f) << "the view turns with the lift";
        EXPECT_NEAR(Controller->GetControlRotation().Pitch, -5.f, 0.01f);

        // Off the lift (falling), the lift's turn no longer carries the character.
        Character->GetCharacterMovement()->SetMovementMode(MOVE_Falling);
        Lift->GetRootComponent()->SetWorldRotation(FRotator(0.f, 180.f, 0.f));
        const FVector Left = Character->GetActorLocation();
        Ctx.Step();
        EXPECT_NEAR(Character->GetActorLocation().Y, Left.Y, 1.f);
        EXPECT_NEAR(Controller->GetControlRotation().Yaw, 100.f, 0.01f);
    }
}

TEST_F(CharacterMovementTest, WalkingIntoACratePushesIt)
{
    AActor* CrateActor = Ctx.SpawnBox<AActor>(FVector(150.f, 0.f, 20.f), FVector(20.f, 20.f, 20.f));
    auto* Crate = static_cast<UPrimitiveComponent*>(CrateActor->GetRootComponent());
    Crate->MassInKg = 20.f;
    Crate->SetSimulatePhysics(true);
    ACharacter* Character = SpawnStanding(FVector::ZeroVector());
    Ctx.Simulate(0.5f);
    ASSERT_NEAR(Crate->GetComponentLocation().X, 150.f, 0.5f) << "at rest where it was put";
    for (int32 I = 0; I < 120; ++I)
    {
        Character->AddMovementInput(FVector(1.f, 0.f, 0.f), 1.f);
        Ctx.Step();
    }
    EXPECT_GT(Crate->GetComponentLocation().X, 250.f) << "two seconds of walking into it push it along";
    EXPECT_GT(Character->GetActorLocation().X, 150.f) << "and the character follows it";
    EXPECT_NEAR(Crate->GetComponentLocation().Z, 20.f, 1.f) << "on the floor, not lifted";
    EXPECT_TRUE(Character->GetCharacterMovement()->IsMovingOnGround());
}

TEST_F(CharacterMovementTest, TwoCharactersSpawnedOnOneSpotPartOnTheGround)
{
    auto Log = std::make_shared<FEventLog>();
    UClass* Class = RecordingCharacterClass("TestOneSpotCharacter", Log);
    ASSERT_NE(Class, nullptr);
    ACharacter* First = SpawnStanding(FVector(0.f, 0.f, 0.f), Class);
    ACharacter* Second = SpawnStanding(FVector(0.f, 0.f, 0.f), Class);
    Ctx.Simulate(1.f);
    EXPECT_TRUE(First->GetCharacterMovement()->IsMovingOnGround());
    EXPECT_TRUE(Second->GetCharacterMovement()->IsMovingOnGround());
    const size_t Landings = std::count(Log->Events.begin(), Log->Events.end(), "OnLanded");
    EXPECT_LE(Landings, 2u) << "each lands at most once, when it first reaches the floor";
    Ctx.Simulate(1.f);
    EXPECT_EQ(static_cast<size_t>(std::count(Log->Events.begin(), Log->Events.end(), "OnLanded")), Landings)
        << "no landing after the first: neither lifts the other";
    const FVector Between = First->GetActorLocation() - Second->GetActorLocation();
    EXPECT_GE(FVector(Between.X, Between.Y, 0.f).Size(),
              2.f * First->GetCapsuleComponent()->GetScaledCapsuleRadius());
    EXPECT_NEAR(First->GetActorLocation().Z, Second->GetActorLocation().Z, 0.1f) << "both stand on the floor";
}
