// The engine's gameplay script functions: pausing through the game mode, the two clocks, the
// player controllers by index, and their neutral results without a world.

#include "Engine/GameFramework/GameFlowTestWorld.h"
#include "Engine/GameFramework/GameplayStatics.h"
#include "Engine/GameFramework/PlayerState.h"

namespace
{
using FStaticsTest = FGameFlowTest;

// A plain actor is added ahead of the two controllers, so the pause has to skip actors that are
// not controllers and still settle on the first one, not the last.
TEST_F(FStaticsTest, SetGamePausedRequestsForTheFirstPlayerAndReleases)
{
    AGameMode* GameMode = AddGameMode();
    World->AddActor<AActor>();
    APlayerController* First = World->AddActor<APlayerController>();
    World->AddActor<APlayerController>();

    EXPECT_TRUE(UGameplayStatics::SetGamePaused(World, true));
    EXPECT_TRUE(UGameplayStatics::IsGamePaused(World));
    // The pauser is the first controller's player state, not the controller itself. The cast
    // brings both sides to the same pointer type for the comparison.
    EXPECT_EQ(static_cast<AActor*>(GameMode->FindOrCreatePlayerState(First)), World->GetPauser());

    EXPECT_TRUE(UGameplayStatics::SetGamePaused(World, false));
    EXPECT_FALSE(UGameplayStatics::IsGamePaused(World));
}

TEST_F(FStaticsTest, SetGamePausedWithoutGameModeOrPlayerFails)
{
    // The missing pieces are supplied one at a time, so each failure has a single cause: first
    // there is no game mode, then there is a mode but no player.
    EXPECT_FALSE(UGameplayStatics::SetGamePaused(World, true)) << "no game mode";
    AddGameMode();
    EXPECT_FALSE(UGameplayStatics::SetGamePaused(World, true)) << "no player controller";
    EXPECT_FALSE(World->IsPaused());
    EXPECT_FALSE(UGameplayStatics::SetGamePaused(nullptr, true));
}

TEST_F(FStaticsTest, GameTimeStopsWhilePausedAndRealTimeGoesOn)
{
    AddGameMode();
    World->AddActor<APlayerController>();
    // Game time gains 0.5 here and nothing from the two paused ticks of 0.25, while real time
    // reaches 0.5 + 0.25 + 0.25 = 1. The tick after release takes game time to 0.75.
    World->Tick(0.5f);
    UGameplayStatics::SetGamePaused(World, true);
    World->Tick(0.25f);
    World->Tick(0.25f);
    EXPECT_FLOAT_EQ(UGameplayStatics::GetGameTimeInSeconds(World), 0.5f);
    EXPECT_FLOAT_EQ(UGameplayStatics::GetRealTimeSeconds(World), 1.f);
    UGameplayStatics::SetGamePaused(World, false);
    World->Tick(0.25f);
    EXPECT_FLOAT_EQ(UGameplayStatics::GetGameTimeInSeconds(World), 0.75f);
}

TEST_F(FStaticsTest, PlayerControllersAreCountedInSpawnOrder)
{
    World->AddActor<AActor>();
    APlayerController* First = World->AddActor<APlayerController>();
    APlayerController* Second = World->AddActor<APlayerController>();
    EXPECT_EQ(UGameplayStatics::GetPlayerController(World, 0), First);
    EXPECT_EQ(UGameplayStatics::GetPlayerController(World, 1), Second);
    EXPECT_EQ(UGameplayStatics::GetPlayerController(World, 2), nullptr);
    // A negative index gives null, just as one past the last controller does.
    EXPECT_EQ(UGameplayStatics::GetPlayerController(World, -1), nullptr);
    // Any object of the world finds it.
    EXPECT_EQ(UGameplayStatics::GetPlayerController(Second, 0), First);
}

TEST(GameplayStaticsWithoutWorld, GiveNeutralResults)
{
    // This actor is created without a world as its outer, so it is a valid object from which no
    // world can be found.
    UObject* Outside = NewObject<AActor>();
    // The cast gives both entries one type; a bare nullptr beside an object pointer would leave
    // the list's type undeducible.
    for (UObject* Context : {static_cast<UObject*>(nullptr), Outside})
    {
        EXPECT_EQ(UGameplayStatics::GetGameTimeInSeconds(Context), 0.f);
        EXPECT_EQ(UGameplayStatics::GetRealTimeSeconds(Context), 0.f);
        EXPECT_EQ(UGameplayStatics::GetPlayerController(Context, 0), nullptr);
        EXPECT_EQ(UGameplayStatics::GetGameMode(Context), nullptr);
        EXPECT_FALSE(UGameplayStatics::IsGamePaused(Context));
    }
}
} // namespace
