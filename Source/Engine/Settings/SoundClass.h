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
    // The class above this one, or null (the class stands alone). Set when the class is made
    // (a level's "parent"); scripts read it. The chain above a class never loops back to it.
    USoundClass* ParentClass = nullptr;

    // Properties.Volume times the volumes of the classes above it (at most MaxClassDepth of
    // them are followed; a volume that is not finite counts as 0).
    float GetEffectiveVolume() const;
    static constexpr int32 MaxClassDepth = 64;

private:
    friend class FAudioDevice;
    // The audio device this class is registered with, or null. Set and cleared by the device only.
    FAudioDevice* RegisteredDevice = nullptr;
};
