#pragma once

// UExtendedBPFunctionLibrary: the game's library of static script functions. Every function is
// static and keeps no state; where a script needs state across calls it keeps it in its own
// variable and passes it by reference. The functions are grouped by subject, each group
// implemented (and registered) in its own ExtendedBPFunctionLibrary_<Group>.cpp.

#include "Engine/Core/Rotator.h"
#include "Engine/Core/Text.h"
#include "Engine/GameFramework/BlueprintFunctionLibrary.h"
#include "Engine/Input/InputEvents.h"
#include "Engine/World/LatentActionManager.h"
#include "UmbrixGame/General/InputData.h"

class AAIController;
class UInterpData;
class UPrimitiveComponent;
class USceneComponent;
class UUmbrixGameUserSettings;

class UExtendedBPFunctionLibrary : public UBlueprintFunctionLibrary
{
    DECLARE_UCLASS(UExtendedBPFunctionLibrary, UBlueprintFunctionLibrary)

public:
    explicit UExtendedBPFunctionLibrary(const FObjectInitializer& Initializer);

    // --- User and video settings (ExtendedBPFunctionLibrary_Settings.cpp) -----------------------

    // The engine's user settings object when it is the game's (UUmbrixGameUserSettings or a
    // subclass); null when the engine has none or is configured for another class.
    static UUmbrixGameUserSettings* UserSettings();
    // The display modes the machine offers, in the rendering layer's order, one entry per width
    // and height (and refresh rate, with IncludeRefreshRates); the first listed mode of each wins.
    // The three arrays are emptied first and always have equal lengths. False (and three empty
    // arrays) when the modes cannot be listed.
    static bool GetScreenResolutions(TArray<int32>& Widths, TArray<int32>& Heights,
                                     TArray<int32>& RefreshRates, bool IncludeRefreshRates);
    // The requested video settings (resolution in pixels, window mode normalised to 0..3, the
    // stored quality levels). Outputs are left untouched when UserSettings is null.
    static void GetVideoSettings(int32& width, int32& height, int32& windowMode, bool& bVSync,
                                 int32& antiAliasingQuality, int32& effectsQuality, int32& postProcessQuality,
                                 int32& resolutionQuality, int32& shadowQuality, int32& textureQuality,
                                 int32& viewDistanceQuality);
    // Stores, confirms, applies and saves new video settings. A switch to full screen at a new
    // resolution applies twice: windowed at the new size first, then full screen. Does nothing
    // when UserSettings is null.
    static void SetVideoSettings(int32 width, int32 height, int32 windowMode, bool bVSync,
                                 int32 antiAliasingQuality, int32 effectsQuality, int32 postProcessQuality,
                                 int32 resolutionQuality, int32 shadowQuality, int32 textureQuality,
                                 int32 viewDistanceQuality);

    // --- Input data and key bindings (ExtendedBPFunctionLibrary_Input.cpp) ----------------------
    // Names compare with a mapping's name as text, ignoring case. Bindings are the input
    // settings' own lists, edited in place; SaveKeyBindings persists them.

    // The key and held modifiers of a key event; Scale 1.0, not an axis, no action name.
    static FInputData GetKeyInputData(const FKeyEvent& KeyEvent);
    // The axis of an analog event (its value is not taken); Scale 1.0, an axis.
    static FInputData GetAxisInputData(const FAnalogInputEvent& AxisEvent);
    // The button that caused a pointer event; Scale 1.0, not an axis.
    static FInputData GetMouseInputData(const FPointerEvent& MouseEvent);
    // The key's display text ("Space Bar"), or its name for a key the engine does not know.
    static FText GetKeyName(const FKey& Key);
    // False for a key the engine does not know.
    static bool IsGamepadKey(const FKey& Key);
    // Whether an action mapping named ActionName is on the event's key with exactly the
    // modifiers held. Axis mappings are never consulted.
    static bool IsKey(const FKeyEvent& KeyEvent, FString ActionName);
    // Reads the Index-th mapping (counting only those named Name) of the axis or action list.
    // Found false, and KeyData untouched, when there is none.
    static void GetKeyBinding(FString Name, bool IsAxis, int32 Index, bool& Found, FInputData& KeyData);
    // Overwrites the key (and modifiers, or scale for an axis) of the Index-th mapping named
    // KeyData.ActionName. Nothing changes when there is none. Neither saves nor tells players.
    static void RebindKey(FInputData KeyData, int32 Index);
    // Saves every mapping to the input config and makes every player input restore them.
    static void SaveKeyBindings();

    // --- Time utilities (ExtendedBPFunctionLibrary_Time.cpp) ------------------------------------

    // Splits TimeSeconds into whole hours (unbounded), minutes and seconds (0..59) and
    // hundredths (0..99), from the count of hundredths rounded to nearest (halves up: 59.995 s
    // is 6000 hundredths, so 0:01:00.00). Divisions truncate towards zero, so a negative
    // duration gives components that are each zero or negative. The count saturates at
    // +/-2147483647 hundredths (about 248 days) and a NaN counts as 0.
    static void DurationFromSeconds(float TimeSeconds, int32& Hours, int32& Minutes, int32& Seconds,
                                    int32& Hundredths);

    // Clock-form text in the current culture: "H:MM:SS.hh" when Hours > 0 (hours grouped by the
    // culture: "1,000:00:00.00" in "en"), else "M:SS.hh" (minutes are not folded into hours).
    static FText FormattedDuration(int32 Hours, int32 Minutes, int32 Seconds, int32 Hundredths);

    // Interval timer on the world's game clock (seconds; it stops while the game is paused),
    // kept in the caller's LastTime. Without a world (a null context object, say) StartTime
    // leaves LastTime as it is and IsTimeElapsed returns false.
    static void StartTime(UObject* WorldContextObject, float& LastTime);
    // Makes the next IsTimeElapsed with the same Interval true at once (LastTime = -Interval).
    static void ResetTime(float& LastTime, float Interval);
    // Whether Interval seconds of game time have passed since LastTime (false when either is
    // NaN).
    static bool IsTimeElapsed(UObject* WorldContextObject, float LastTime, float Interval);

    // --- Component move, loading screen, other helpers (ExtendedBPFunctionLibrary_Flow.cpp) -----

    // Latent: moves Component's relative location and rotation to the targets over OverTime
    // seconds (no sweep) and fires the node's output when done. The location also follows
    // MovingComponent: it is shifted by how far MovingComponent has moved in the world since
    // the move (re)started. MoveAction Stop ends the running move where it is; Return sends it
    // back to where it started, taking as long as it has run. One move per node
    // (LatentInfo.CallbackTarget, LatentInfo.UUID); see FMoveComponentToDynamicAction. A null
    // Component, or one outside any world, is ignored. A NaN OverTime counts as 0.
    static void MoveComponentToDynamic(USceneComponent* Component, FVector TargetRelativeLocation,
                                       FRotator TargetRelativeRotation, USceneComponent* MovingComponent,
                                       bool bEaseOut, bool bEaseIn, bool bInterpLocation,
                                       bool bInterpRotation, float OverTime,
                                       TEnumAsByte<EMoveComponentAction::Type> MoveAction,
                                       FLatentActionInfo LatentInfo);

    // Registers the game's loading screen (a centred throbber that collapses once loading has
    // finished) with the movie player for the next level load only.
    static void ShowLevelLoadingScreen();

    // The angle A (degrees) brought into [-180, 180] by whole turns; 180 and -180 stay as they
    // are. NaN and infinities are not angles and are returned unchanged.
    static float NormalizeRotation(float A);
    // The sequence's length (seconds); 0 for null.
    static float MatineeLength(UInterpData* MatineeData);
    // Sets the component's BoundsScale to Scale, as given; a null component is left alone.
    static void UpdateBoundsScale(UPrimitiveComponent* Component, float Scale);

    // --- AI (ExtendedBPFunctionLibrary_AI.cpp) --------------------------------------------------

    // Stops the behavior tree that AIController's brain runs: every tree instance is cleaned up
    // and dropped and pending requests are cleared; it stays stopped until something starts it
    // again. A null controller, a missing brain or a brain that is not a behavior tree
    // component is left alone.
    static void StopBehaviorTree(AAIController* AIController);

private:
    static void RegisterSettingsFunctions(TClassBuilder<UExtendedBPFunctionLibrary>& B);
    static void RegisterInputFunctions(TClassBuilder<UExtendedBPFunctionLibrary>& B);
    static void RegisterTimeFunctions(TClassBuilder<UExtendedBPFunctionLibrary>& B);
    static void RegisterFlowFunctions(TClassBuilder<UExtendedBPFunctionLibrary>& B);
    static void RegisterAIFunctions(TClassBuilder<UExtendedBPFunctionLibrary>& B);
};
