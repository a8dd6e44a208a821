// The player's devices through the SDL2 platform with no X server: SDL's offscreen driver with
// events pushed into SDL's queue, and a virtual game controller (SDL_JoystickAttachVirtual) for
// the gamepad. What the platform makes of them (the engine's key names, modifiers, repeats,
// motion, wheel, sticks in the engine's directions), and what reaches the player controller
// through ApplyPlatformEvent (Runner/Play/PlayInput.h).

#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Input/PlayerInput.h"
#include "Engine/Platform/Platform.h"
#include "Engine/World/World.h"
#include "Runner/Play/PlayInput.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Gives each test a platform without a display, and a world with a player controller whose
// mappings are set here rather than read from config. Tests push SDL events, take them out with
// Drain as platform events, check those, and hand them to the controller with Apply.
class SdlDevices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FSdlPlatformOptions Options;
        Options.VideoDriver = "offscreen";
        TResult<std::unique_ptr<IPlatform>> Made = CreateSdlPlatform(Options);
        if (!Made)
        {
            // Skipping leaves SetUp at once with World still null. TearDown runs all the same,
            // which is why it tests the pointer.
            GTEST_SKIP() << Made.GetError().Message; // a server build, or SDL without its offscreen driver
        }
        Platform = std::move(Made.GetValue());
        // Throws away what starting the platform queued, so that a test counts only the events it
        // pushed.
        Drain();
        World = NewObject<UWorld>();
        Player = NewObject<APlayerController>(World);
        UPlayerInput& Input = *Player->PlayerInput;
        Input.ActionMappings = {{FName("Jump"), FKey("Gamepad_FaceButton_Bottom")}};
        // Keys with opposite scales share one axis name, so W and S pull MoveForward to 1 and -1.
        // MouseY is scaled by -1 because SDL counts motion downwards as positive, while looking up
        // should be.
        Input.AxisMappings = {{FName("MoveForward"), FKey("W"), 1.f},
                              {FName("MoveForward"), FKey("S"), -1.f},
                              {FName("MoveForward"), FKey("Gamepad_LeftY"), 1.f},
                              {FName("MoveRight"), FKey("Gamepad_LeftX"), 1.f},
                              {FName("Turn"), FKey("MouseX"), 1.f},
                              {FName("LookUp"), FKey("MouseY"), -1.f}};
        // Only Gamepad_LeftY gets this dead zone; Gamepad_LeftX has no entry and passes through as
        // it is, which the gamepad test relies on.
        FInputAxisConfigEntry Stick;
        Stick.AxisKeyName = FName("Gamepad_LeftY");
        Stick.AxisProperties.DeadZone = 0.25f;
        FInputAxisConfigEntry Mouse;
        Mouse.AxisKeyName = FName("MouseX");
        Mouse.AxisProperties.DeadZone = 0.f;
        Mouse.AxisProperties.Sensitivity = 0.07f;
        Input.AxisConfig = {Stick, Mouse};
        // Comes after the mappings and the axis config are assigned, so that the key maps are
        // built from them.
        Input.ForceRebuildingKeyMaps();
    }
    void TearDown() override
    {
        if (World != nullptr)
        {
            World->MarkPendingKill();
            CollectGarbage();
        }
    }
    // Polls until the queue is empty and returns the events in order. Polling is also when the
    // platform handles events that yield nothing here, such as a gamepad being attached, so some
    // calls ignore the result.
    std::vector<FPlatformEvent> Drain()
    {
        std::vector<FPlatformEvent> Events;
        FPlatformEvent Event;
        while (Platform->PollEvent(Event))
        {
            Events.push_back(Event);
        }
        return Events;
    }
    // The scancode is looked up from the key code so that both fields agree, as for a real key.
    // SDL copies the event into its queue, so a local one is enough.
    static void PushKey(Uint32 Type, SDL_Keycode Code, Uint16 Mod, bool bRepeat)
    {
        SDL_Event Event{};
        Event.type = Type;
        Event.key.keysym.sym = Code;
        Event.key.keysym.scancode = SDL_GetScancodeFromKey(Code);
        Event.key.keysym.mod = Mod;
        Event.key.repeat = bRepeat ? 1 : 0;
        SDL_PushEvent(&Event);
    }
    // Only feeds the events in; no frame is processed unless the test calls ProcessPlayerInput
    // itself.
    void Apply(const std::vector<FPlatformEvent>& Events)
    {
        for (const FPlatformEvent& Event : Events)
        {
            ApplyPlatformEvent(Event, *Player);
        }
    }

    // Destroyed with the fixture, after TearDown has released the world.
    std::unique_ptr<IPlatform> Platform;
    UWorld* World = nullptr;
    APlayerController* Player = nullptr;
};

TEST_F(SdlDevices, KeysBecomeEngineKeysWithModifiersAndRepeats)
{
    PushKey(SDL_KEYDOWN, SDLK_w, KMOD_LSHIFT, false);
    PushKey(SDL_KEYDOWN, SDLK_w, KMOD_LSHIFT, true);
    PushKey(SDL_KEYDOWN, SDLK_SPACE, KMOD_RCTRL | KMOD_LALT, false);
    // Ten keys are pushed in all and nine events expected, so an event for this one would fail the
    // count below.
    PushKey(SDL_KEYDOWN, SDLK_KP_5, KMOD_NONE, false); // the engine has no name for it: no event
    PushKey(SDL_KEYUP, SDLK_ESCAPE, KMOD_NONE, false);
    PushKey(SDL_KEYDOWN, SDLK_0, KMOD_NONE, false);
    PushKey(SDL_KEYDOWN, SDLK_F5, KMOD_NONE, false);
    PushKey(SDL_KEYDOWN, SDLK_BACKSPACE, KMOD_NONE, false);
    PushKey(SDL_KEYDOWN, SDLK_LEFT, KMOD_NONE, false);
    PushKey(SDL_KEYDOWN, SDLK_RGUI, KMOD_RGUI, false);
    const std::vector<FPlatformEvent> Events = Drain();
    struct FRow
    {
        EPlatformEventKind Kind;
        const char* Name;
        uint16 Modifiers;
        bool bRepeat;
    };
    const FRow Expected[] = {
        {EPlatformEventKind::KeyDown, "W", PM_LeftShift, false},
        {EPlatformEventKind::KeyDown, "W", PM_LeftShift, true},
        {EPlatformEventKind::KeyDown, "SpaceBar", PM_RightControl | PM_LeftAlt, false},
        {EPlatformEventKind::KeyUp, "Escape", PM_None, false},
        {EPlatformEventKind::KeyDown, "Zero", PM_None, false},
        {EPlatformEventKind::KeyDown, "F5", PM_None, false},
        {EPlatformEventKind::KeyDown, "BackSpace", PM_None, false},
        {EPlatformEventKind::KeyDown, "Left", PM_None, false},
        {EPlatformEventKind::KeyDown, "RightCommand", PM_RightCommand, false},
    };
    // An assertion that stops the test, since the loop indexes both arrays by the same number.
    ASSERT_EQ(Events.size(), std::size(Expected));
    for (size_t I = 0; I < Events.size(); ++I)
    {
        SCOPED_TRACE(Expected[I].Name);
        EXPECT_EQ(Events[I].Kind, Expected[I].Kind);
        EXPECT_STREQ(Events[I].KeyName.data(), Expected[I].Name);
        EXPECT_EQ(Events[I].Modifiers, Expected[I].Modifiers);
        EXPECT_EQ(Events[I].bRepeat, Expected[I].bRepeat);
    }
}

TEST_F(SdlDevices, WAndSMoveForwardAndTheMouseTurnsByPixelsTimesSensitivity)
{
    PushKey(SDL_KEYDOWN, SDLK_w, KMOD_NONE, false);
    Apply(Drain());
    EXPECT_EQ(Player->PlayerInput->GetAxisValue(FName("MoveForward")), 1.f);
    // S goes down before W comes up, as when a player changes direction; afterwards S alone
    // counts.
    PushKey(SDL_KEYDOWN, SDLK_s, KMOD_NONE, false);
    PushKey(SDL_KEYUP, SDLK_w, KMOD_NONE, false);
    Apply(Drain());
    EXPECT_EQ(Player->PlayerInput->GetAxisValue(FName("MoveForward")), -1.f);

    // Two motions before one read must add up: 30 + 70 = 100 pixels times 0.07 is a Turn of 7, and
    // -5 - 15 = -20 times -1 is a LookUp of 20. The struct can be changed and pushed again because
    // the queue holds copies.
    SDL_Event Motion{};
    Motion.type = SDL_MOUSEMOTION;
    Motion.motion.xrel = 30;
    Motion.motion.yrel = -5;
    SDL_PushEvent(&Motion);
    Motion.motion.xrel = 70;
    Motion.motion.yrel = -15;
    SDL_PushEvent(&Motion);
    SDL_Event Button{};
    Button.type = SDL_MOUSEBUTTONDOWN;
    Button.button.button = SDL_BUTTON_RIGHT;
    // Never released by an event, so that the loss of focus at the end has a held button to let
    // go.
    SDL_PushEvent(&Button);
    SDL_Event Wheel{};
    Wheel.type = SDL_MOUSEWHEEL;
    Wheel.wheel.y = -2;
    SDL_PushEvent(&Wheel);
    const std::vector<FPlatformEvent> Events = Drain();
    ASSERT_EQ(Events.size(), 4u);
    EXPECT_EQ(Events[0].Kind, EPlatformEventKind::MouseMotion);
    EXPECT_EQ(Events[0].X, 30);
    EXPECT_EQ(Events[0].Y, -5);
    EXPECT_EQ(Events[2].Kind, EPlatformEventKind::MouseButtonDown);
    EXPECT_STREQ(Events[2].KeyName.data(), "RightMouseButton");
    EXPECT_EQ(Events[3].Kind, EPlatformEventKind::MouseWheel);
    EXPECT_EQ(Events[3].Y, -2);
    Apply(Events);
    EXPECT_FLOAT_EQ(Player->PlayerInput->GetAxisValue(FName("Turn")), 100.f * 0.07f);
    EXPECT_FLOAT_EQ(Player->PlayerInput->GetAxisValue(FName("LookUp")), 20.f) << "20 pixels up";
    EXPECT_TRUE(Player->PlayerInput->IsKeyDown(FKey("RightMouseButton")));
    EXPECT_FALSE(Player->PlayerInput->IsKeyDown(FKey("MouseScrollDown")))
        << "a wheel step presses and releases";

    // W held, then the window loses the focus: the next frame reads no input.
    PushKey(SDL_KEYDOWN, SDLK_w, KMOD_NONE, false);
    PushKey(SDL_KEYUP, SDLK_s, KMOD_NONE, false);
    SDL_Event Focus{};
    Focus.type = SDL_WINDOWEVENT;
    Focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&Focus);
    Apply(Drain());
    Player->ProcessPlayerInput();
    EXPECT_EQ(Player->PlayerInput->GetAxisValue(FName("MoveForward")), 0.f);
    EXPECT_FALSE(Player->PlayerInput->IsKeyDown(FKey("RightMouseButton")));
}

TEST_F(SdlDevices, AVirtualGamepadsLeftStickWalksAndItsButtonsAreKeys)
{
    const int Device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(Device, 0) << SDL_GetError();
    // The test's own handle, used to set the virtual stick and buttons; the platform opens the
    // device for itself.
    SDL_Joystick* Stick = SDL_JoystickOpen(Device);
    ASSERT_NE(Stick, nullptr) << SDL_GetError();
    Drain(); // the platform opens the gamepad it was told of
    // SDL's stick axis is negative when pushed away, so full deflection must arrive with its sign
    // turned, as 1.
    SDL_JoystickSetVirtualAxis(Stick, SDL_CONTROLLER_AXIS_LEFTY, -32768); // pushed away: forward
    SDL_JoystickSetVirtualAxis(Stick, SDL_CONTROLLER_AXIS_LEFTX, 8000);   // a little right
    SDL_JoystickSetVirtualButton(Stick, SDL_CONTROLLER_BUTTON_A, 1);
    // The values set above become events only when SDL next updates its joysticks, which polling
    // does.
    std::vector<FPlatformEvent> Events = Drain();
    std::vector<std::string> Names;
    for (const FPlatformEvent& Event : Events)
    {
        Names.push_back(Event.KeyName.data());
    }
    EXPECT_NE(std::find(Names.begin(), Names.end(), "Gamepad_LeftY"), Names.end());
    EXPECT_NE(std::find(Names.begin(), Names.end(), "Gamepad_FaceButton_Bottom"), Names.end());
    Apply(Events);
    EXPECT_FLOAT_EQ(Player->PlayerInput->GetAxisValue(FName("MoveForward")), 1.f) << "Y is up, full";
    // 8000 / 32767 is about 0.244, just under the 0.25 dead zone of the other axis; a dead zone
    // applied here by mistake would give 0.
    EXPECT_NEAR(Player->PlayerInput->GetAxisValue(FName("MoveRight")), 8000.f / 32767.f, 1e-4f)
        << "no axis config: as it is";
    EXPECT_TRUE(Player->PlayerInput->IsKeyDown(FKey("Gamepad_FaceButton_Bottom")));

    // 6000 / 32768 is about 0.18, below 0.25, so the axis must fall back to exactly 0 although the
    // stick is not centred.
    SDL_JoystickSetVirtualAxis(Stick, SDL_CONTROLLER_AXIS_LEFTY, -6000); // within the dead zone
    SDL_JoystickSetVirtualButton(Stick, SDL_CONTROLLER_BUTTON_A, 0);
    Apply(Drain());
    EXPECT_EQ(Player->PlayerInput->GetAxisValue(FName("MoveForward")), 0.f);
    EXPECT_FALSE(Player->PlayerInput->IsKeyDown(FKey("Gamepad_FaceButton_Bottom")));
    SDL_JoystickClose(Stick);
    SDL_JoystickDetachVirtual(Device);
    // Lets the platform take in the removal of the gamepad while it still exists.
    Drain();
}
} // namespace
