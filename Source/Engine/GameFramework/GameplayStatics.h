#pragma once

// UGameplayStatics: the engine's script functions about the game as a whole: pausing, the
// clocks, the player controllers and the game mode. Each finds the world through its
// WorldContextObject; without a world it does nothing and returns the neutral value.

#include "Engine/GameFramework/BlueprintFunctionLibrary.h"

class AGameMode;
class APlayerController;
class UAudioComponent;
class USoundWave;
struct FVector;

class UGameplayStatics : public UBlueprintFunctionLibrary
{
    DECLARE_UCLASS(UGameplayStatics, UBlueprintFunctionLibrary)

public:
    explicit UGameplayStatics(const FObjectInitializer& Initializer);

    // Pausing asks the game mode for a pause on behalf of the first player controller, with an
    // unbound delegate; unpausing asks it to release the pause. Returns whether the game is now
    // in the state asked for (false without a world or a game mode).
    static bool SetGamePaused(UObject* WorldContextObject, bool bPaused);
    static bool IsGamePaused(UObject* WorldContextObject);

    // The world's game time (seconds; stops while paused) and real time (seconds; never stops).
    static float GetGameTimeInSeconds(UObject* WorldContextObject);
    static float GetRealTimeSeconds(UObject* WorldContextObject);

    // The PlayerIndex-th player controller among the world's actors (in spawn order), or null.
    static APlayerController* GetPlayerController(UObject* WorldContextObject, int32 PlayerIndex);
    static AGameMode* GetGameMode(UObject* WorldContextObject);

    // Plays Sound in both channels (SpawnSound2D) or at Location, attenuated and panned from the
    // listener (SpawnSoundAtLocation), at the sound's volume times VolumeMultiplier, in the
    // sound's class. Returns the playing sound (Stop, IsPlaying), or null without a world, without
    // a sound, or when no voice is free. Heard from the next tick.
    static UAudioComponent* SpawnSound2D(UObject* WorldContextObject, USoundWave* Sound,
                                         float VolumeMultiplier);
    static UAudioComponent* SpawnSoundAtLocation(UObject* WorldContextObject, USoundWave* Sound,
                                                 FVector Location, float VolumeMultiplier);
};
