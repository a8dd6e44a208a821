#pragma once

// Services that scripts reach through the `umbrix` table but that live outside the scripting
// library (the settings engine, the runner's config folder). Whoever owns the service installs
// a provider at start-up; until then the script call reports that it is not available.

#include "Engine/Core/CoreTypes.h"

#include <functional>

class UObject;

namespace ScriptHooks
{
// umbrix.configDir(): the folder where this process reads and writes its ini files.
using FConfigDirProvider = std::function<FString()>;
// umbrix.settings(): the engine's user settings object (created by the engine's own accessor).
using FSettingsProvider = std::function<UObject*()>;

void SetConfigDirProvider(FConfigDirProvider Provider);
void SetSettingsProvider(FSettingsProvider Provider);

// Empty when no provider is installed.
const FConfigDirProvider& GetConfigDirProvider();
const FSettingsProvider& GetSettingsProvider();
} // namespace ScriptHooks
