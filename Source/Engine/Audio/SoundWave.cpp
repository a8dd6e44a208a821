/*
 * Exposes a sound's settings to reflection and swaps what it plays, with both setters deriving
 * Duration from the new sound so that the two agree.
 */
#include "Engine/Audio/SoundWave.h"

#include "Engine/Settings/SoundClass.h"

IMPLEMENT_UCLASS(USoundWave, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(USoundWave);

USoundWave::USoundWave(const FObjectInitializer& Initializer) : Super(Initializer) {}

void USoundWave::RegisterReflection(TClassBuilder<USoundWave>& B)
{
    constexpr EPropertyFlags Flags = CPF_Edit | CPF_BlueprintVisible;
    UMBRIX_PROPERTY(B, SoundClassObject, Flags);
    UMBRIX_PROPERTY(B, Volume, Flags);
    UMBRIX_PROPERTY(B, bLooping, Flags);
    UMBRIX_PROPERTY(B, Duration, CPF_BlueprintVisible | CPF_BlueprintReadOnly);
    UMBRIX_PROPERTY(B, InnerRadius, Flags);
    UMBRIX_PROPERTY(B, FalloffDistance, Flags);
}

void USoundWave::SetBuffer(std::shared_ptr<const FSoundBuffer> InBuffer)
{
    Buffer = std::move(InBuffer);
    // Clears a stream set earlier, so that only one source remains. A null InBuffer leaves the
    // wave with neither, and its Duration becomes 0.
    Stream.reset();
    Duration = Buffer ? static_cast<float>(Buffer->GetSeconds()) : 0.f;
}

void USoundWave::SetSound(const FLoadedSound& Loaded)
{
    Buffer = Loaded.Buffer;
    Stream = Loaded.Stream;
    Duration = static_cast<float>(Loaded.GetSeconds());
}
