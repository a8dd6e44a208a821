#pragma once

// UInputComponent ("InputComponent"): what a player's actions and axes do. Content binds a
// function to an action (called when the action's key is pressed, released or repeats) or to an
// axis (called every frame with the axis's value), and the player controller that owns the
// component calls them in its input step, at the start of each frame:
//
//   local input = pc.InputComponent
//   input:BindAction("Jump", "Pressed", function() player:Jump() end)
//   input:BindAxis("MoveForward", function(value) ... end)
//
// The functions are scripts' own (Object/ScriptDelegate.h); binding takes effect at once, and
// several functions may be bound to one action or axis (they run in the order bound). While the
// game is paused only the action bindings made with bExecuteWhenPaused run (the one that
// resumes it); axis bindings wait.

#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Object/Object.h"
#include "Engine/Object/ScriptDelegate.h"

class UInputComponent : public UObject
{
    DECLARE_UCLASS(UInputComponent, UObject)

public:
    explicit UInputComponent(const FObjectInitializer& Initializer);

    // Function runs when a key bound to ActionName has KeyEvent (IE_Pressed, IE_Released or
    // IE_Repeat); the others never come to an action.
    void BindAction(FName ActionName, EInputEvent KeyEvent, FScriptDelegate Function,
                    bool bExecuteWhenPaused);
    // Function(value) runs every frame the game is not paused, with the axis's value
    // (UPlayerInput::GetAxisValue).
    void BindAxis(FName AxisName, FScriptDelegate Function);
    void ClearBindings();
    int32 GetNumActionBindings() const { return static_cast<int32>(ActionBindings.size()); }
    int32 GetNumAxisBindings() const { return static_cast<int32>(AxisBindings.size()); }
    bool HasBindings() const { return !ActionBindings.empty() || !AxisBindings.empty(); }

    // The controller's input step: ActionName had Event.
    void DispatchAction(FName ActionName, EInputEvent Event, bool bPaused) const;
    // The controller's input step: every axis binding with its value from Input.
    void DispatchAxes(const class UPlayerInput& Input) const;

private:
    struct FActionBinding
    {
        FName ActionName;
        EInputEvent KeyEvent = IE_Pressed;
        bool bExecuteWhenPaused = false;
        FScriptDelegate Function;
    };
    struct FAxisBinding
    {
        FName AxisName;
        FScriptDelegate Function;
    };
    TArray<FActionBinding> ActionBindings;
    TArray<FAxisBinding> AxisBindings;
};
