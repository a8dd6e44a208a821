/*
 * Connects the local player's keys and camera to the world's frame. InputKey updates the held keys
 * at once but only queues the triggered actions; ProcessPlayerInput, run by InputTick, later
 * dispatches them to the InputComponent's bindings. CameraTick runs UpdateCameraView, which asks
 * the current view target for its view and stores it in CameraView. Both tick functions are
 * registered in BeginPlay and taken out in EndPlay, and both run while the game is paused.
 */
#include "Engine/GameFramework/PlayerController.h"

#include "Engine/GameFramework/InputComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/Input/PlayerInput.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"
#include "Engine/World/World.h"

IMPLEMENT_UCLASS(APlayerController, "/Script/Engine", "Game", CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(APlayerController);
UMBRIX_IMPLEMENT_PLAIN_ENUM(EInputEvent, "EInputEvent", "/Script/Engine",
                            {{"IE_Pressed", IE_Pressed},
                             {"IE_Released", IE_Released},
                             {"IE_Repeat", IE_Repeat},
                             {"IE_DoubleClick", IE_DoubleClick},
                             {"IE_Axis", IE_Axis},
                             {"IE_MAX", IE_MAX}})

namespace
{
// InputKey returns a reference, so its empty result needs an object that outlives the call.
const TArray<FName> NoActions;
} // namespace

void FPlayerCameraTickFunction::ExecuteTick(float DeltaSeconds)
{
    Target->UpdateCameraView(DeltaSeconds);
}

void FPlayerInputTickFunction::ExecuteTick(float /*DeltaSeconds*/)
{
    Target->ProcessPlayerInput();
}

APlayerController::APlayerController(const FObjectInitializer& Initializer) : Super(Initializer)
{
    // The tick functions hold a plain pointer back to this controller, so they must be
    // unregistered before it goes away.
    CameraTick.Target = this;
    CameraTick.TickStage = ETickStage::Camera;
    CameraTick.bTickEvenWhenPaused = true;
    InputTick.Target = this;
    InputTick.TickStage = ETickStage::ActorTick;
    InputTick.bTickEvenWhenPaused = true;
}

void APlayerController::BeginPlay()
{
    Super::BeginPlay();
    if (UWorld* World = GetWorld())
    {
        World->RegisterTickFunction(InputTick);
        World->RegisterTickFunction(CameraTick);
    }
}

void APlayerController::EndPlay()
{
    // Both steps leave the world before the base class ends play, so neither can run on a
    // controller that has finished.
    if (UWorld* World = GetWorld())
    {
        World->UnregisterTickFunction(InputTick);
        World->UnregisterTickFunction(CameraTick);
    }
    Super::EndPlay();
}

void APlayerController::PostInitProperties()
{
    Super::PostInitProperties();
    // Templates keep both pointers null, which is why the input methods test them before use.
    if (!IsTemplate())
    {
        PlayerInput = NewObject<UPlayerInput>(this);
        InputComponent = NewObject<UInputComponent>(this);
        PendingActions.reserve(MaxPendingActions);
    }
}

const TArray<FName>& APlayerController::InputKey(const FKey& Key, EInputEvent Event,
                                                 const FModifierKeys& Modifiers)
{
    // Double clicks, axis events and out-of-range values stop here, before they can change a held
    // key or queue an action.
    if (PlayerInput == nullptr || (Event != IE_Pressed && Event != IE_Released && Event != IE_Repeat))
    {
        return NoActions;
    }
    // A repeat comes from a key that is already down, so the held state is left alone.
    if (Event != IE_Repeat)
    {
        PlayerInput->SetKeyDown(Key, Event == IE_Pressed);
    }
    const TArray<FName>& Actions = PlayerInput->InputKey(Key, Modifiers);
    // Without bindings nothing would receive the actions, so they are not queued; the caller still
    // gets their names.
    if (InputComponent != nullptr && InputComponent->HasBindings())
    {
        for (const FName Action : Actions)
        {
            // Once the queue is full, further actions are dropped from dispatch, though they still
            // appear in the returned list.
            if (PendingActions.size() < MaxPendingActions)
            {
                PendingActions.push_back({Action, Event});
            }
        }
    }
    // Repeats were queued above for the bindings, but the caller sees none.
    return Event == IE_Repeat ? NoActions : Actions;
}

void APlayerController::InputAxis(const FKey& Key, float Delta)
{
    if (PlayerInput != nullptr)
    {
        PlayerInput->InputAxis(Key, Delta);
    }
}

void APlayerController::FlushPressedKeys()
{
    if (PlayerInput != nullptr)
    {
        // Going through InputKey clears the held state and queues the release actions just as a
        // real key-up would. No modifiers are passed, so the bindings are looked up as if none
        // were held.
        PlayerInput->FlushPressedKeys([this](const FKey& Key)
                                      { InputKey(Key, IE_Released, FModifierKeys()); });
    }
}

void APlayerController::ProcessPlayerInput()
{
    const UWorld* World = GetWorld();
    // Without a world the game counts as not paused.
    const bool bPaused = World != nullptr && World->IsPaused();
    if (InputComponent != nullptr)
    {
        // By index: an action's function may press keys of its own (they join this step).
        for (size_t I = 0; I < PendingActions.size(); ++I)
        {
            // The entry is copied because the function it triggers may append to the same array.
            // Handled entries stay in the list until the loop ends, so they still count towards
            // MaxPendingActions and functions that keep pressing keys cannot extend the loop
            // forever.
            const FPendingAction Pending = PendingActions[I];
            InputComponent->DispatchAction(Pending.ActionName, Pending.Event, bPaused);
        }
        if (!bPaused && PlayerInput != nullptr)
        {
            InputComponent->DispatchAxes(*PlayerInput);
        }
    }
    // Cleared even when there is no InputComponent, so old actions do not carry over to a later
    // step.
    PendingActions.clear();
    if (PlayerInput != nullptr)
    {
        // Runs while paused too, so mouse motion made during a pause does not build up and turn
        // the view on resuming.
        PlayerInput->EndFrame();
    }
}

void APlayerController::K2_InputKey(FKey Key, EInputEvent Event, bool LeftShift, bool RightShift,
                                    bool LeftControl, bool RightControl, bool LeftAlt, bool RightAlt,
                                    bool LeftCommand, bool RightCommand, TArray<FName>& Actions)
{
    const FModifierKeys Modifiers{LeftShift || RightShift, LeftControl || RightControl, LeftAlt || RightAlt,
                                  LeftCommand || RightCommand};
    Actions = InputKey(Key, Event, Modifiers);
}

AActor* APlayerController::GetViewTarget() const
{
    // A target that is being destroyed is skipped without clearing the pointer, and the view falls
    // back to the pawn.
    if (ViewTarget && !ViewTarget->bPendingKillPending)
    {
        return ViewTarget;
    }
    if (Pawn)
    {
        return Pawn;
    }
    return const_cast<APlayerController*>(this);
}

const FMinimalViewInfo& APlayerController::UpdateCameraView(float DeltaTime)
{
    GetViewTarget()->ComputeViewTargetCamera(DeltaTime, CameraView);
    return CameraView;
}

void APlayerController::GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation)
{
    // A zero time step gets the current view without advancing time. It also overwrites the stored
    // CameraView, so GetCameraView returns this newer view afterwards.
    const FMinimalViewInfo& View = UpdateCameraView(0.f);
    OutLocation = View.Location;
    OutRotation = View.Rotation;
}

void APlayerController::OnPossess(APawn* InPawn)
{
    Super::OnPossess(InPawn);
    // Possessing a pawn replaces any view target set earlier; to look elsewhere, call
    // SetViewTarget after possession.
    ViewTarget = InPawn;
}

void APlayerController::RegisterReflection(TClassBuilder<APlayerController>& B)
{
    UMBRIX_PROPERTY(B, ViewTarget, CPF_Transient);
    UMBRIX_PROPERTY(B, CameraView, CPF_Transient);
    UMBRIX_PROPERTY(B, PlayerInput, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient);
    UMBRIX_PROPERTY(B, InputComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient);
    B.Enum(StaticEnum<EInputEvent>());
    B.Function<&APlayerController::GetViewTarget>("GetViewTarget", FUNC_BlueprintPure);
    B.Function<&APlayerController::SetViewTarget>("SetViewTarget", FUNC_BlueprintCallable, {"NewViewTarget"});
    B.Function<&APlayerController::K2_GetCameraView>("GetCameraView", FUNC_BlueprintPure);
    B.Function<&APlayerController::K2_InputKey>("InputKey", FUNC_BlueprintCallable,
                                                {"Key", "Event", "LeftShift", "RightShift", "LeftControl",
                                                 "RightControl", "LeftAlt", "RightAlt", "LeftCommand",
                                                 "RightCommand", "Actions"});
}
