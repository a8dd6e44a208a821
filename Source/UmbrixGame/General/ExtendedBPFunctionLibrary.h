#pragma once

// UExtendedBPFunctionLibrary: the game's library of static script functions. Every function is
// static and keeps no state; where a script needs state across calls it keeps it in its own
// variable and passes it by reference. The functions are grouped by subject, each group
// implemented (and registered) in its own ExtendedBPFunctionLibrary_<Group>.cpp.

#include "Engine/GameFramework/BlueprintFunctionLibrary.h"
#include "UmbrixGame/General/InputData.h"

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

    // --- Time utilities (ExtendedBPFunctionLibrary_Time.cpp) ------------------------------------

    // --- Component move, loading screen, other helpers (ExtendedBPFunctionLibrary_Flow.cpp) -----

    // --- AI (ExtendedBPFunctionLibrary_AI.cpp) --------------------------------------------------

private:
    static void RegisterSettingsFunctions(TClassBuilder<UExtendedBPFunctionLibrary>& B);
    static void RegisterInputFunctions(TClassBuilder<UExtendedBPFunctionLibrary>& B);
    static void RegisterTimeFunctions(TClassBuilder<UExtendedBPFunctionLibrary>& B);
    static void RegisterFlowFunctions(TClassBuilder<UExtendedBPFunctionLibrary>& B);
    static void RegisterAIFunctions(TClassBuilder<UExtendedBPFunctionLibrary>& B);
};
