#pragma once

// USoundWave ("SoundWave"): a sound that can be played: its samples, decoded once when its level
// loaded (FSoundBuffer, shared with the voices playing it) or, for a long sound, the file each of
// its voices streams from (FStreamSource; SoundLoader.h says which), the sound class it plays in, its
// volume, whether it loops, and how it fades with distance when it is played at a location.

#include "Engine/Audio/Attenuation.h"
#include "Engine/Audio/SoundBuffer.h"
#include "Engine/Audio/SoundLoader.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/Object.h"

#include <memory>

class USoundClass;

class USoundWave : public UObject
{
    DECLARE_UCLASS(USoundWave, UObject)

public:
    explicit USoundWave(const FObjectInitializer& Initializer);

    // The class its voices play in (null: none, only the voice's own volume applies).
    USoundClass* SoundClassObject = nullptr;
    // Linear gain of every voice of this sound (1.0: as recorded).
    float Volume = 1.f;
    bool bLooping = false;
    // Seconds of sound (read-only: set with the samples).
    float Duration = 0.f;
    // For voices played at a location (engine units, cm).
    float InnerRadius = FSoundAttenuation().InnerRadius;
    float FalloffDistance = FSoundAttenuation().FalloffDistance;

    void SetBuffer(std::shared_ptr<const FSoundBuffer> InBuffer);
    // Samples or a stream, as its level loaded it.
    void SetSound(const FLoadedSound& Loaded);
    const std::shared_ptr<const FSoundBuffer>& GetBuffer() const { return Buffer; }
    const std::shared_ptr<const FStreamSource>& GetStream() const { return Stream; }
    FSoundAttenuation GetAttenuation() const { return {InnerRadius, FalloffDistance}; }

private:
    std::shared_ptr<const FSoundBuffer> Buffer;
    std::shared_ptr<const FStreamSource> Stream;
};
