#pragma once

// The large inputs the load benchmarks read, each made in memory at just under the 16 MiB the
// readers accept: three levels (307,640 display modes; 246,721 sound classes; 105,220 actors,
// each with a name, class, location, rotation and one property) and two ini files (an Input.ini
// of 161,318 action mappings, a GameUserSettings.ini of 204,598 sections). Made once, on first
// use.

#include "Engine/Core/CoreTypes.h"

namespace LargeInputs
{
enum class ELevel : int64
{
    DisplayModes,
    SoundClasses,
    Actors,
};
enum class EIni : int64
{
    Input,
    GameUserSettings,
};

const FString& Level(ELevel Kind);
// "displayModes", "soundClasses", "actors": the key each level fills.
const char* LevelName(ELevel Kind);

const FString& Ini(EIni Kind);
// "Input.ini", "GameUserSettings.ini".
const char* IniFileName(EIni Kind);

// The floor every large level has, as a "boxes" member: `"boxes": [...]`.
extern const char* const Floor;
} // namespace LargeInputs
