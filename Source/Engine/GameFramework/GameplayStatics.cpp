/*
 * Script-callable functions that turn a context object into a world and act on it. Pausing
 * combines two of the other lookups here, the game mode and player controller 0, and hands the
 * decision to the game mode's request list. Both sound functions go through one helper,
 * SpawnSound, which differs between them only in whether it gets a location.
 */
#include "Engine/GameFramework/GameplayStatics.h"

#include "Engine/Audio/AudioComponent.h"
#include "Engine/Audio/SoundWave.h"
#include "Engine/GameFramework/GameMode.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/World/World.h"

IMPLEMENT_UCLASS(UGameplayStatics, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(UGameplayStatics);

UGameplayStatics::UGameplayStatics(const FObjectInitializer& Initializer) : Super(Initializer) {}

void UGameplayStatics::RegisterReflection(TClassBuilder<UGameplayStatics>& B)
{
    B.Function<&UGameplayStatics::SetGamePaused>("SetGamePaused", FUNC_BlueprintCallable,
                                                 {"WorldContextObject", "bPaused"});
    B.Function<&UGameplayStatics::IsGamePaused>("IsGamePaused", FUNC_BlueprintPure, {"WorldContextObject"});
    B.Function<&UGameplayStatics::GetGameTimeInSeconds>("GetGameTimeInSeconds", FUNC_BlueprintPure,
                                                        {"WorldContextObject"});
    B.Function<&UGameplayStatics::GetRealTimeSeconds>("GetRealTimeSeconds", FUNC_BlueprintPure,
                                                      {"WorldContextObject"});
    B.Function<&UGameplayStatics::GetPlayerController>("GetPlayerController", FUNC_BlueprintPure,
                                                       {"WorldContextObject", "PlayerIndex"});
    B.Function<&UGameplayStatics::GetGameMode>("GetGameMode", FUNC_BlueprintPure, {"WorldContextObject"});
    B.Function<&UGameplayStatics::SpawnSound2D>(
        "SpawnSound2D", FUNC_BlueprintCallable,
        {"WorldContextObject", "Sound", WithDefault("VolumeMultiplier", "1.0")});
    B.Function<&UGameplayStatics::SpawnSoundAtLocation>(
        "SpawnSoundAtLocation", FUNC_BlueprintCallable,
        {"WorldContextObject", "Sound", "Location", WithDefault("VolumeMultiplier", "1.0")});
    // Must come after the registrations above, since it walks the functions the class already has;
    // one registered below the loop would miss the metadata. The value names a parameter, so each
    // function here needs one called WorldContextObject.
    for (const auto& Function : B.GetClass()->GetOwnFunctions())
    {
        Function->SetMetaData("WorldContext", "WorldContextObject");
    }
}

bool UGameplayStatics::SetGamePaused(UObject* WorldContextObject, bool bPaused)
{
    UWorld* World = GetWorldFromContextObject(WorldContextObject);
    AGameMode* GameMode = GetGameMode(WorldContextObject);
    if (World == nullptr || GameMode == nullptr)
    {
        return false;
    }
    if (bPaused)
    {
        // With no player controller the lookup gives null, which AGameMode::RequestPause answers
        // with false. The unbound delegate agrees whenever it is asked, so this request lasts only
        // until the next ReleasePause.
        return GameMode->RequestPause(GetPlayerController(WorldContextObject, 0), FCanUnpause());
    }
    GameMode->ReleasePause();
    // Another request may still refuse to end, so the result is read back from the world: false
    // here means the game is still paused.
    return !World->IsPaused();
}

bool UGameplayStatics::IsGamePaused(UObject* WorldContextObject)
{
    UWorld* World = GetWorldFromContextObject(WorldContextObject);
    return World != nullptr && World->IsPaused();
}

float UGameplayStatics::GetGameTimeInSeconds(UObject* WorldContextObject)
{
    UWorld* World = GetWorldFromContextObject(WorldContextObject);
    // Zero also stands for a missing world, so a caller can't tell that from a clock that reads
    // zero.
    return World ? World->GetTimeSeconds() : 0.f;
}

float UGameplayStatics::GetRealTimeSeconds(UObject* WorldContextObject)
{
    UWorld* World = GetWorldFromContextObject(WorldContextObject);
    return World ? World->GetRealTimeSeconds() : 0.f;
}

APlayerController* UGameplayStatics::GetPlayerController(UObject* WorldContextObject, int32 PlayerIndex)
{
    UWorld* World = GetWorldFromContextObject(WorldContextObject);
    if (World == nullptr || PlayerIndex < 0)
    {
        return nullptr;
    }
    int32 Index = 0;
    for (AActor* Actor : World->GetActors())
    {
        // A controller pending kill is skipped without using up an index, so the later ones move
        // down. With A, B and C in the world and B pending kill, index 1 gives C.
        if (auto* Controller = Cast<APlayerController>(Actor); Controller && !Controller->IsPendingKill())
        {
            if (Index++ == PlayerIndex)
            {
                return Controller;
            }
        }
    }
    return nullptr;
}

AGameMode* UGameplayStatics::GetGameMode(UObject* WorldContextObject)
{
    UWorld* World = GetWorldFromContextObject(WorldContextObject);
    // A game mode that isn't an AGameMode gives null as well, and SetGamePaused then returns
    // false.
    return World ? Cast<AGameMode>(World->GetAuthGameMode()) : nullptr;
}

namespace
{
// Location doubles as the switch between the two kinds of sound: null starts an unpositioned one
// and passes a default vector, anything else starts one at that point.
UAudioComponent* SpawnSound(UObject* WorldContextObject, USoundWave* Sound, const FVector* Location,
                            float VolumeMultiplier)
{
    UWorld* World = GetWorldFromContextObject(WorldContextObject);
    if (World == nullptr || Sound == nullptr)
    {
        return nullptr;
    }
    auto* Component = NewObject<UAudioComponent>(World);
    // The component has to exist before Start can fail, so a failed start marks it for destruction
    // and the caller gets null instead of a component that isn't playing.
    if (!Component->Start(Sound, VolumeMultiplier, Location != nullptr, Location ? *Location : FVector()))
    {
        Component->MarkPendingKill();
        return nullptr;
    }
    return Component;
}
} // namespace

UAudioComponent* UGameplayStatics::SpawnSound2D(UObject* WorldContextObject, USoundWave* Sound,
                                                float VolumeMultiplier)
{
    return SpawnSound(WorldContextObject, Sound, nullptr, VolumeMultiplier);
}

UAudioComponent* UGameplayStatics::SpawnSoundAtLocation(UObject* WorldContextObject, USoundWave* Sound,
                                                        FVector Location, float VolumeMultiplier)
{
    // Location is this function's own copy and lives until the call returns; SpawnSound reads
    // through the pointer and doesn't keep it.
    return SpawnSound(WorldContextObject, Sound, &Location, VolumeMultiplier);
}
