// The player controller's input step: key events to the InputComponent's action bindings (pressed,
// released, repeat; only the pause-proof ones while paused), axis bindings every frame with their
// values, a lost focus releasing held keys, a rebinding in effect at the next press.

#include "Engine/GameFramework/GameFlowTestWorld.h"
#include "Engine/GameFramework/InputComponent.h"
#include "Engine/Input/PlayerInput.h"

#include <string>
#include <vector>

namespace
{
// Each test binds recording delegates to the player's InputComponent, feeds key events through
// InputKey, runs ProcessPlayerInput as one frame's input step and compares Calls with the expected
// list. Since Calls keeps growing across steps, a test that checks it more than once must allow
// for earlier entries or clear them.
class PlayerInputStep : public FGameFlowTest
{
protected:
    void SetUp() override
    {
        // The mappings are replaced outright, so the tests depend on these four entries and not on
        // configured defaults. W and S drive one axis with opposite scales, which lets a test
        // cancel one with the other.
        UPlayerInput& Input = *Player->PlayerInput;
        Input.ActionMappings = {{FName("Jump"), FKey("SpaceBar")}, {FName("Pause"), FKey("Escape")}};
        Input.AxisMappings = {{FName("MoveForward"), FKey("W"), 1.f},
                              {FName("MoveForward"), FKey("S"), -1.f}};
        // With no per-axis settings left, the expected axis values are the plain mapping scales.
        Input.AxisConfig.clear();
        // The mappings were edited directly, so the key maps derived from them have to be rebuilt
        // before a key is looked up.
        Input.ForceRebuildingKeyMaps();
    }
    // A delegate that writes what happened into Calls.
    FScriptDelegate Record(std::string What)
    {
        FScriptDelegate Delegate;
        // What is captured by copy, but Calls is reached through this, so the delegate must not
        // run after the fixture is gone. An action passes no arguments and records just "jump"; an
        // axis passes its value, and std::to_string turns 1.f into "forward 1.000000".
        Delegate.Callable = std::make_shared<const FScriptDelegate::FCallable>(
            [this, What](std::span<const float> Arguments)
            { Calls.push_back(What + (Arguments.empty() ? "" : " " + std::to_string(Arguments[0]))); });
        return Delegate;
    }

    APlayerController* Player = World->AddActor<APlayerController>();
    std::vector<std::string> Calls;
};

TEST_F(PlayerInputStep, ActionsReachTheirBindingsAtTheNextStepInOrder)
{
    UInputComponent& Component = *Player->InputComponent;
    Component.BindAction(FName("Jump"), IE_Pressed, Record("jump"), false);
    // The lower-case name still has to match the "Jump" mapping, because FName comparison ignores
    // case.
    Component.BindAction(FName("jump"), IE_Released, Record("jump ends"), false);
    Component.BindAction(FName("Jump"), IE_Repeat, Record("jump repeats"), false);
    Component.BindAction(FName("Jump"), IE_Pressed, FScriptDelegate(), false); // unbound: not kept
    EXPECT_EQ(Component.GetNumActionBindings(), 3);

    const FKey Space("SpaceBar");
    Player->InputKey(Space, IE_Pressed, FModifierKeys());
    EXPECT_TRUE(Calls.empty()) << "the functions run in the input step, not in the middle of an event";
    Player->InputKey(Space, IE_Repeat, FModifierKeys());
    Player->InputKey(Space, IE_Released, FModifierKeys());
    // This press comes after the release, so if modifiers were ignored a second "jump" would end
    // the list.
    Player->InputKey(Space, IE_Pressed, {true, false, false, false}); // Shift held: not bound so
    Player->ProcessPlayerInput();
    // The calls follow the order of the events, not of the bindings: repeat was bound last but
    // runs before released.
    EXPECT_EQ(Calls, (std::vector<std::string>{"jump", "jump repeats", "jump ends"}));
    Calls.clear();
    Player->ProcessPlayerInput();
    EXPECT_TRUE(Calls.empty()) << "each event once";
}

TEST_F(PlayerInputStep, AxesGetTheirValueEveryFrameAndALostFocusReleasesHeldKeys)
{
    Player->InputComponent->BindAxis(FName("MoveForward"), Record("forward"));
    Player->InputComponent->BindAction(FName("Jump"), IE_Released, Record("jump ends"), false);
    Player->InputKey(FKey("W"), IE_Pressed, FModifierKeys());
    Player->InputKey(FKey("SpaceBar"), IE_Pressed, FModifierKeys());
    Player->ProcessPlayerInput();
    // W was never released, so both keys are held in the next step and the axis sums to 1 + -1 =
    // 0.
    Player->InputKey(FKey("S"), IE_Pressed, FModifierKeys());
    Player->ProcessPlayerInput();
    // No release event is sent for any key; the flush itself has to produce the one that "jump
    // ends" is bound to.
    Player->FlushPressedKeys();
    Player->ProcessPlayerInput();
    // One step each gives 1, then 0, then the flushed release followed by 0. The axis function is
    // called even when its value is zero, and in the last step the action runs before the axis.
    EXPECT_EQ(Calls, (std::vector<std::string>{"forward 1.000000", "forward 0.000000", "jump ends",
                                               "forward 0.000000"}));
}

TEST_F(PlayerInputStep, WhilePausedOnlyThePauseProofBindingsRun)
{
    AGameMode* GameMode = AddGameMode();
    Player->InputComponent->BindAxis(FName("MoveForward"), Record("forward"));
    Player->InputComponent->BindAction(FName("Jump"), IE_Pressed, Record("jump"), false);
    // The last argument is what lets a binding run during a pause; the Jump binding above passes
    // false.
    Player->InputComponent->BindAction(FName("Pause"), IE_Pressed, Record("pause"), true);
    ASSERT_TRUE(GameMode->RequestPause(Player, FCanUnpause()));
    Player->InputKey(FKey("W"), IE_Pressed, FModifierKeys());
    Player->InputKey(FKey("SpaceBar"), IE_Pressed, FModifierKeys());
    Player->InputKey(FKey("Escape"), IE_Pressed, FModifierKeys());
    Player->ProcessPlayerInput();
    // The axis is skipped altogether while paused: W is held, yet not even a zero value is
    // recorded.
    EXPECT_EQ(Calls, (std::vector<std::string>{"pause"}));
}

TEST_F(PlayerInputStep, ARebindingTakesEffectAtTheNextPress)
{
    Player->InputComponent->BindAction(FName("Jump"), IE_Pressed, Record("jump"), false);
    // Entry 0 is the Jump mapping made in SetUp. The binding names the action and not the key, so
    // it stays as it is while the key changes.
    Player->PlayerInput->ActionMappings[0].Key = FKey("J");
    Player->PlayerInput->ForceRebuildingKeyMaps();
    Player->InputKey(FKey("SpaceBar"), IE_Pressed, FModifierKeys());
    Player->ProcessPlayerInput();
    EXPECT_TRUE(Calls.empty()) << "the old key no longer jumps";
    Player->InputKey(FKey("J"), IE_Pressed, FModifierKeys());
    Player->ProcessPlayerInput();
    EXPECT_EQ(Calls, (std::vector<std::string>{"jump"}));
}

TEST_F(PlayerInputStep, AFunctionMayClearTheBindingsWhileItRuns)
{
    UInputComponent& Component = *Player->InputComponent;
    FScriptDelegate Clear;
    // The lambda captures locals by reference, which works because the step that calls it finishes
    // inside this test. The local Clear also shares ownership of the callable, so removing the
    // binding in mid-call does not destroy the function that is running.
    Clear.Callable = std::make_shared<const FScriptDelegate::FCallable>(
        [&](std::span<const float>)
        {
            Component.ClearBindings();
            Calls.push_back("cleared");
        });
    Component.BindAction(FName("Jump"), IE_Pressed, Clear, false);
    // Bound to the same press but after Clear, so it would run next if the step went on with
    // bindings that have just been removed.
    Component.BindAction(FName("Jump"), IE_Pressed, Record("jump"), false);
    Player->InputKey(FKey("SpaceBar"), IE_Pressed, FModifierKeys());
    Player->ProcessPlayerInput();
    EXPECT_EQ(Calls, (std::vector<std::string>{"cleared"}));
    EXPECT_EQ(Component.GetNumActionBindings(), 0);
}
} // namespace
