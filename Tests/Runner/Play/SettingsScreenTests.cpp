// The pause screen's settings (UmbrixGamePlay/SettingsScreen.h) driven by the engine's platform
// events as a window delivers them, with no window: what each row changes, what is saved into the
// user's GameUserSettings.ini and Input.ini, the rebinding's capture and conflict report, the
// video mode's countdown, and the clicks' rows from the layout the view draws with.

#include "Engine/Config/ConfigTestSupport.h"
#include "Engine/GameFramework/InputComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Input/InputSettings.h"
#include "Engine/Input/PlayerInput.h"
#include "Engine/Render/RenderScene.h"
#include "Engine/Settings/DisplayModes.h"
#include "Engine/Settings/EngineSettings.h"
#include "Engine/Settings/GameViewport.h"
#include "Engine/World/World.h"
#include "Runner/Play/PauseScreenView.h"
#include "Runner/Play/PlayInput.h"
#include "UmbrixGame/Settings/UmbrixGameUserSettings.h"
#include "UmbrixGamePlay/SettingsScreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using ERow = FSettingsScreen::ERowKind;
using EState = FSettingsScreen::EState;

// Copies at most one character less than the array holds, so a long name is cut and the last
// element is never written.
FPlatformEvent Named(EPlatformEventKind Kind, const char* Name)
{
    FPlatformEvent Event;
    Event.Kind = Kind;
    std::strncpy(Event.KeyName.data(), Name, Event.KeyName.size() - 1);
    return Event;
}
// The repeat flag marks the presses a held key produces; the screen answers those as further
// steps.
FPlatformEvent Key(const char* Name, bool bRepeat = false)
{
    FPlatformEvent Event = Named(EPlatformEventKind::KeyDown, Name);
    Event.bRepeat = bRepeat;
    return Event;
}
FPlatformEvent Pad(const char* Name)
{
    return Named(EPlatformEventKind::GamepadButtonDown, Name);
}
// The layout works in floats but the event carries whole pixels, so the position is cut towards
// zero. Aim at the middle of a row or well inside a value, where losing a fraction of a pixel
// cannot change the part that is hit.
FPlatformEvent Click(float X, float Y)
{
    FPlatformEvent Event = Named(EPlatformEventKind::MouseButtonDown, "LeftMouseButton");
    Event.X = static_cast<int32>(X);
    Event.Y = static_cast<int32>(Y);
    return Event;
}

// The viewport, the screen and the layouts made by the tests all use this one size. Clicks
// computed from a layout land on the right rows only while these agree.
constexpr int32 ScreenWidth = 1280;
constexpr int32 ScreenHeight = 720;

// Gives each test a freshly opened screen over a config folder of its own. The folder is a member,
// so it exists before SetUp first loads settings and is destroyed only after TearDown has finished
// with the global state.
class SettingsScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineSettings::ResetGameUserSettings();
        UInputSettings::GetInputSettings()->ReloadConfig();
        // A fixed list keeps the tests independent of the machine's monitor. The viewport's
        // 1280x720 stands in the middle, so both directions have somewhere to go: Right gives
        // 800x600 and Left gives 1920x1080.
        DisplayModes::SetAvailableModes({{1920, 1080, 60}, {1280, 720, 60}, {800, 600, 60}});
        CreateGameViewport(ScreenWidth, ScreenHeight, EWindowMode::Windowed);
        // Fetched after the reset above, so the tests look at the same settings object the screen
        // changes. A later reset calls for a new lookup.
        User = Cast<UUmbrixGameUserSettings>(GetGameUserSettings());
        ASSERT_NE(User, nullptr) << "the shipped engine config names the game's user settings";
        Screen.Open(nullptr, ScreenWidth, ScreenHeight);
    }
    void TearDown() override
    {
        // The screen is closed first, while the viewport and the settings it works on still exist.
        // The cache is dropped before the key bindings are reloaded, so that one test's rebinding
        // does not reach the next.
        Screen.Close();
        DestroyGameViewport();
        DisplayModes::ResetToDefault();
        FConfigCache::Get().Forget();
        UInputSettings::GetInputSettings()->ReloadConfig();
        EngineSettings::ResetGameUserSettings();
    }
    EPauseScreenReply Send(const FPlatformEvent& Event) { return Screen.HandleEvent(Event); }
    // Moves the focus down to the row with Down presses, as a person would.
    void FocusOn(ERow Kind, int32 Index = 0)
    {
        const int32 Row = Screen.FindRow(Kind, Index);
        // A row that is not found must stop here: the focus would never equal a negative index and
        // the loop below would not end.
        ASSERT_GE(Row, 0);
        // Only Down is sent, so a row above the focus is reached by wrapping round. Do not call
        // this while the video mode question is open: there Down is consumed without moving the
        // focus, and the loop would spin.
        while (Screen.GetFocus() != Row)
        {
            ASSERT_EQ(Send(Key("Down")), EPauseScreenReply::Consumed);
        }
    }
    std::string Value(ERow Kind, int32 Index = 0) const
    {
        return Screen.GetRow(Screen.FindRow(Kind, Index)).Value;
    }

    // The user files start out absent, which is what lets the tests use a file's existence as
    // proof of a save.
    FTempConfigFolder Folder{FTempConfigFolder::EDefaults::Shipped};
    UUmbrixGameUserSettings* User = nullptr;
    FSettingsScreen Screen;
};

TEST_F(SettingsScreenTest, TheFieldOfViewAndTheVolumesChangeByStepsAndAreSavedWhenTheScreenCloses)
{
    EXPECT_EQ(Screen.GetFocus(), Screen.FindRow(ERow::FieldOfView));
    EXPECT_EQ(Value(ERow::FieldOfView), "105 deg");
    EXPECT_EQ(Send(Key("Right")), EPauseScreenReply::Consumed);
    EXPECT_EQ(Send(Key("Right", /*bRepeat=*/true)), EPauseScreenReply::Consumed) << "a held arrow repeats";
    // Two steps of 5 from 105, the second from a repeated press, make 115.
    EXPECT_FLOAT_EQ(User->FieldOfView, 115.f);
    EXPECT_EQ(Value(ERow::FieldOfView), "115 deg");
    // Five more steps would reach 140, but the value stops at the maximum, which the saved file
    // below shows to be 120.
    for (int I = 0; I < 5; ++I)
    {
        Send(Key("Right"));
    }
    EXPECT_FLOAT_EQ(User->FieldOfView, FSettingsScreen::MaxFieldOfView) << "held within its range";

    FocusOn(ERow::Volume, EMySoundClass::Music);
    // One step comes from the keyboard and one from the gamepad, showing that both move the same
    // value. The result is compared with a tolerance because steps of a tenth are not exact in
    // binary.
    Send(Key("Left"));
    Send(Pad("Gamepad_DPad_Left"));
    EXPECT_NEAR(User->GetSoundClassVolume(EMySoundClass::Music), 0.8f, 1e-6f);
    EXPECT_EQ(Value(ERow::Volume, EMySoundClass::Music), "80 %");
    FocusOn(ERow::InvertY);
    Send(Key("Enter"));
    EXPECT_TRUE(User->bInvertYAxis);
    EXPECT_FALSE(Folder.UserFileExists("GameUserSettings")) << "nothing is written while the screen is open";

    // Escape while browsing does three things at once: it answers Resume, closes the screen and
    // writes the pending changes.
    EXPECT_EQ(Send(Key("Escape")), EPauseScreenReply::Resume);
    EXPECT_FALSE(Screen.IsOpen());
    const std::string Saved = Folder.ReadUser("GameUserSettings");
    EXPECT_TRUE(HasLine(Saved, "FieldOfView=120.0")) << Saved;
    EXPECT_TRUE(HasLine(Saved, "bInvertYAxis=True")) << Saved;
    EXPECT_TRUE(HasLine(Saved, "SoundClassVolumes[1]=0.8")) << Saved;
    // Read back as the next session would.
    EngineSettings::ResetGameUserSettings();
    // A new lookup is needed since the reset, and the object it returns has to take its values
    // from the file. Checking through User would only show what was set in memory.
    const auto* Loaded = Cast<UUmbrixGameUserSettings>(GetGameUserSettings());
    ASSERT_NE(Loaded, nullptr);
    EXPECT_FLOAT_EQ(Loaded->FieldOfView, 120.f);
    EXPECT_TRUE(Loaded->bInvertYAxis);
}

TEST_F(SettingsScreenTest, ARebindingIsSavedAtOnceAndTheNextPressOfTheNewKeyTriggersTheAction)
{
    UWorld* World = NewObject<UWorld>();
    APlayerController* Player = NewObject<APlayerController>(World);
    std::vector<std::string> Calls;
    FScriptDelegate Jumped;
    // The callable holds a reference to Calls, so the vector has to outlive the player. The
    // collection at the end of the test runs while Calls is still in scope.
    Jumped.Callable = std::make_shared<const FScriptDelegate::FCallable>([&Calls](std::span<const float>)
                                                                         { Calls.push_back("jump"); });
    Player->InputComponent->BindAction(FName("Jump"), IE_Pressed, Jumped, false);

    FocusOn(ERow::Key, 0);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The row shows the key first and the gamepad button after a slash, and only the first part is
    // checked here.
    EXPECT_EQ(Value(ERow::Key, 0).rfind("Space Bar", 0), 0u) << Value(ERow::Key, 0);
    Send(Key("Enter"));
    EXPECT_EQ(Screen.GetState(), EState::Capturing);
    EXPECT_STREQ(Screen.GetPrompt(), "Press a key for Jump (Escape cancels)");
    // During a capture the next key is taken as the answer. Mouse motion must be swallowed without
    // ending the capture, or a nudge of the mouse would cancel or fill it.
    EXPECT_EQ(Send(Named(EPlatformEventKind::MouseMotion, "")), EPauseScreenReply::Consumed)
        << "motion is no key to bind";
    EXPECT_EQ(Send(Key("J")), EPauseScreenReply::Consumed);
    EXPECT_EQ(Screen.GetState(), EState::Browsing);
    EXPECT_STREQ(Screen.GetPrompt(), "Jump is now on J");
    EXPECT_EQ(Value(ERow::Key, 0).rfind("J / ", 0), 0u)
        << "the gamepad's binding stays: " << Value(ERow::Key, 0);
    const std::string Saved = Folder.ReadUser("Input");
    // The comma after J ends the key's name, so a longer name that merely starts with J would not
    // match.
    EXPECT_NE(Saved.find("ActionName=\"Jump\",Key=J,"), std::string::npos) << Saved;
    EXPECT_NE(Saved.find("ActionName=\"Jump\",Key=Gamepad_FaceButton_Bottom"), std::string::npos) << Saved;
    EXPECT_EQ(Saved.find("Key=SpaceBar"), std::string::npos) << Saved;

    // A gamepad button replaces the action's gamepad binding, not its key.
    Send(Key("Enter"));
    // The capture replaces the binding of the same device only, so the row still begins with J
    // after the gamepad button has changed.
    Send(Pad("Gamepad_FaceButton_Top"));
    EXPECT_EQ(Value(ERow::Key, 0).rfind("J / ", 0), 0u) << Value(ERow::Key, 0);
    EXPECT_NE(Folder.ReadUser("Input").find("ActionName=\"Jump\",Key=Gamepad_FaceButton_Top"),
              std::string::npos);

    // Escape cancels a capture and binds nothing.
    Send(Key("Enter"));
    EXPECT_EQ(Send(Key("Escape")), EPauseScreenReply::Consumed) << "Escape cancels, it does not resume";
    EXPECT_TRUE(Screen.IsOpen());
    EXPECT_STREQ(Screen.GetPrompt(), "Kept the key of Jump");

    // The old key is tried first, while Calls is still empty, so a leftover binding could not be
    // mistaken for the new one. The player was created before the rebinding, which shows that the
    // change reaches a controller already in play.
    ApplyPlatformEvent(Key("SpaceBar"), *Player);
    Player->ProcessPlayerInput();
    EXPECT_TRUE(Calls.empty()) << "the old key no longer jumps";
    ApplyPlatformEvent(Key("J"), *Player);
    Player->ProcessPlayerInput();
    EXPECT_EQ(Calls, (std::vector<std::string>{"jump"}));
    // The world is marked and collected here so that neither it nor its player lives on into the
    // next test.
    World->MarkPendingKill();
    CollectGarbage();
}

TEST_F(SettingsScreenTest, AKeyAlreadyOnAnotherActionIsBoundAndTheConflictIsShown)
{
    FocusOn(ERow::Key, 0);
    Send(Key("Enter"));
    // The conflict does not block the binding: the prompt warns, yet the new mapping is written at
    // once like any other.
    Send(Key("F")); // Use's key
    EXPECT_STREQ(Screen.GetPrompt(), "actions 'Jump' and 'Use' are both bound to F: that key triggers both");
    EXPECT_NE(Folder.ReadUser("Input").find("ActionName=\"Jump\",Key=F,"), std::string::npos);
}

TEST_F(SettingsScreenTest, ANewVideoModeIsRevertedUnlessKeptBeforeTheCountdownEnds)
{
    // Applying the mode already in use must not start the countdown or write a file, which the
    // next three checks establish before anything is changed.
    FocusOn(ERow::ApplyVideo);
    Send(Key("Enter"));
    EXPECT_EQ(Screen.GetState(), EState::Browsing) << "the mode in use: nothing to keep or revert";
    EXPECT_STREQ(Screen.GetPrompt(), "1280x720, Windowed is the video mode already");
    EXPECT_FALSE(Folder.UserFileExists("GameUserSettings"));
    FocusOn(ERow::Resolution);
    EXPECT_EQ(Value(ERow::Resolution), "1280x720");
    Send(Key("Right"));
    EXPECT_EQ(Value(ERow::Resolution), "800x600");
    // Changing the row only picks a candidate. The viewport keeps its width until the apply row is
    // pressed.
    EXPECT_EQ(GetGameViewport()->GetSizeX(), ScreenWidth) << "chosen, not applied yet";
    FocusOn(ERow::ApplyVideo);
    Send(Key("Enter"));
    EXPECT_EQ(Screen.GetState(), EState::Confirming);
    EXPECT_EQ(GetGameViewport()->GetSizeX(), 800);
    // The new mode is written as soon as it is applied, while the question is still open. Going
    // back therefore has to write the file again, which is checked further down.
    EXPECT_TRUE(HasLine(Folder.ReadUser("GameUserSettings"), "ResolutionSizeX=800"));
    EXPECT_STREQ(Screen.GetPrompt(), "Keep this video mode? Enter keeps it, Escape goes back (15 s)");
    EXPECT_EQ(Send(Key("Down")), EPauseScreenReply::Consumed) << "the question waits for its answer";
    EXPECT_EQ(Screen.GetFocus(), Screen.FindRow(ERow::ApplyVideo));

    // 14.5 s of frames: still asking, the prompt counting down.
    for (int Frame = 0; Frame < 870; ++Frame)
    {
        Screen.Tick(1.f / 60.f);
    }
    EXPECT_EQ(Screen.GetState(), EState::Confirming);
    EXPECT_STREQ(Screen.GetPrompt(), "Keep this video mode? Enter keeps it, Escape goes back (1 s)");
    // Together with the first loop this makes 901 frames, or about 15.02 s. The one frame beyond
    // 15 s absorbs the rounding of adding up many small floats.
    for (int Frame = 0; Frame < 31; ++Frame)
    {
        Screen.Tick(1.f / 60.f);
    }
    EXPECT_EQ(Screen.GetState(), EState::Browsing);
    EXPECT_EQ(GetGameViewport()->GetSizeX(), ScreenWidth);
    EXPECT_EQ(Value(ERow::Resolution), "1280x720");
    EXPECT_STREQ(Screen.GetPrompt(), "Back to 1280x720, Windowed");
    const std::string Reverted = Folder.ReadUser("GameUserSettings");
    EXPECT_TRUE(HasLine(Reverted, "ResolutionSizeX=1280")) << Reverted;
    // The last confirmed size must also be the old one, since nobody accepted 800x600.
    EXPECT_TRUE(HasLine(Reverted, "LastUserConfirmedResolutionSizeX=1280")) << Reverted;

    // Kept: Enter (the gamepad's A) before the end.
    FocusOn(ERow::WindowMode);
    Send(Key("Right"));
    EXPECT_EQ(Value(ERow::WindowMode), "Borderless full screen");
    FocusOn(ERow::ApplyVideo);
    // The first press applies the mode and the second, 5 s later, keeps it. The following 20 s run
    // well past the original limit, so a countdown left running would show up as a revert.
    Send(Pad("Gamepad_FaceButton_Bottom"));
    Screen.Tick(5.f);
    Send(Pad("Gamepad_FaceButton_Bottom"));
    Screen.Tick(20.f);
    EXPECT_EQ(Screen.GetState(), EState::Browsing);
    EXPECT_EQ(GetGameViewport()->GetWindowMode(), EWindowMode::WindowedFullscreen);
    // The number in the file is the saved form of the borderless mode the viewport reports in the
    // line above.
    EXPECT_TRUE(HasLine(Folder.ReadUser("GameUserSettings"), "FullscreenMode=1"));

    // Escape while asking goes back at once.
    FocusOn(ERow::Resolution);
    // From 1280x720, Left steps to the larger neighbour in the list, 1920x1080.
    Send(Key("Left"));
    FocusOn(ERow::ApplyVideo);
    Send(Key("Enter"));
    EXPECT_EQ(GetGameViewport()->GetSizeX(), 1920);
    // Here Escape answers the question and is consumed. The same key would close the screen when
    // browsing, so the check that it stays open matters.
    EXPECT_EQ(Send(Key("Escape")), EPauseScreenReply::Consumed);
    EXPECT_EQ(GetGameViewport()->GetSizeX(), ScreenWidth);
    EXPECT_TRUE(Screen.IsOpen());
}

TEST_F(SettingsScreenTest, ClicksAndTheGamepadNavigateWhereTheViewDrawsTheRows)
{
    const FPauseScreenLayout Layout = MakePauseScreenLayout(ScreenWidth, ScreenHeight, Screen.GetNumRows());
    const int32 Sensitivity = Screen.FindRow(ERow::Sensitivity);
    // Half a row is added to aim at the middle of the row, away from the edges it shares with its
    // neighbours.
    const float RowY = Layout.RowsY + (static_cast<float>(Sensitivity) + 0.5f) * Layout.RowHeight;
    // The right half of the value raises it, the left half lowers it.
    Send(Click(Layout.ValueX + Layout.ValueWidth * 0.9f, RowY));
    Send(Click(Layout.ValueX + Layout.ValueWidth * 0.9f, RowY));
    EXPECT_EQ(Screen.GetFocus(), Sensitivity);
    // The raising clicks end at 1.2, and the single click on the left part then takes one step of
    // 0.1 off, giving 1.1. That last value is what the file must hold at the end of the test.
    EXPECT_NEAR(User->Sensitivity, 1.2f, 1e-5f);
    Send(Click(Layout.ValueX + Layout.ValueWidth * 0.1f, RowY));
    EXPECT_NEAR(User->Sensitivity, 1.1f, 1e-5f);
    EXPECT_EQ(Send(Click(1.f, 1.f)), EPauseScreenReply::Consumed) << "outside the panel: nothing";
    EXPECT_EQ(Screen.GetFocus(), Sensitivity);

    // Sensitivity is the second row: this press reaches row 0, and the next one has to wrap round
    // to the last row.
    Send(Pad("Gamepad_DPad_Up"));
    EXPECT_EQ(Screen.GetFocus(), Sensitivity - 1);
    Send(Pad("Gamepad_DPad_Up"));
    EXPECT_EQ(Screen.GetFocus(), Screen.GetNumRows() - 1) << "up from the first row wraps to the last";
    EXPECT_STREQ(Screen.GetRow(Screen.GetFocus()).Label, "Resume");
    // Ignored tells the caller that the event is still free for others. A key release gets the
    // same answer even for Escape, so one keystroke cannot act twice.
    EXPECT_EQ(Send(Key("W")), EPauseScreenReply::Ignored) << "other keys go on to the player";
    EXPECT_EQ(Send(Named(EPlatformEventKind::KeyUp, "Escape")), EPauseScreenReply::Ignored);

    // The view draws a rectangle under the focused row, where the click found it.
    FRenderScene Scene;
    // The scene has the same size as the layout above, so the rectangles can be compared with
    // positions computed from that layout.
    Scene.Width = ScreenWidth;
    Scene.Height = ScreenHeight;
    DrawPauseScreen(Screen, Scene);
    const float FocusY = Layout.RowsY + static_cast<float>(Screen.GetFocus()) * Layout.RowHeight;
    bool bFocusBand = false;
    // The floats are compared exactly, which holds only while the view computes a row's position
    // from the layout by the same arithmetic as FocusY. Changing the order of operations in either
    // place can break the match.
    for (const FRenderRect& Rect : Scene.Rects)
    {
        bFocusBand =
            bFocusBand || (Rect.X == Layout.PanelX && Rect.Y == FocusY && Rect.Height == Layout.RowHeight);
    }
    EXPECT_TRUE(bFocusBand);
    const size_t Drawn = Scene.Rects.size();
    // The list is emptied first because drawing adds to it. Only the number of rectangles is
    // compared, not their places.
    Scene.Rects.clear();
    DrawPauseScreen(Screen, Scene);
    EXPECT_EQ(Scene.Rects.size(), Drawn) << "the same screen draws the same rectangles";

    // Resume with the mouse: a click on its label.
    const float ResumeY = Layout.RowsY + (static_cast<float>(Screen.GetNumRows()) - 0.5f) * Layout.RowHeight;
    EXPECT_EQ(Send(Click(Layout.LabelX + 4.f, ResumeY)), EPauseScreenReply::Resume);
    // Leaving by the mouse must save just as Escape does.
    EXPECT_TRUE(HasLine(Folder.ReadUser("GameUserSettings"), "Sensitivity=1.1"));
}

TEST(PauseScreenLayout, EveryRowFitsThePictureAndAPointFindsItsRow)
{
    // The sizes include a very small picture, a very large one, and one taller than it is wide, so
    // a panel sized from the height alone would be caught running over the sides.
    for (const auto& [Width, Height] :
         {std::pair{1280, 720}, {320, 180}, {640, 480}, {3840, 2160}, {400, 1000}})
    {
        const FPauseScreenLayout L = MakePauseScreenLayout(Width, Height, 20);
        EXPECT_GE(L.PanelX, 0.f) << Width << "x" << Height;
        EXPECT_GE(L.PanelY, 0.f) << Width << "x" << Height;
        EXPECT_LE(L.PanelX + L.PanelWidth, static_cast<float>(Width)) << Width << "x" << Height;
        // The prompt's line lies below the rows and must still be inside the panel. The small
        // allowance covers float rounding when the heights are added up.
        EXPECT_LE(L.PromptY + L.RowHeight, L.PanelY + L.PanelHeight + 1e-3f) << Width << "x" << Height;
        FPauseScreenLayout::EPart Part = FPauseScreenLayout::EPart::None;
        // Rows count from 0, so with 20 rows 19.5 heights down is the middle of row 19, the last.
        // One height further, at 20.5, there is no row and the answer is -1.
        EXPECT_EQ(L.RowAt(L.LabelX, L.RowsY + L.RowHeight * 19.5f, Part), 19);
        EXPECT_EQ(Part, FPauseScreenLayout::EPart::Label);
        EXPECT_EQ(L.RowAt(L.LabelX, L.RowsY + L.RowHeight * 20.5f, Part), -1) << "below the last row";
        EXPECT_EQ(L.RowAt(L.LabelX, L.RowsY - 1.f, Part), -1) << "above the first";
    }
    FPauseScreenLayout::EPart Part = FPauseScreenLayout::EPart::None;
    // With no size and no rows, the lookup must still give -1 and not a row index made from a
    // division by a zero height.
    EXPECT_EQ(MakePauseScreenLayout(0, 0, 0).RowAt(0.f, 0.f, Part), -1) << "no picture, no rows";
}
} // namespace
