#pragma once

// Services that scripts reach through the `umbrix` table and the world but that the scripting
// library does not own. Each has a provider: the config folder and the user settings come from
// the engine by default, and a process may install its own (a test, a runner with its own
// folder); loading a level belongs to the runner, which installs the handler at start-up, and
// until then world:openLevel reports that it is not available.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Result.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class UObject;
class UWorld;

namespace ScriptHooks
{
// umbrix.configDir(): the folder where this process reads and writes its ini files. By default
// the config cache's folder (FConfigCache::GetConfigDir).
using FConfigDirProvider = std::function<FString()>;
// umbrix.settings(): the engine's user settings object. By default the engine's accessor
// (GetGameUserSettings), which creates and loads it on first use.
using FSettingsProvider = std::function<UObject*()>;
// What a built level made, by the level's names for its objects: the table world:openLevel
// returns and a level script's `start` gets (`name`, `world`, `player`, `playerController`,
// `gameMode`, and `actors`, `lifts`, `ai`, `controllers`, `sounds` keyed by name).
struct FLevelObjects
{
    using FNamed = std::vector<std::pair<FString, UObject*>>;
    FString Name;
    UObject* World = nullptr;
    UObject* Player = nullptr;
    UObject* PlayerController = nullptr;
    UObject* GameMode = nullptr;
    FNamed Actors;
    FNamed Lifts;
    FNamed AI;
    FNamed Controllers;
    // The level's sounds (SoundWave objects), for GameplayStatics.SpawnSound2D and the like.
    FNamed Sounds;
};

// world:openLevel(Level): loads the level file Level (as the script wrote it) into World. The
// error names the file, and the line when it has one. On success the value describes the built
// level, or is empty when the level is built later (a play session changes level after the
// frame).
using FOpenLevelResult = TResult<std::optional<FLevelObjects>>;
using FOpenLevelHandler = std::function<FOpenLevelResult(UWorld& World, const FString& Level)>;

// An empty provider puts the default back.
void SetConfigDirProvider(FConfigDirProvider Provider);
void SetSettingsProvider(FSettingsProvider Provider);
// An empty handler makes world:openLevel unavailable again.
void SetOpenLevelHandler(FOpenLevelHandler Handler);

// The installed provider, else the default (never empty).
const FConfigDirProvider& GetConfigDirProvider();
const FSettingsProvider& GetSettingsProvider();
// Empty when no handler is installed.
const FOpenLevelHandler& GetOpenLevelHandler();
} // namespace ScriptHooks
