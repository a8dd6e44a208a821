// GamePause and GameResume, observed through a script class the way content implements them:
// raised after every request and release, with the pause state already changed.

#include "Engine/GameFramework/GameFlowTestWorld.h"
#include "Engine/GameFramework/GameplayStatics.h"
#include "Engine/Object/ScriptClass.h"
#include "UmbrixGame/Game/BaseUmbrixGameMode.h"

namespace
{
// One raised event and whether the game was paused when its handler ran.
struct FRaised
{
    FString Event;
    bool bPaused;
    bool operator==(const FRaised&) const = default;
};
// Lets gtest print a failed comparison in words. It has to stay in the namespace of FRaised to be
// found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& Os, const FRaised& R)
{
    return Os << R.Event << (R.bPaused ? " (paused)" : " (running)");
}

// Points at the vector of the running test. The handlers belong to a class that is created once
// and outlives each test, so they reach the vector through this pointer instead of capturing it.
std::vector<FRaised>* GRaised = nullptr;

UClass* ObservingGameModeClass()
{
    // Builds the handler for one event. The pause state is read inside the handler, at the moment
    // of the event, which is what lets the tests check that the state changed first.
    auto Record = [](const char* Event)
    {
        return [Event](UObject* Self, UFunction*, void*) {
            GRaised->push_back({Event, Self->GetWorld()->IsPaused()});
        };
    };
    // The function-local static registers the script class once, on the first call; later tests
    // reuse it.
    static UClass* Class = ScriptClass::CreateScriptClass(
                               ABaseUmbrixGameMode::StaticClass(), "PauseObservingGameMode",
                               {{"GamePause", Record("GamePause")}, {"GameResume", Record("GameResume")}})
                               .GetValue();
    return Class;
}

class GamePauseEvents : public FGameFlowTest
{
protected:
    void SetUp() override { GRaised = &Raised; }
    void TearDown() override
    {
        // The base class is torn down while GRaised is still set, so an event raised on the way
        // down would still have a vector to land in.
        FGameFlowTest::TearDown();
        GRaised = nullptr;
    }

    AGameMode* GameMode = AddGameMode(ObservingGameModeClass());
    APlayerController* Player = World->AddActor<APlayerController>();
    std::vector<FRaised> Raised;
};

TEST_F(GamePauseEvents, EventsAreDeclaredForScriptsWithoutANativeBody)
{
    for (const char* Name : {"GamePause", "GameResume"})
    {
        SCOPED_TRACE(Name);
        const UFunction* Event = ABaseUmbrixGameMode::StaticClass()->FindFunctionByName(Name);
        ASSERT_NE(Event, nullptr);
        EXPECT_TRUE(Event->HasAllFunctionFlags(FUNC_Event | FUNC_BlueprintEvent | FUNC_Public));
        EXPECT_FALSE(Event->HasBody());
        EXPECT_EQ(Event->NumParms(), 0);
    }
    // A game mode whose script implements neither still pauses.
    auto* Plain = NewObject<ABaseUmbrixGameMode>(World);
    // Takes the place of the observing game mode from the fixture, so the two calls below go
    // through a class without handlers.
    World->SetAuthGameMode(Plain);
    EXPECT_TRUE(UGameplayStatics::SetGamePaused(World, true));
    EXPECT_TRUE(UGameplayStatics::SetGamePaused(World, false));
}

TEST_F(GamePauseEvents, RefusedRequestStillRaisesGamePause)
{
    GameMode->bPauseable = false;
    EXPECT_FALSE(GameMode->RequestPause(Player, FCanUnpause()));
    // The refusal shows only in the return value and in the state: the event is raised all the
    // same, with the game still running.
    EXPECT_EQ(Raised, (std::vector<FRaised>{{"GamePause", false}}));
}

TEST_F(GamePauseEvents, TwoRequestsRaiseTwoEventsAndRecordOneDelegate)
{
    EXPECT_TRUE(GameMode->RequestPause(Player, FCanUnpause()));
    EXPECT_TRUE(GameMode->RequestPause(Player, FCanUnpause()));
    EXPECT_EQ(Raised, (std::vector<FRaised>{{"GamePause", true}, {"GamePause", true}}));
    // The second request succeeds on a game that is already paused. It raises its event but adds
    // nothing to the pending list, so the count stays at 1 and not 2.
    EXPECT_EQ(GameMode->GetNumPendingPauseRequests(), 1);
}

TEST_F(GamePauseEvents, ReleaseRaisesGameResumeEvenWhenThePauseHolds)
{
    // A delegate that answers false keeps its request pending when ReleasePause asks it.
    EXPECT_TRUE(GameMode->RequestPause(Player, FCanUnpause::CreateLambda([] { return false; })));
    EXPECT_TRUE(GameMode->RequestPause(Player, FCanUnpause()));
    // Drops the two GamePause entries, so the comparison below sees just what the release raised.
    Raised.clear();
    GameMode->ReleasePause();
    EXPECT_EQ(Raised, (std::vector<FRaised>{{"GameResume", true}})) << "the first request still holds";
}

TEST_F(GamePauseEvents, ReleaseWhenNotPausedRaisesGameResume)
{
    GameMode->ReleasePause();
    // With no request pending the release changes nothing, yet the event is still raised, with the
    // game running before and after.
    EXPECT_EQ(Raised, (std::vector<FRaised>{{"GameResume", false}}));
}

TEST_F(GamePauseEvents, SetGamePausedRaisesEachEventOnceAndEndsUnpaused)
{
    EXPECT_TRUE(UGameplayStatics::SetGamePaused(World, true));
    EXPECT_TRUE(UGameplayStatics::SetGamePaused(World, false));
    // The flags prove the order: GamePause already sees the paused game and GameResume already
    // sees it running.
    EXPECT_EQ(Raised, (std::vector<FRaised>{{"GamePause", true}, {"GameResume", false}}));
    EXPECT_FALSE(World->IsPaused());
}
} // namespace
