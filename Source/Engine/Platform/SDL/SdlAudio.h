#pragma once

// The SDL2 platform's audio device (SdlAudio.cpp), kept apart from the windows and events of
// SdlPlatform.cpp.

#include "Engine/Platform/PlatformAudio.h"

#include <memory>

// Starts SDL's audio (the driver SDL_AUDIODRIVER names, or the first that works) and opens the
// default output, playing. Null with OutError saying why.
std::unique_ptr<IPlatformAudioDevice> OpenSdlAudioDevice(const FAudioDeviceOptions& Options,
                                                         FString& OutError);
