#pragma once

// UUmbrixGameAudioSettings: Pushes sound-category volumes into the engine's sound classes.

#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/Object.h"

// The six sound categories; MAX is their count, not a category.
namespace EMySoundClass
{
enum Type : uint8
{
    Master,
    Music,
    SFX,
    SFXForced,
    Voice,
    UI,
    MAX,
};
} // namespace EMySoundClass
UMBRIX_DECLARE_ENUM(EMySoundClass::Type)

class UUmbrixGameAudioSettings : public UObject
{
    DECLARE_UCLASS(UUmbrixGameAudioSettings, UObject)

public:
    explicit UUmbrixGameAudioSettings(const FObjectInitializer& Initializer);
};
