/*
 * Connects the mixer to the platform's audio device through a function pointer and an untyped user
 * pointer, and hands back a silent output when no device opens.
 */
#include "Runner/Play/AudioDeviceOutput.h"

#include "Engine/Audio/AudioFormat.h"

namespace
{
// The device's thread: FAudioMixer::Render allocates nothing, takes no lock and never waits.
void RenderMix(void* Mixer, float* Out, uint32 Frames)
{
    static_cast<FAudioMixer*>(Mixer)->Render(Out, Frames);
}
} // namespace

std::unique_ptr<IAudioOutput> FAudioDeviceOutput::Open(IPlatform& Platform, FAudioMixer& Mixer)
{
    FAudioDeviceOptions Options;
    Options.SampleRate = Audio::SampleRate;
    Options.Channels = Audio::OutputChannels;
    Options.Render = &RenderMix;
    // Returns as RenderMix's Mixer argument, so it must be a plain FAudioMixer pointer, which the
    // cast there restores.
    Options.User = &Mixer;
    FString Error;
    std::unique_ptr<IPlatformAudioDevice> Device = Platform.OpenAudioDevice(Options, Error);
    if (Device == nullptr)
    {
        return std::make_unique<FSilentAudioOutput>(Error);
    }
    std::unique_ptr<FAudioDeviceOutput> Output(new FAudioDeviceOutput());
    Output->Device = std::move(Device);
    return Output;
}

FAudioDeviceOutput::~FAudioDeviceOutput() = default;

TResult<void> FAudioDeviceOutput::OnTick(FAudioMixer& /*Mixer*/, uint32 /*Frames*/)
{
    return TResult<void>::Ok();
}

TResult<void> FAudioDeviceOutput::Close()
{
    // Destroying the device is what ends the pulling. GetDevice dereferences Device, so it is not
    // for use after this.
    Device.reset();
    return TResult<void>::Ok();
}
