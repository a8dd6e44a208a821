/*
 * Two ways to pull the mixer once per tick: one only moves the voices on, the other renders
 * through a reused block into a WAV file, which needs Open before its ticks and Close after them.
 */
#include "Engine/Audio/AudioOutput.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

FSilentAudioOutput::FSilentAudioOutput(const FString& WhyNoDevice)
{
    static std::atomic<bool> bWarned{false};
    // The exchange lets just one caller in the process print, even if two outputs are made at
    // once.
    if (!bWarned.exchange(true))
    {
        std::fprintf(stderr, "umbrix: no audio device (%s): playing silently\n", WhyNoDevice.c_str());
    }
}

TResult<void> FSilentAudioOutput::OnTick(FAudioMixer& Mixer, uint32 Frames)
{
    Mixer.Advance(Frames);
    return TResult<void>::Ok();
}

TResult<void> FWavFileOutput::Open(const FString& Path, uint32 MaxTickFrames)
{
    Block.assign(static_cast<size_t>(MaxTickFrames) * Audio::OutputChannels, 0.f);
    return Writer.Open(Path);
}

TResult<void> FWavFileOutput::OnTick(FAudioMixer& Mixer, uint32 Frames)
{
    // A tick longer than the block (not made by the play's own steps) is rendered in pieces.
    const uint32 Most = static_cast<uint32>(Block.size() / Audio::OutputChannels);
    while (Frames > 0 && Most > 0)
    {
        const uint32 Now = std::min(Frames, Most);
        Mixer.Render(Block.data(), Now);
        // The first failed write ends the tick, leaving its remaining frames unrendered.
        if (TResult<void> Written = Writer.Write(Block.data(), Now); !Written)
        {
            return Written;
        }
        Frames -= Now;
    }
    return TResult<void>::Ok();
}

TResult<void> FWavFileOutput::Close()
{
    return Writer.IsOpen() ? Writer.Close() : TResult<void>::Ok();
}
