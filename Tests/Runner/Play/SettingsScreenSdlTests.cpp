// The settings screen fed by SDL itself: events pushed into SDL's queue on its offscreen driver
// (no X server), read through the SDL2 platform as a window session reads them, so the key and
// button names the screen navigates by are the ones the platform really gives.

#include "Engine/Config/ConfigTestSupport.h"
#include "Engine/Input/InputSettings.h"
#include "Engine/Platform/Platform.h"
#include "Engine/Settings/EngineSettings.h"
#include "Engine/Settings/GameViewport.h"
#include "UmbrixGame/Settings/UmbrixGameUserSettings.h"
#include "UmbrixGamePlay/SettingsScreen.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace
{
// Pushes the press and the release as a pair, so the platform sees a whole keystroke. Each pass
// starts from a zeroed event and SDL copies it into its queue, so the local may go out of scope.
// The scancode is derived from the keycode so that both fields agree under the current layout.
void PushKey(SDL_Keycode Code)
{
    for (const Uint32 Type : {SDL_KEYDOWN, SDL_KEYUP})
    {
        SDL_Event Event{};
        Event.type = Type;
        Event.key.keysym.sym = Code;
        Event.key.keysym.scancode = SDL_GetScancodeFromKey(Code);
        SDL_PushEvent(&Event);
    }
}

void PushClick(int X, int Y)
{
    for (const Uint32 Type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP})
    {
        SDL_Event Event{};
        Event.type = Type;
        Event.button.button = SDL_BUTTON_LEFT;
        Event.button.x = X;
        Event.button.y = Y;
        SDL_PushEvent(&Event);
    }
}

TEST(SettingsScreenOnSdl, PushedKeysAndAClickRebindJumpAndWidenTheView)
{
    FSdlPlatformOptions Options;
    Options.VideoDriver = "offscreen";
    TResult<std::unique_ptr<IPlatform>> Made = CreateSdlPlatform(Options);
    if (!Made)
    {
        GTEST_SKIP() << Made.GetError().Message; // SDL without its offscreen driver
    }
    IPlatform& Platform = *Made.GetValue();
    FPlatformEvent Event;
    // Empties the queue of whatever SDL posted while starting up, so that the loop further down
    // handles just the events pushed by this test.
    while (Platform.PollEvent(Event))
    {
    }
    FTempConfigFolder Folder(FTempConfigFolder::EDefaults::Shipped);
    EngineSettings::ResetGameUserSettings();
    UInputSettings::GetInputSettings()->ReloadConfig();
    CreateGameViewport(1280, 720, EWindowMode::Windowed);
    FSettingsScreen Screen;
    Screen.Open(nullptr, 1280, 720);

    const FPauseScreenLayout Layout = MakePauseScreenLayout(1280, 720, Screen.GetNumRows());
    const float FieldOfViewY = Layout.RowsY + 0.5f * Layout.RowHeight;
    // Three quarters across the value lies in its right half, which raises it: one click takes the
    // field of view from 105 to 110.
    PushClick(static_cast<int>(Layout.ValueX + Layout.ValueWidth * 0.75f), static_cast<int>(FieldOfViewY));
    // The key row's index equals the number of Down presses only because the focus starts on row
    // 0, the row the click also hits. Nothing is handled yet; the events wait in the queue in this
    // order.
    for (int Row = 0; Row < Screen.FindRow(FSettingsScreen::ERowKind::Key, 0); ++Row)
    {
        PushKey(SDLK_DOWN);
    }
    // Order matters: Return starts the capture, J ends it, and so Escape finds the screen browsing
    // and resumes instead of cancelling.
    PushKey(SDLK_RETURN);
    PushKey(SDLK_j);
    PushKey(SDLK_ESCAPE);
    int Resumed = 0;
    while (Platform.PollEvent(Event))
    {
        Resumed += Screen.HandleEvent(Event) == EPauseScreenReply::Resume ? 1 : 0;
    }
    EXPECT_EQ(Resumed, 1) << "Escape resumes, once";
    EXPECT_NE(Folder.ReadUser("Input").find("ActionName=\"Jump\",Key=J,"), std::string::npos);
    EXPECT_TRUE(HasLine(Folder.ReadUser("GameUserSettings"), "FieldOfView=110.0"));

    DestroyGameViewport();
    FConfigCache::Get().Forget();
    UInputSettings::GetInputSettings()->ReloadConfig();
    EngineSettings::ResetGameUserSettings();
}
} // namespace
