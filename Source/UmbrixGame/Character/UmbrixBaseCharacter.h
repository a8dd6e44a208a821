#pragma once

// AUmbrixBaseCharacter: The first-person player character and its camera rig.

#include "Engine/GameFramework/Character.h"

class AUmbrixBaseCharacter : public ACharacter
{
    DECLARE_UCLASS(AUmbrixBaseCharacter, ACharacter)

public:
    explicit AUmbrixBaseCharacter(const FObjectInitializer& Initializer);
};
