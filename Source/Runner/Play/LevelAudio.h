#pragma once

// The sound of a played level: its sound files loaded when the level loads (decoded whole, or,
// for a long sound, opened to be streamed: Engine/Audio/SoundLoader.h), its sounds made
// into SoundWave objects (level.sounds in the script's level table), the autoplay sounds started
// with the level, and, after every frame, what the level's characters and lifts sound like
// (the level's "characterSounds", Runner/Level/LevelSounds.h) and where the listener is:
//
//   the listener: the player's view of the frame, as the camera step left it in the player
//     controller (the view the trace writes); with no player, the origin looking along +X;
//   footsteps: one each FootstepDistance walked on the ground (horizontal distance, walking
//     mode), at the character, for the player and every AI character;
//   jumps: when a character leaves the ground going up;
//   landings: when a falling character walks again, at a volume of the last falling frame's
//     vertical speed over LandSpeedFull (at most 1);
//   lifts: a loop at every lift with a motion, following the lift, at a volume of its speed over
//     its top speed (|offset| pi / period), so it fades in and out as the lift starts and stops.
//
// It reads the world and never changes it: the trace and the timeline of a play are the same
// with and without it. Voices go to the process's audio engine (Engine/Audio/AudioEngine.h);
// destroying an FLevelAudio stops the voices it started.

#include "Engine/Audio/AudioEngine.h"
#include "Engine/Audio/SoundLoader.h"
#include "Engine/Core/Result.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Runner/Level/LevelDescription.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class ACharacter;
class AActor;
class FPlayedLevel;
class USoundWave;

// The loaded files of a level's sounds, one per FLevelDescription::Sounds entry.
using FLevelSoundBuffers = std::vector<FLoadedSound>;

// Reads and decodes (or opens to stream) every sound file Level names. LevelFolder: the folder of the level
// played first, inside which every file must lie (Runner/ConfinedPath.h); none for the embedded levels, whose
// files are embedded too. A file that is missing, outside the folder, broken or too long stops the load with
// the level file, the sound and the file named.
TResult<FLevelSoundBuffers> LoadLevelSoundFiles(const FLevelDescription& Level,
                                                const std::optional<std::filesystem::path>& LevelFolder);

class FLevelAudio
{
public:
    // Makes Level's sound waves (into Played.Sounds) and starts the autoplay sounds and the lift
    // loops. Buffers: from LoadLevelSoundFiles for the same description.
    FLevelAudio(FPlayedLevel& Played, const FLevelDescription& Level, FLevelSoundBuffers Buffers,
                FAudioEngine& InEngine);
    ~FLevelAudio();
    FLevelAudio(const FLevelAudio&) = delete;
    FLevelAudio& operator=(const FLevelAudio&) = delete;

    // After each frame (the world has ticked): the listener, then the characters and lifts.
    void AfterFrame(float DeltaSeconds);

private:
    struct FCharacterSound
    {
        TWeakObjectPtr<ACharacter> Character;
        uint8 MovementMode = 0;
        float VelocityZ = 0.f;
        FVector LastLocation;
        float Walked = 0.f; // cm on the ground since the last footstep
    };
    struct FLiftSound
    {
        TWeakObjectPtr<AActor> Lift;
        FVoiceHandle Voice;
        FVector LastLocation;
        float TopSpeed = 0.f; // cm/s
    };

    void PlayAt(const USoundWave* Sound, float Volume, const FVector& Location);
    void WatchCharacter(FCharacterSound& State, float DeltaSeconds);
    USoundWave* FindSound(const FString& Name) const;

    FAudioEngine& Engine;
    const FPlayedLevel& Played;
    FLevelCharacterSounds Settings;
    TWeakObjectPtr<USoundWave> Footstep;
    TWeakObjectPtr<USoundWave> Jump;
    TWeakObjectPtr<USoundWave> Land;
    TWeakObjectPtr<USoundWave> LiftMotion;
    std::vector<FCharacterSound> Characters;
    std::vector<FLiftSound> Lifts;
    // Every looping voice started here (autoplay, lifts), stopped with the level. One-shots end
    // by themselves.
    std::vector<FVoiceHandle> Loops;
};
