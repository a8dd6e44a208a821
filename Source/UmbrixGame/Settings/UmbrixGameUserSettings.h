#pragma once

// UUmbrixGameUserSettings: The game's persistent user settings.

#include "Engine/Settings/GameUserSettings.h"

class UUmbrixGameUserSettings : public UGameUserSettings
{
    DECLARE_UCLASS(UUmbrixGameUserSettings, UGameUserSettings)

public:
    explicit UUmbrixGameUserSettings(const FObjectInitializer& Initializer);
};
