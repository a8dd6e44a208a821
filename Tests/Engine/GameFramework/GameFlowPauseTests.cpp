// The game mode's pause rules: requests recorded per delegate, the requester's player state as
// the world's Pauser, releases that wait for every holding request.

#include "Engine/GameFramework/GameFlowTestWorld.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/Object/ClassBuilder.h"

// A requester that answers through a member function.
class UPauseHolder : public UObject
{
    DECLARE_UCLASS(UPauseHolder, UObject)

public:
    explicit UPauseHolder(const FObjectInitializer& Initializer) : Super(Initializer) {}
    bool CanUnpause() { return bMayEnd; }
    // Starts out refusing, and the test below leaves it so; the pause there can therefore end only
    // through the holder's death.
    bool bMayEnd = false;
};

namespace
{
// Gives each test a fresh game mode and one player controller in the same world. Tests change the
// pause only through RequestPause and ReleasePause, then read the result from the world and from
// the count of pending requests.
class GameModePause : public FGameFlowTest
{
protected:
    AGameMode* GameMode = AddGameMode();
    APlayerController* Player = World->AddActor<APlayerController>();
};

TEST_F(GameModePause, GrantedRequestMakesTheRequestersPlayerStateThePauser)
{
    EXPECT_TRUE(GameMode->RequestPause(Player, FCanUnpause()));
    // Stops the test here if the pause failed, since the pauser read next would mean nothing.
    ASSERT_TRUE(World->IsPaused());
    auto* State = Cast<APlayerState>(World->GetPauser());
    ASSERT_NE(State, nullptr);
    EXPECT_EQ(State->OwningController.Get(), Player);
    EXPECT_EQ(GameMode->FindOrCreatePlayerState(Player), State) << "one player state per controller";

    // A second player's request keeps the first pauser.
    APlayerController* Second = World->AddActor<APlayerController>();
    // The request is still granted and returns true although the world is already paused; only the
    // pauser stays unchanged.
    EXPECT_TRUE(GameMode->RequestPause(Second, FCanUnpause::CreateLambda([] { return true; })));
    EXPECT_EQ(World->GetPauser(), static_cast<AActor*>(State));
}

TEST_F(GameModePause, RefusedRequestsChangeNothing)
{
    GameMode->bPauseable = false;
    EXPECT_FALSE(GameMode->RequestPause(Player, FCanUnpause()));
    // Pausing is allowed again so that the missing controller is the only reason left for the next
    // refusal.
    GameMode->bPauseable = true;
    EXPECT_FALSE(GameMode->RequestPause(nullptr, FCanUnpause()))
        << "no controller, no player state to pause with";
    // Checked after both refusals, so neither may have paused the world or left a request behind.
    EXPECT_FALSE(World->IsPaused());
    EXPECT_EQ(GameMode->GetNumPendingPauseRequests(), 0);

    // Created directly and not through AddGameMode, so it has no world to pause, even though the
    // player passed in belongs to one.
    auto* Homeless = NewObject<AGameMode>();
    EXPECT_FALSE(Homeless->RequestPause(Player, FCanUnpause())) << "a game mode outside any world";
}

TEST_F(GameModePause, EachDelegateIsRecordedOnce)
{
    const FCanUnpause Holding = FCanUnpause::CreateLambda([] { return false; });
    EXPECT_TRUE(GameMode->RequestPause(Player, Holding));
    EXPECT_TRUE(GameMode->RequestPause(Player, Holding));
    EXPECT_EQ(GameMode->GetNumPendingPauseRequests(), 1)
        << "a copy of a pending delegate is the same request";
    EXPECT_TRUE(GameMode->RequestPause(Player, FCanUnpause()));
    EXPECT_TRUE(GameMode->RequestPause(Player, FCanUnpause()));
    EXPECT_EQ(GameMode->GetNumPendingPauseRequests(), 2) << "unbound delegates are all the same request";
    // This lambda does the same as Holding, yet it counts separately: identity comes from the
    // delegate's creation, not from what it answers. The total is one for Holding, one for the
    // unbound requests and one for this, making 3.
    EXPECT_TRUE(GameMode->RequestPause(Player, FCanUnpause::CreateLambda([] { return false; })));
    EXPECT_EQ(GameMode->GetNumPendingPauseRequests(), 3)
        << "separately made delegates are different requests";
}

TEST_F(GameModePause, ReleaseWaitsForEveryHoldingRequest)
{
    bool bMayEnd = false;
    EXPECT_TRUE(GameMode->RequestPause(Player, FCanUnpause()));
    // The flag is captured by reference, so the pending request sees the later change to true
    // without being made again.
    EXPECT_TRUE(GameMode->RequestPause(Player, FCanUnpause::CreateLambda([&bMayEnd] { return bMayEnd; })));

    // A release asks the pending requests one by one. The unbound one has nothing to ask and is
    // dropped, the lambda answers false and stays, so the count goes from 2 to 1 and the pause
    // goes on.
    GameMode->ReleasePause();
    EXPECT_TRUE(World->IsPaused()) << "the second request still holds";
    EXPECT_EQ(GameMode->GetNumPendingPauseRequests(), 1) << "the unbound request was dropped";

    bMayEnd = true;
    GameMode->ReleasePause();
    EXPECT_FALSE(World->IsPaused());
    EXPECT_EQ(GameMode->GetNumPendingPauseRequests(), 0);

    GameMode->ReleasePause(); // not paused: nothing to do
    EXPECT_FALSE(World->IsPaused());
}

TEST_F(GameModePause, ReleaseDropsEveryRequestWhenPausingIsNotAllowed)
{
    EXPECT_TRUE(GameMode->RequestPause(Player, FCanUnpause::CreateLambda([] { return false; })));
    // Set only after the request, which would otherwise be refused. The lambda never agrees to end
    // the pause, so the release below can succeed only by dropping requests without regard to
    // their answer.
    GameMode->bPauseable = false;
    GameMode->ReleasePause();
    EXPECT_FALSE(World->IsPaused());
    EXPECT_EQ(GameMode->GetNumPendingPauseRequests(), 0);
}

TEST_F(GameModePause, ObjectBoundDelegateStopsHoldingWhenItsObjectDies)
{
    auto* Holder = NewObject<UPauseHolder>();
    // This copy is kept so that the test can check IsBound on it after the holder dies.
    const FCanUnpause Delegate = FCanUnpause::CreateUObject(Holder, &UPauseHolder::CanUnpause);
    EXPECT_TRUE(GameMode->RequestPause(Player, Delegate));
    GameMode->ReleasePause();
    EXPECT_TRUE(World->IsPaused()) << "the holder says not yet";

    // bMayEnd is still false here. Marking the holder unbinds the delegate, so the next release
    // treats the request like an unbound one and drops it without an answer.
    Holder->MarkPendingKill();
    EXPECT_FALSE(Delegate.IsBound());
    GameMode->ReleasePause();
    EXPECT_FALSE(World->IsPaused()) << "a request whose object is gone no longer holds the pause";
}
} // namespace

// Completes the DECLARE_UCLASS in the class body. The empty RegisterReflection below registers no
// members, so CanUnpause and bMayEnd are reached from C++ alone, through the member pointer given
// to CreateUObject.
IMPLEMENT_UCLASS(UPauseHolder, "/Script/UmbrixTests", nullptr, CLASS_None)

void UPauseHolder::RegisterReflection(TClassBuilder<UPauseHolder>&) {}
