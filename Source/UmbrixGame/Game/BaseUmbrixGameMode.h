#pragma once

// ABaseUmbrixGameMode: the game's game mode. It keeps the engine's pause rules and tells
// scripts about pausing through two events without a native body: GamePause after every pause
// request (granted or not) and GameResume after every attempt to end the pause (whether or not
// the game runs again). Both are raised after the engine has changed the pause state, so a
// handler sees the state after the request or release.

#include "Engine/GameFramework/GameMode.h"

class ABaseUmbrixGameMode : public AGameMode
{
    DECLARE_UCLASS(ABaseUmbrixGameMode, AGameMode)

public:
    explicit ABaseUmbrixGameMode(const FObjectInitializer& Initializer);

    bool RequestPause(APlayerController* PlayerController, FCanUnpause CanUnpauseDelegate) override;
    void ReleasePause() override;

private:
    // Dispatch by name, so a script class's implementation runs.
    void RaiseEvent(FName EventName);
};
