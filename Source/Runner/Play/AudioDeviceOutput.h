#pragma once

// The mix on the machine's sound output: a window session's audio (`umbrix play --window`).
// The platform's audio device (Engine/Platform/PlatformAudio.h) pulls the mixer on its own
// thread, 48 kHz float stereo, a buffer of FAudioDeviceOptions::BufferFrames at a time; the game
// thread only publishes the voices' parameters (FAudioEngine::Update), so OnTick has nothing to
// do. A machine without a device plays on silently, with one warning (FSilentAudioOutput).

#include "Engine/Audio/AudioOutput.h"
#include "Engine/Platform/Platform.h"

#include <memory>

class FAudioDeviceOutput final : public IAudioOutput
{
public:
    // Opens Platform's audio device pulling Mixer, which must outlive the output. When there is
    // no device: the silent output, having warned "umbrix: no audio device (<why>): playing
    // silently" (once per process). Never a failure.
    static std::unique_ptr<IAudioOutput> Open(IPlatform& Platform, FAudioMixer& Mixer);
    ~FAudioDeviceOutput() override;

    TResult<void> OnTick(FAudioMixer& Mixer, uint32 Frames) override;
    // Stops the device: the mixer is not pulled after this returns.
    TResult<void> Close() override;
    const IPlatformAudioDevice& GetDevice() const { return *Device; }

private:
    FAudioDeviceOutput() = default;
    std::unique_ptr<IPlatformAudioDevice> Device;
};
