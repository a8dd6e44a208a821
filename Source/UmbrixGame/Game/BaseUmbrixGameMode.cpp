/*
 * Wraps the engine's pause and release calls so that, once the base class has done its work, a
 * script event is raised through a lookup by name.
 */
#include "UmbrixGame/Game/BaseUmbrixGameMode.h"

#include "Engine/Object/ClassBuilder.h"
#include "UmbrixGame/UmbrixGame.h"

IMPLEMENT_UCLASS(ABaseUmbrixGameMode, "/Script/UmbrixGame", nullptr, CLASS_None)

ABaseUmbrixGameMode::ABaseUmbrixGameMode(const FObjectInitializer& Initializer) : Super(Initializer) {}

void ABaseUmbrixGameMode::RegisterReflection(TClassBuilder<ABaseUmbrixGameMode>& B)
{
    // These names have to match the NAME_GamePause and NAME_GameResume constants, since RaiseEvent
    // finds the functions by name alone.
    B.Event<void()>("GamePause", FUNC_Public);
    B.Event<void()>("GameResume", FUNC_Public);
}

bool ABaseUmbrixGameMode::RequestPause(APlayerController* PlayerController, FCanUnpause CanUnpauseDelegate)
{
    const bool bGranted = Super::RequestPause(PlayerController, CanUnpauseDelegate);
    RaiseEvent(UmbrixGame::NAME_GamePause);
    return bGranted;
}

void ABaseUmbrixGameMode::ReleasePause()
{
    Super::ReleasePause();
    RaiseEvent(UmbrixGame::NAME_GameResume);
}

void ABaseUmbrixGameMode::RaiseEvent(FName EventName)
{
    UFunction* Event = FindFunctionChecked(EventName);
    FParamBlock Parms(Event);
    ProcessEvent(Event, Parms.GetData());
}
