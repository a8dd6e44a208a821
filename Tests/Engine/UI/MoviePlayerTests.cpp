// The movie player: one setup per level load, the loading-finished state, and the loading
// thread that draws the screen while the game thread loads.

#include "Engine/UI/MoviePlayer.h"
#include "Engine/UI/Throbber.h"

#include <gtest/gtest.h>

namespace
{
// The visibility of this widget reports the loading-finished state as the loading thread saw it.
class SLoadProbe : public SThrobber
{
public:
    static constexpr const char* WidgetTypeName = "SLoadProbe";
    void Construct()
    {
        SThrobber::Construct();
        // The lambda runs whenever the visibility is read, so the answer belongs to the moment and
        // thread of that read. It asks the process's player, not the player showing the widget: a
        // probe given to a separate FMoviePlayer still reports the state of the process's one.
        SetVisibility(TAttribute<EVisibility>::CreateLambda(
            [] {
                return GetMoviePlayer()->IsLoadingFinished() ? EVisibility::Collapsed : EVisibility::Visible;
            }));
    }
};

// Takes the pointer by value and moves it on, so a widget made in the call is owned by the
// returned attributes alone. The expiry checks below rely on no other owner being left.
FLoadingScreenAttributes ScreenWith(std::shared_ptr<SWidget> Widget)
{
    FLoadingScreenAttributes Attributes;
    Attributes.WidgetLoadingScreen = std::move(Widget);
    return Attributes;
}

TEST(MoviePlayer, DescriptionDefaults)
{
    const FLoadingScreenAttributes Defaults;
    EXPECT_FALSE(Defaults.IsValid());
    EXPECT_TRUE(Defaults.MoviePaths.empty());
    EXPECT_EQ(Defaults.MinimumLoadingScreenDisplayTime, 0.f);
    EXPECT_TRUE(Defaults.bAutoCompleteWhenLoadingCompletes);
    EXPECT_TRUE(Defaults.bMoviesAreSkippable);
}

TEST(MoviePlayer, SetupCopiesTheDescriptionForOneLoad)
{
    FMoviePlayer Player;
    FLoadingScreenAttributes Attributes = ScreenWith(SNew<SLoadProbe>());
    std::weak_ptr<SWidget> Widget = Attributes.WidgetLoadingScreen;
    Player.SetupLoadingScreen(Attributes);
    // Drops the test's own reference; from here only the player's copy can keep the widget alive.
    Attributes = FLoadingScreenAttributes();
    EXPECT_FALSE(Widget.expired()) << "the player's copy keeps the widget alive";
    EXPECT_EQ(Player.GetPendingLoadingScreenWidget(), Widget.lock());

    EXPECT_TRUE(Player.IsLoadingFinished()) << "no load running";
    EXPECT_TRUE(Player.PlayMovie());
    EXPECT_FALSE(Player.IsLoadingFinished());
    EXPECT_TRUE(Player.IsMovieCurrentlyPlaying());
    EXPECT_EQ(Player.GetPendingLoadingScreenWidget(), nullptr) << "taken by this load";
    Player.WaitForMovieToFinish();
    EXPECT_TRUE(Player.IsLoadingFinished());
    EXPECT_FALSE(Player.IsMovieCurrentlyPlaying());
    EXPECT_TRUE(Widget.expired()) << "dropped after the load";

    EXPECT_FALSE(Player.PlayMovie()) << "the next load has nothing to show";
    EXPECT_FALSE(Player.IsMovieCurrentlyPlaying());
    // Waiting after a PlayMovie that returned false has to return as well, though no movie is
    // there to finish.
    Player.WaitForMovieToFinish();
}

TEST(MoviePlayer, LoadingThreadDrawsDuringTheLoadAndOnceAfterItFinished)
{
    // The process's player: the probe asks it.
    const std::shared_ptr<FMoviePlayer> Player = GetMoviePlayer();
    Player->SetupLoadingScreen(ScreenWith(SNew<SLoadProbe>()));
    // The player is shared by the whole process and may have drawn before, so frames are compared
    // with this number and not with zero.
    const uint64 FramesBefore = Player->GetLastDrawnFrame().Number;

    FLoadingScreenFrame DuringLoad;
    // The callback stands in for the level load. It copies the frame because later drawing
    // replaces the last one.
    LoadLevelWithLoadingScreen([&] { DuringLoad = Player->GetLastDrawnFrame(); });
    const FLoadingScreenFrame AfterLoad = Player->GetLastDrawnFrame();

    EXPECT_GT(DuringLoad.Number, FramesBefore) << "the first frame is drawn before the level starts loading";
    EXPECT_NE(DuringLoad.Thread, std::this_thread::get_id());
    // rfind with position 0 can match only at the start, which makes this a prefix test. The space
    // after the value ensures the whole word is compared.
    EXPECT_EQ(DuringLoad.Screen.rfind("SLoadProbe Visibility=Visible ", 0), 0u) << DuringLoad.Screen;
    EXPECT_GT(AfterLoad.Number, DuringLoad.Number);
    EXPECT_NE(AfterLoad.Thread, std::this_thread::get_id());
    EXPECT_EQ(AfterLoad.Screen.rfind("SLoadProbe Visibility=Collapsed ", 0), 0u) << AfterLoad.Screen;

    // A load without a new setup shows nothing.
    LoadLevelWithLoadingScreen([&] { EXPECT_FALSE(Player->IsMovieCurrentlyPlaying()); });
    // An unchanged number proves that not a single frame was drawn.
    EXPECT_EQ(Player->GetLastDrawnFrame().Number, AfterLoad.Number);
}
} // namespace
