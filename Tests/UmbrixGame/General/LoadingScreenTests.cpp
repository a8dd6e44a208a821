// The game's level loading screen: what it holds, its visibility during and after a load
// (asked on the loading thread too), and one registration per load.

#include "Engine/UI/MoviePlayer.h"
#include "UmbrixGame/General/ExtendedBPFunctionLibrary.h"
#include "UmbrixGame/General/LoadingScreenWidget.h"

#include <gtest/gtest.h>

namespace
{
// The full text dump expected for the drawn screen, with the visibility of the throbber as its one
// variable. The tests compare it as a whole string, so a change of slot, padding or brush in the
// widget has to be repeated here.
FString ScreenWhileVisibility(const char* Visibility)
{
    return FString("SLoadingScreenWidget Visibility=Visible\n"
                   "  slot HAlign=Fill VAlign=Fill Padding=(0 0 0 0)\n"
                   "    SVerticalBox Visibility=Visible\n"
                   "      slot HAlign=Center VAlign=Center Size=Stretch(1) Padding=(0 0 0 0) MaxSize=none\n"
                   "        SThrobber Visibility=") +
           Visibility + " Brush=Throbber.Chunk Pieces=3 Animate=Vertical|Horizontal|Opacity\n";
}

TEST(LoadingScreen, ShowsACentredThrobberWhileTheLevelLoads)
{
    const std::shared_ptr<FMoviePlayer> Player = GetMoviePlayer();
    UExtendedBPFunctionLibrary::ShowLevelLoadingScreen();
    // Held weakly so that the test does not prolong the widget's life; otherwise the expiry check
    // after the load could not succeed.
    std::weak_ptr<SWidget> Widget = Player->GetPendingLoadingScreenWidget();
    ASSERT_FALSE(Widget.expired()) << "the movie player keeps the widget alive";
    EXPECT_EQ(Widget.lock()->GetType(), FName("SLoadingScreenWidget"));

    FLoadingScreenFrame DuringLoad;
    // Hidden is neither of the two answers the widget gives in these tests, so the check below
    // fails if the callback did not run or left early.
    EVisibility QueryDuringLoad = EVisibility::Hidden;
    LoadLevelWithLoadingScreen(
        [&]
        {
            DuringLoad = Player->GetLastDrawnFrame();
            auto Screen = std::static_pointer_cast<SLoadingScreenWidget>(Widget.lock());
            // A failed ASSERT inside the lambda leaves just the lambda; the test body goes on and
            // then fails on QueryDuringLoad, still Hidden.
            ASSERT_NE(Screen, nullptr);
            QueryDuringLoad = Screen->GetLoadingIndicatorVisibility();
        });
    // Taken once the load has returned, so it holds the final frame, in which the throbber is
    // already collapsed.
    const FLoadingScreenFrame AfterLoad = Player->GetLastDrawnFrame();

    EXPECT_EQ(QueryDuringLoad, EVisibility::Visible);
    EXPECT_NE(DuringLoad.Thread, std::this_thread::get_id()) << "drawn by the loading thread";
    EXPECT_EQ(DuringLoad.Screen, ScreenWhileVisibility("Visible"));
    // The loading thread's last frame was drawn after loading finished.
    EXPECT_NE(AfterLoad.Thread, std::this_thread::get_id());
    EXPECT_EQ(AfterLoad.Screen, ScreenWhileVisibility("Collapsed"));
    EXPECT_TRUE(Widget.expired()) << "the description is dropped after its load";

    // The next load has no game screen unless a script asks again.
    bool bPlayingDuringSecondLoad = true;
    LoadLevelWithLoadingScreen([&] { bPlayingDuringSecondLoad = Player->IsMovieCurrentlyPlaying(); });
    EXPECT_FALSE(bPlayingDuringSecondLoad);
    // The frame number is unchanged since the first load, which rules out even a single extra
    // frame.
    EXPECT_EQ(Player->GetLastDrawnFrame().Number, AfterLoad.Number) << "nothing drawn";
}

TEST(LoadingScreen, VisibilityQueryFollowsTheLoadingFinishedState)
{
    // Created directly and not handed to the movie player, which shows that the answer depends on
    // the player's loading state and not on this widget being the one on screen.
    auto Screen = SNew<SLoadingScreenWidget>();
    const std::shared_ptr<FMoviePlayer> Player = GetMoviePlayer();
    ASSERT_TRUE(Player->IsLoadingFinished());
    EXPECT_EQ(Screen->GetLoadingIndicatorVisibility(), EVisibility::Collapsed);
    EVisibility DuringLoad = EVisibility::Hidden;
    // The same widget is asked before, during and after the load, so its answer has to be worked
    // out at each query; a value stored at construction would stay Collapsed.
    LoadLevelWithLoadingScreen([&] { DuringLoad = Screen->GetLoadingIndicatorVisibility(); });
    EXPECT_EQ(DuringLoad, EVisibility::Visible);
    EXPECT_EQ(Screen->GetLoadingIndicatorVisibility(), EVisibility::Collapsed);
}

TEST(LoadingScreen, SecondCallBeforeTheLoadReplacesTheFirst)
{
    const std::shared_ptr<FMoviePlayer> Player = GetMoviePlayer();
    UExtendedBPFunctionLibrary::ShowLevelLoadingScreen();
    std::weak_ptr<SWidget> First = Player->GetPendingLoadingScreenWidget();
    UExtendedBPFunctionLibrary::ShowLevelLoadingScreen();
    std::weak_ptr<SWidget> Second = Player->GetPendingLoadingScreenWidget();
    // Only the player held the first widget, so its expiry shows that the second call replaced it
    // and did not queue behind it.
    EXPECT_TRUE(First.expired()) << "the first widget is released";
    ASSERT_FALSE(Second.expired());

    SWidget* Shown = nullptr;
    // The locked pointer is a temporary that ends with this statement. Shown is good for the null
    // check alone and must not be dereferenced after the load.
    LoadLevelWithLoadingScreen([&] { Shown = Second.lock().get(); });
    EXPECT_NE(Shown, nullptr);
    EXPECT_TRUE(Second.expired());
}
} // namespace
