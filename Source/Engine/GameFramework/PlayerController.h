#pragma once

// APlayerController: the controller of the local player. Its camera step asks the view target
// (the possessed pawn unless another actor was set) for its view: the view target's
// ComputeViewTargetCamera. The world runs the step once per frame in ETickStage::Camera (after
// movement, spring arms and latent moves, also while paused: the screen still shows a view),
// and the controller keeps the view until the next frame (GetCameraView; "GetCameraView" for
// scripts). Its player's input goes through its own UPlayerInput (PlayerInput,
// made with every controller that is not a class default object), which turns a key and the
// modifiers held into the names of the actions they trigger.

#include "Engine/GameFramework/Controller.h"
#include "Engine/Input/InputEvents.h"

class UPlayerInput;

// What happened to a key ("EInputEvent"). Scripts may leave out the prefix: Event="Pressed".
enum EInputEvent : uint8
{
    IE_Pressed = 0,
    IE_Released = 1,
    IE_Repeat = 2,
    IE_DoubleClick = 3,
    IE_Axis = 4,
    IE_MAX = 5,
};
UMBRIX_DECLARE_ENUM(EInputEvent)

class APlayerController;
class UInputComponent;

// Runs a player controller's camera step every frame.
class FPlayerCameraTickFunction final : public FTickFunction
{
public:
    void ExecuteTick(float DeltaSeconds) override;

    APlayerController* Target = nullptr;
};

// Runs a player controller's input step at the start of every frame (paused ones too).
class FPlayerInputTickFunction final : public FTickFunction
{
public:
    void ExecuteTick(float DeltaSeconds) override;

    APlayerController* Target = nullptr;
};

class APlayerController : public AController
{
    DECLARE_UCLASS(APlayerController, AController)

public:
    explicit APlayerController(const FObjectInitializer& Initializer);

    // The actor the player looks through: the one set, else the pawn, else the controller.
    AActor* GetViewTarget() const;
    void SetViewTarget(AActor* NewViewTarget) { ViewTarget = NewViewTarget; }

    // The camera step: the view target's view for a frame of DeltaTime seconds.
    const FMinimalViewInfo& UpdateCameraView(float DeltaTime);
    // The view of the last camera step.
    const FMinimalViewInfo& GetCameraView() const { return CameraView; }
    // The script form: a copy of the view (Location, Rotation, FOV in degrees, AspectRatio).
    FMinimalViewInfo K2_GetCameraView() const { return CameraView; }
    // The player's view point: the camera's location and rotation, computed now.
    void GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation);

    // Makes PlayerInput (not for the class default object).
    void PostInitProperties() override;
    // Register and unregister the camera step with the world.
    void BeginPlay() override;
    void EndPlay() override;

    // The actions that Key triggers through PlayerInput with these modifiers held (left or
    // right is the same modifier): for IE_Pressed the actions it starts, for IE_Released the
    // actions it ends (the same bindings), none for the other events (action mappings react to
    // presses and releases only). The result is valid until the next call.
    //
    // This is where every key of the player arrives, a device's (the platform's events, a
    // replayed session's) as a script's: a press or release also sets the key held or not in
    // PlayerInput (what axis mappings read), and the actions it starts or ends, a repeat's too,
    // go to the InputComponent's bindings at the next input step.
    const TArray<FName>& InputKey(const FKey& Key, EInputEvent Event, const FModifierKeys& Modifiers);
    // An axis key moved (UPlayerInput::InputAxis): the mouse by Delta pixels, a stick to Delta.
    void InputAxis(const FKey& Key, float Delta);
    // Releases every held key, as their key-ups would (the window lost the focus).
    void FlushPressedKeys();
    // The input step: the actions since the last step go to InputComponent's bindings (while
    // paused, only those that run when paused), then, unless paused, every axis binding gets its
    // axis's value; the mouse's motion starts again from 0.
    void ProcessPlayerInput();
    // The script form: the same, with the modifier keys one by one and the actions as the output.
    void K2_InputKey(FKey Key, EInputEvent Event, bool LeftShift, bool RightShift, bool LeftControl,
                     bool RightControl, bool LeftAlt, bool RightAlt, bool LeftCommand, bool RightCommand,
                     TArray<FName>& Actions);

    // This player's input state and bindings.
    UPlayerInput* PlayerInput = nullptr;
    // What the player's actions and axes do (content binds them).
    UInputComponent* InputComponent = nullptr;
    FPlayerCameraTickFunction CameraTick;
    FPlayerInputTickFunction InputTick;

protected:
    void OnPossess(APawn* InPawn) override;

private:
    AActor* ViewTarget = nullptr;
    FMinimalViewInfo CameraView;
    struct FPendingAction
    {
        FName ActionName;
        EInputEvent Event;
    };
    // Actions since the last input step, at most MaxPendingActions (a script that presses keys
    // in a loop without ticking does not grow it).
    static constexpr size_t MaxPendingActions = 256;
    TArray<FPendingAction> PendingActions;
};
