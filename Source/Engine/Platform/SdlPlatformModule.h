#pragma once

// The door between the engine and the SDL2 platform module (SDL/SdlPlatform.cpp): the one
// function the module exports, found by name when the module is loaded. The module sees the
// engine's headers but calls nothing of its libraries: what crosses is the IPlatform interface,
// its plain value types and the standard library's.

#include "Engine/Platform/Platform.h"

// Returns the platform, or null with OutError saying why SDL could not start.
using FCreateSdlPlatformFunction = IPlatform* (*)(const FSdlPlatformOptions& Options, FString& OutError);
inline constexpr const char* CreateSdlPlatformSymbol = "UmbrixCreateSdlPlatform";
