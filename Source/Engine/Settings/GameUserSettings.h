#pragma once

// UGameUserSettings: The user's persistent video settings.

#include "Engine/Object/Object.h"

class UGameUserSettings : public UObject
{
    DECLARE_UCLASS(UGameUserSettings, UObject)

public:
    explicit UGameUserSettings(const FObjectInitializer& Initializer);
};
