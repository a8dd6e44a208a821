#pragma once

// Where the mix goes: the boundary between the mixer and whatever plays it.
//
// The game thread calls OnTick once per tick, after FAudioEngine::Update, with the tick's frames
// (FAudioEngine::TakeTickFrames). An output the game thread drives itself does its work there:
// FWavFileOutput renders the frames into a WAV file (the offline render of `umbrix play
// --audio-out`), FSilentAudioOutput moves the voices on without mixing (a headless play, or a
// machine without a sound device). A device with a thread of its own (SDL audio, in
// Engine/Platform) does nothing in OnTick: its callback calls FAudioMixer::Render(Out, Frames)
// for the frames the device asks for, on the device's thread, which allocates nothing and takes
// no lock (AudioMixer.h).

#include "Engine/Audio/AudioMixer.h"
#include "Engine/Audio/WavWriter.h"
#include "Engine/Core/Result.h"

#include <vector>

class IAudioOutput
{
public:
    virtual ~IAudioOutput() = default;
    // Game thread, once per tick.
    virtual TResult<void> OnTick(FAudioMixer& Mixer, uint32 Frames) = 0;
    // After the last tick: a file is completed (an Io error when it could not be written).
    virtual TResult<void> Close() { return TResult<void>::Ok(); }
};

// No sound: one-shots still end and loops keep their place on the game clock. Made with a reason
// (a window session whose machine has no audio device), it prints one warning to standard error,
// once per process: "umbrix: no audio device (<reason>): playing silently".
class FSilentAudioOutput final : public IAudioOutput
{
public:
    FSilentAudioOutput() = default;
    explicit FSilentAudioOutput(const FString& WhyNoDevice);
    TResult<void> OnTick(FAudioMixer& Mixer, uint32 Frames) override;
};

// The mix rendered into a WAV file (WavWriter.h), one tick's frames at a time.
class FWavFileOutput final : public IAudioOutput
{
public:
    // Io when the file cannot be made. MaxTickFrames: the most frames a tick may bring.
    TResult<void> Open(const FString& Path, uint32 MaxTickFrames);
    TResult<void> OnTick(FAudioMixer& Mixer, uint32 Frames) override;
    TResult<void> Close() override;

private:
    FWavWriter Writer;
    std::vector<float> Block;
};
