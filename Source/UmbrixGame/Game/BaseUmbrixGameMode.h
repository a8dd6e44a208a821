#pragma once

// ABaseUmbrixGameMode: The game's game mode: raises GamePause and GameResume for scripts.

#include "Engine/GameFramework/GameMode.h"

class ABaseUmbrixGameMode : public AGameMode
{
    DECLARE_UCLASS(ABaseUmbrixGameMode, AGameMode)

public:
    explicit ABaseUmbrixGameMode(const FObjectInitializer& Initializer);
};
