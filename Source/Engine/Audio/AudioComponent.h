#pragma once

// UAudioComponent ("AudioComponent"): one playing sound that content started
// (GameplayStatics.SpawnSound2D, SpawnSoundAtLocation) and can stop. It keeps its voice in the
// audio engine (AudioEngine.h); once the sound has ended, or was stopped, IsPlaying is false and
// Stop does nothing.

#include "Engine/Audio/AudioEngine.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"
#include "Engine/Object/Object.h"

class USoundWave;

class UAudioComponent : public UObject
{
    DECLARE_UCLASS(UAudioComponent, UObject)

public:
    explicit UAudioComponent(const FObjectInitializer& Initializer);

    // Starts Sound (at Location when bSpatial) in the process's audio engine; false when it
    // could not (no sound, no samples, every voice busy).
    bool Start(USoundWave* InSound, float InVolumeMultiplier, bool bInSpatial, const FVector& InLocation);

    void Stop();
    bool IsPlaying() const;
    // The voice's volume on top of the sound's own, from the next tick on (ramped).
    void SetVolumeMultiplier(float NewVolumeMultiplier);

    // What plays (read-only for scripts).
    USoundWave* Sound = nullptr;
    float VolumeMultiplier = 1.f;
    bool bSpatial = false;
    FVector Location;

    void BeginDestroy() override;

private:
    FVoiceHandle Voice;
};
