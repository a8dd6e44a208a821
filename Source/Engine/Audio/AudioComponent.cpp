/*
 * Ties one sound at a time to a voice handle in the shared audio engine. Start replaces whatever
 * the component played before, and the other calls pass the handle on to the engine, which knows
 * whether the voice still plays.
 */
#include "Engine/Audio/AudioComponent.h"

#include "Engine/Audio/SoundWave.h"

IMPLEMENT_UCLASS(UAudioComponent, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(UAudioComponent);

UAudioComponent::UAudioComponent(const FObjectInitializer& Initializer) : Super(Initializer) {}

void UAudioComponent::RegisterReflection(TClassBuilder<UAudioComponent>& B)
{
    constexpr EPropertyFlags ReadOnly = CPF_BlueprintVisible | CPF_BlueprintReadOnly;
    UMBRIX_PROPERTY(B, Sound, ReadOnly);
    UMBRIX_PROPERTY(B, VolumeMultiplier, ReadOnly);
    UMBRIX_PROPERTY(B, bSpatial, ReadOnly);
    UMBRIX_PROPERTY(B, Location, ReadOnly);
    B.Function<&UAudioComponent::Stop>("Stop", FUNC_BlueprintCallable);
    B.Function<&UAudioComponent::IsPlaying>("IsPlaying", FUNC_BlueprintPure);
    B.Function<&UAudioComponent::SetVolumeMultiplier>("SetVolumeMultiplier", FUNC_BlueprintCallable,
                                                      {"NewVolumeMultiplier"});
}

bool UAudioComponent::Start(USoundWave* InSound, float InVolumeMultiplier, bool bInSpatial,
                            const FVector& InLocation)
{
    // Stopping first keeps the old voice from playing on with no handle left to stop it; a null
    // InSound thus still silences the previous sound.
    Stop();
    Sound = InSound;
    VolumeMultiplier = InVolumeMultiplier;
    bSpatial = bInSpatial;
    Location = InLocation;
    if (Sound == nullptr)
    {
        return false;
    }
    Voice = GetAudioEngine().PlaySound(*Sound, VolumeMultiplier, bSpatial ? &Location : nullptr);
    return static_cast<bool>(Voice);
}

void UAudioComponent::Stop()
{
    GetAudioEngine().Stop(Voice);
    Voice = {};
}

bool UAudioComponent::IsPlaying() const
{
    return GetAudioEngine().IsPlaying(Voice);
}

void UAudioComponent::SetVolumeMultiplier(float NewVolumeMultiplier)
{
    VolumeMultiplier = NewVolumeMultiplier;
    if (Sound != nullptr)
    {
        // The engine gets the full product: a sound volume of 0.5 and a multiplier of 0.5 set
        // 0.25.
        GetAudioEngine().SetVolume(Voice, Sound->Volume * VolumeMultiplier);
    }
}

void UAudioComponent::BeginDestroy()
{
    // The voice is stopped while the component still holds its handle, before the base class
    // begins its own teardown.
    Stop();
    Super::BeginDestroy();
}
