#pragma once

// USoundClass: a category of sounds (music, effects, voices...) whose properties scale every
// sound played in it. Sound classes register themselves with the main audio device when they
// are created and leave it when they are destroyed.

#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/Object.h"

class FAudioDevice;

// "SoundClassProperties".
struct FSoundClassProperties
{
    DECLARE_USTRUCT(FSoundClassProperties)

    // Linear gain applied to every sound of the class (1.0: as authored). Not clamped.
    float Volume = 1.f;
    // Pitch multiplier (1.0: as authored).
    float Pitch = 1.f;
};

class USoundClass : public UObject
{
    DECLARE_UCLASS(USoundClass, UObject)

public:
    explicit USoundClass(const FObjectInitializer& Initializer);

    void PostInitProperties() override;
    void BeginDestroy() override;

    FSoundClassProperties Properties;

private:
    friend class FAudioDevice;
    // The audio device this class is registered with, or null. Set and cleared by the device only.
    FAudioDevice* RegisteredDevice = nullptr;
};
