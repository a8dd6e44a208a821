#pragma once

// What a level file says about sound (README.md, "Level files", "Sounds"): the sounds it names
// ("sounds": a file, a sound class, looping, volume, autoplay, a location for a 3D sound and its
// distance curve), which of them the characters make ("characterSounds": footsteps by distance
// walked, jumps, landings louder the harder they are, the motion loop of moving lifts), and the
// parents of its sound classes (a "soundClasses" entry may be {"path": ..., "parent": ...}).
//
// The reading is here, apart from the rest of the level reader (LevelFile.cpp calls it): each
// function checks one value and returns what is wrong with it, placed by its JSON pointer, or
// nothing. The sound files themselves are read when the level is played (Runner/Play/
// LevelAudio.h): inside the level's folder only, decoded once, or streamed while they play when
// they are long (Engine/Audio/SoundLoader.h).

#include "Engine/Core/Vector.h"
#include "Runner/Level/JsonDocument.h"

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

// A sound the level names, by its key in "sounds".
struct FLevelSound
{
    FString Name;
    // As written (relative to the level file), and joined to the level file's folder.
    FString File;
    std::filesystem::path FilePath;
    // Its sound class: an index into FLevelDescription::SoundClasses, or none.
    std::optional<size_t> Class;
    bool bLoop = false;
    float Volume = 1.f;
    // Starts when the level starts (a music loop, an ambience).
    bool bAutoplay = false;
    // Played at this location (3D), else in both channels.
    std::optional<FVector> Location;
    // The distance curve of a 3D voice (cm; Engine/Audio/Attenuation.h).
    float InnerRadius = 400.f;
    float FalloffDistance = 3600.f;
};

// Which sounds (names of "sounds", empty: none) the level's characters and lifts make.
struct FLevelCharacterSounds
{
    // One footstep per FootstepDistance walked on the ground (cm), at the character's feet.
    FString Footstep;
    float FootstepDistance = 150.f;
    // When a jump leaves the ground.
    FString Jump;
    // At a landing, at a volume of the landing speed over LandSpeedFull (cm/s), at most 1.
    FString Land;
    float LandSpeedFull = 1000.f;
    // A loop at every lift with a motion, at a volume of its speed over its top speed.
    FString LiftMotion;
};

// A mistake in a level's sound keys: where (a JSON pointer) and what.
struct FLevelSoundError
{
    FString Pointer;
    FString Message;
};
using FSoundCheck = std::optional<FLevelSoundError>;

namespace LevelSounds
{
// The largest distances a sound's curve may have, and the loudest volume (a volume above 1
// amplifies; the limiter keeps the mix in range).
inline constexpr float MaxDistance = 1048576.f;
inline constexpr float MaxVolume = 16.f;

// A "soundClasses" entry written as an object: {"path": ..., "parent": ...} ("parent" may be
// left out). Path is checked by the caller as a plain entry is.
FSoundCheck ReadSoundClassEntry(const LevelJson::FJsonValue& Json, const FString& Pointer, FString& Path,
                                FString& Parent);
// Each class's parent (Parents[i]: the parent path of SoundClasses[i], empty for none) into
// (child, parent) index pairs: a parent must be listed, and no class may be its own ancestor.
FSoundCheck ResolveSoundClassParents(const std::vector<FString>& SoundClasses,
                                     const std::vector<FString>& Parents,
                                     std::vector<std::pair<size_t, size_t>>& Out);
// "sounds": LevelFileName is the level as named when read (the sound files are relative to it).
FSoundCheck ReadSounds(const LevelJson::FJsonValue& Json, std::string_view LevelFileName,
                       const std::vector<FString>& SoundClasses, std::vector<FLevelSound>& Out);
// "characterSounds", after "sounds" (each name must be one of them).
FSoundCheck ReadCharacterSounds(const LevelJson::FJsonValue& Json, const std::vector<FLevelSound>& Sounds,
                                FLevelCharacterSounds& Out);
} // namespace LevelSounds
