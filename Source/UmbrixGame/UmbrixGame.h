#pragma once

// The UmbrixGame module: its package and the interned names of its script events.

#include "Engine/Core/Name.h"

namespace UmbrixGame
{
inline constexpr const char* ModuleName = "UmbrixGame";
inline constexpr const char* PackagePath = "/Script/UmbrixGame";

// Script events raised through the engine's dispatch by name.
extern const FName NAME_AddBasedCharacter;
extern const FName NAME_GamePause;
extern const FName NAME_GameResume;
extern const FName NAME_RemoveBasedCharacter;
} // namespace UmbrixGame
