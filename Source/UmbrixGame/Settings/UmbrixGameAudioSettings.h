#pragma once

// UUmbrixGameAudioSettings: pushes sound-category volumes into the engine's sound classes. A
// category drives every sound class whose full name ("SoundClass /Game/Audio/SFX.Explosion")
// contains the category's name, ignoring case, wherever in the name or path it occurs. Only the
// class default object is used.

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

    // Sets the volume of every sound class that the category (an EMySoundClass value) names.
    // The category's name is its enumerator's short name ("SFX").
    virtual void ApplySoundClassVolume(int32 category, float volume);
    // Sets Properties.Volume of every sound class registered with the main audio device whose
    // full name contains name, ignoring case. Nothing happens without an audio device.
    virtual void ApplySoundClassVolumeByName(const FString& name, float volume);
};
