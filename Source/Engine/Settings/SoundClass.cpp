/*
 * Gives sound classes their reflection, their combined volume and their tie to the audio device.
 * An instance registers once its properties are initialised and unregisters as its destruction
 * begins. The volume is worked out on each call by walking up ParentClass, so a change in the
 * chain shows in the next result.
 */
#include "Engine/Settings/SoundClass.h"

#include "Engine/Settings/AudioDevice.h"

#include <cmath>

IMPLEMENT_USTRUCT(FSoundClassProperties, "/Script/Engine")

void FSoundClassProperties::RegisterReflection(TStructBuilder<FSoundClassProperties>& B)
{
    constexpr EPropertyFlags Flags = CPF_Edit | CPF_BlueprintVisible;
    UMBRIX_PROPERTY(B, Volume, Flags);
    UMBRIX_PROPERTY(B, Pitch, Flags);
}

IMPLEMENT_UCLASS(USoundClass, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(USoundClass);

USoundClass::USoundClass(const FObjectInitializer& Initializer) : Super(Initializer) {}

void USoundClass::RegisterReflection(TClassBuilder<USoundClass>& B)
{
    UMBRIX_PROPERTY(B, Properties, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, ParentClass, CPF_BlueprintVisible | CPF_BlueprintReadOnly);
}

float USoundClass::GetEffectiveVolume() const
{
    float Volume = 1.f;
    const USoundClass* Step = this;
    // Depth 0 is this class itself, so with the limit of 64 at most 65 volumes are multiplied.
    for (int32 Depth = 0; Step != nullptr && Depth <= MaxClassDepth; ++Depth, Step = Step->ParentClass)
    {
        Volume *= std::isfinite(Step->Properties.Volume) ? Step->Properties.Volume : 0.f;
    }
    // Finite volumes can still overflow when multiplied, such as 1e30 by 1e30; the infinite
    // product then gives 0.
    return std::isfinite(Volume) ? Volume : 0.f;
}

void USoundClass::PostInitProperties()
{
    Super::PostInitProperties();
    if (!IsTemplate())
    {
        if (FAudioDevice* Device = GetMainAudioDevice())
        {
            Device->RegisterSoundClass(this);
        }
    }
}

void USoundClass::BeginDestroy()
{
    // Passing false keeps destruction from creating a device just to leave it.
    if (FAudioDevice* Device = GetMainAudioDevice(/*bCreateIfNeeded=*/false))
    {
        Device->UnregisterSoundClass(this);
    }
    Super::BeginDestroy();
}
