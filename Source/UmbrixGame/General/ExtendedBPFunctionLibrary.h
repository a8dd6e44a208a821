#pragma once

// UExtendedBPFunctionLibrary: the game's library of static script functions. Every function is
// static and keeps no state; where a script needs state across calls it keeps it in its own
// variable and passes it by reference. The functions are grouped by subject, each group
// implemented (and registered) in its own ExtendedBPFunctionLibrary_<Group>.cpp.

#include "Engine/GameFramework/BlueprintFunctionLibrary.h"
#include "UmbrixGame/General/InputData.h"

class UExtendedBPFunctionLibrary : public UBlueprintFunctionLibrary
{
    DECLARE_UCLASS(UExtendedBPFunctionLibrary, UBlueprintFunctionLibrary)

public:
    explicit UExtendedBPFunctionLibrary(const FObjectInitializer& Initializer);

    // --- User and video settings (ExtendedBPFunctionLibrary_Settings.cpp) -----------------------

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
