#pragma once

// The engine's user settings object: one per process, of the class that the engine config
// names (section "/Script/Engine.Engine", key GameUserSettingsClassName, a class path such as
// "/Script/UmbrixGame.UmbrixGameUserSettings"; the engine's own UGameUserSettings when the key
// is missing or names no subclass of it). It is created on the first request and loaded from the
// user settings file before it is handed out.

#include "Engine/Config/ConfigResult.h"

class UClass;
class UGameUserSettings;

// The user settings object; never null while the engine runs.
UGameUserSettings* GetGameUserSettings();

namespace EngineSettings
{
inline constexpr const char* EngineSection = "/Script/Engine.Engine";
inline constexpr const char* GameUserSettingsClassKey = "GameUserSettingsClassName";

// The class the next GetGameUserSettings creates, with what reading the config reported.
UClass* FindGameUserSettingsClass(FConfigResult& Report);

// Forgets the user settings object (it is destroyed at the next garbage collection); the next
// GetGameUserSettings creates and loads a new one. For tests, and for the runner after it
// changed the config folder.
void ResetGameUserSettings();
} // namespace EngineSettings
