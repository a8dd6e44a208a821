/*
 * Plays the latest published parameter set on the pulling thread and adds the voices up into one
 * stereo block. Publish fills a spare set and swaps it in; Render and Advance both begin with
 * PickUp, which takes the newest set and brings the per-slot voice states in line with it. Render
 * then mixes each voice through MixVoice or MixStream, both of which hand contiguous runs to
 * MixRun for the gains, and limits the sum. Ended voices and the serial picked up go back to the
 * game thread through atomics.
 */
#include "Engine/Audio/AudioMixer.h"

#include "Engine/Audio/SoftLimiter.h"

#include <algorithm>

namespace
{
constexpr float RampLength = static_cast<float>(Audio::GainRampFrames);

// The gain Frame frames into a ramp from From to To (Frame 0 is the ramp's first frame).
float RampGain(float From, float To, uint32 Frame)
{
    // Frame + 1 makes the last frame land on the target: from 0 to 1, frame 0 plays 1/240 and
    // frame 239 plays 1.
    return From + (To - From) * (static_cast<float>(Frame + 1) / RampLength);
}

// The gain last played by a ramp from From to To that has played Done frames.
float PlayedGain(float From, float To, uint32 Done)
{
    if (Done == 0)
    {
        return From;
    }
    // The last frame played is Done - 1: from 0 to 1 with 120 frames done, frame 119 gave 120/240
    // = 0.5.
    return Done >= Audio::GainRampFrames ? To : RampGain(From, To, Done - 1);
}

// Out[2 i], Out[2 i + 1] += Frames frames of In, times constant gains.
void MixSteady(const float* In, uint32 Channels, uint32 Frames, float Left, float Right, float* Out)
{
    if (Channels == 1)
    {
        for (uint32 I = 0; I < Frames; ++I)
        {
            Out[2 * I] += In[I] * Left;
            Out[2 * I + 1] += In[I] * Right;
        }
    }
    else
    {
        for (uint32 I = 0; I < Frames; ++I)
        {
            Out[2 * I] += In[2 * I] * Left;
            Out[2 * I + 1] += In[2 * I + 1] * Right;
        }
    }
}
} // namespace

FAudioMixer::FAudioMixer() = default;

void FAudioMixer::Publish(const FMixerParams& Params)
{
    FMixerParams& Into = Slots[Back];
    Into.Serial = Params.Serial;
    Into.Count = std::min(Params.Count, Audio::MaxVoices);
    // Entries past Count keep whatever an earlier publication left there, so a reader must stop at
    // Count.
    std::copy_n(Params.Voices.begin(), Into.Count, Into.Voices.begin());
    // Hands over the filled set and takes back the third one. With Back 0 and Latest 2, Latest
    // becomes 4 (index 0 with NewBit) and Back becomes 2. A set the mixer never picked up comes
    // back the same way and is overwritten next time.
    Back = static_cast<uint8>(Latest.exchange(static_cast<uint8>(Back | NewBit), std::memory_order_acq_rel) &
                              ~NewBit);
}

bool FAudioMixer::HasEnded(uint32 Slot, uint32 StartId) const
{
    return Slot < Audio::MaxVoices && StartId != 0 &&
           EndedStartIds[Slot].load(std::memory_order_acquire) == StartId;
}

void FAudioMixer::PickUp()
{
    // Without this check a pull with nothing new would swap an older set back in.
    if ((Latest.load(std::memory_order_acquire) & NewBit) == 0)
    {
        return;
    }
    Front = static_cast<uint8>(Latest.exchange(Front, std::memory_order_acq_rel) & ~NewBit);
    const FMixerParams& Params = Slots[Front];
    // The slots published, and those that played before and must fall silent.
    const uint32 Count = std::max(Params.Count, VoiceCount);
    VoiceCount = Params.Count;
    for (uint32 Slot = 0; Slot < Count; ++Slot)
    {
        const FVoiceParams Wanted = Slot < Params.Count ? Params.Voices[Slot] : FVoiceParams();
        FVoiceState& Voice = Voices[Slot];
        if (Wanted.Buffer == nullptr && Wanted.Stream == nullptr)
        {
            Voice.Buffer = nullptr;
            Voice.Stream = nullptr;
            continue;
        }
        if (Wanted.Buffer != Voice.Buffer || Wanted.Stream != Voice.Stream || Wanted.StartId != Voice.StartId)
        {
            // A fresh state has its ramp marked done, so the voice starts at full gain with its
            // attack intact.
            Voice = FVoiceState();
            Voice.Buffer = Wanted.Buffer;
            Voice.Stream = Wanted.Stream;
            Voice.StartId = Wanted.StartId;
            Voice.FromLeft = Voice.ToLeft = Wanted.GainLeft;
            Voice.FromRight = Voice.ToRight = Wanted.GainRight;
            EndedStartIds[Slot].store(0, std::memory_order_release);
        }
        else if (Wanted.GainLeft != Voice.ToLeft || Wanted.GainRight != Voice.ToRight)
        {
            // From wherever the ramp under way has got to.
            Voice.FromLeft = PlayedGain(Voice.FromLeft, Voice.ToLeft, Voice.RampDone);
            Voice.FromRight = PlayedGain(Voice.FromRight, Voice.ToRight, Voice.RampDone);
            Voice.ToLeft = Wanted.GainLeft;
            Voice.ToRight = Wanted.GainRight;
            // Reached only for a new target: the same gains published again leave a ramp under way
            // alone.
            Voice.RampDone = 0;
        }
        Voice.bLooping = Wanted.bLooping;
    }
    // Stored last, once no voice state holds a pointer from an older set, because the game thread
    // releases sounds on the strength of this value.
    PickedUpSerial.store(Params.Serial, std::memory_order_release);
}

void FAudioMixer::MixRun(FVoiceState& Voice, const float* In, uint32 Channels, uint32 Frames, float* Out)
{
    uint32 Steady = Frames;
    if (Voice.RampDone < Audio::GainRampFrames)
    {
        // The ramp's frames one by one, then the rest at the ramp's end gain.
        const uint32 Ramped = std::min(Frames, Audio::GainRampFrames - Voice.RampDone);
        for (uint32 I = 0; I < Ramped; ++I)
        {
            const float Left = RampGain(Voice.FromLeft, Voice.ToLeft, Voice.RampDone + I);
            const float Right = RampGain(Voice.FromRight, Voice.ToRight, Voice.RampDone + I);
            const float L = In[I * Channels];
            // The same sample as the left one for mono, the second one for stereo.
            const float R = In[I * Channels + Channels - 1];
            Out[2 * I] += L * Left;
            Out[2 * I + 1] += R * Right;
        }
        Voice.RampDone += Ramped;
        In += static_cast<size_t>(Ramped) * Channels;
        Out += 2 * Ramped;
        Steady = Frames - Ramped;
    }
    MixSteady(In, Channels, Steady, Voice.ToLeft, Voice.ToRight, Out);
}

void FAudioMixer::MixVoice(FVoiceState& Voice, float* Out, uint32 Frames)
{
    const FSoundBuffer& Buffer = *Voice.Buffer;
    const uint64 Length = Buffer.GetFrames();
    uint32 Done = 0;
    while (Done < Frames)
    {
        // Wrapping waits until more frames are needed, so a one-shot rests at Length, where
        // HasPlayedAll looks for it. A loop of 1000 frames at 900 fills 300 with runs of 100 and
        // 200. The Length test keeps an empty loop from spinning forever.
        if (Voice.Position >= Length)
        {
            if (!Voice.bLooping || Length == 0)
            {
                return;
            }
            Voice.Position = 0;
        }
        const auto Run = static_cast<uint32>(std::min<uint64>(Frames - Done, Length - Voice.Position));
        MixRun(Voice, Buffer.Samples.data() + Voice.Position * Buffer.Channels, Buffer.Channels, Run,
               Out + 2 * Done);
        Voice.Position += Run;
        Done += Run;
    }
}

void FAudioMixer::MixStream(FVoiceState& Voice, float* Out, uint32 Frames)
{
    FSoundStream& Stream = *Voice.Stream;
    uint32 Done = 0;
    while (Done < Frames)
    {
        // What the ring holds in one piece; none: the stream ended, or decoding is behind (the
        // rest of the pull is silent).
        uint32 Run = Frames - Done;
        // Run goes in as the frames wanted and comes back as the frames available in one piece, so
        // a ring that wraps takes another turn of the loop.
        const float* In = Stream.Peek(Run);
        if (Run == 0)
        {
            return;
        }
        MixRun(Voice, In, Stream.GetChannels(), Run, Out + 2 * Done);
        Stream.Consume(Run);
        Done += Run;
    }
}

bool FAudioMixer::HasPlayedAll(const FVoiceState& Voice)
{
    if (Voice.Stream != nullptr)
    {
        return Voice.Stream->HasEnded();
    }
    return !Voice.bLooping && Voice.Position >= Voice.Buffer->GetFrames();
}

void FAudioMixer::AdvanceVoice(FVoiceState& Voice, uint32 Slot, uint32 Frames)
{
    if (IsSilent(Voice) || Voice.bEnded)
    {
        return;
    }
    // Frames is capped before the addition, so a huge count cannot overflow.
    Voice.RampDone =
        std::min(Audio::GainRampFrames, Voice.RampDone + std::min(Frames, Audio::GainRampFrames));
    if (Voice.Stream != nullptr)
    {
        for (uint32 Left = Frames; Left > 0;)
        {
            uint32 Run = Left;
            // Called only for the count it leaves in Run; the samples are skipped.
            Voice.Stream->Peek(Run);
            if (Run == 0)
            {
                break;
            }
            Voice.Stream->Consume(Run);
            Left -= Run;
        }
        if (Voice.Stream->HasEnded())
        {
            Voice.bEnded = true;
            EndedStartIds[Slot].store(Voice.StartId, std::memory_order_release);
        }
        return;
    }
    const uint64 Length = Voice.Buffer->GetFrames();
    Voice.Position += Frames;
    if (Voice.Position >= Length)
    {
        if (Voice.bLooping && Length > 0)
        {
            // A loop of 1000 frames at 900, advanced by 2300, lands at 3200 % 1000 = 200.
            Voice.Position %= Length;
        }
        else
        {
            Voice.Position = Length;
            Voice.bEnded = true;
            EndedStartIds[Slot].store(Voice.StartId, std::memory_order_release);
        }
    }
}

void FAudioMixer::Render(float* Out, uint32 Frames)
{
    PickUp();
    // The voices add to Out, so it has to start from silence.
    std::fill(Out, Out + static_cast<size_t>(Frames) * Audio::OutputChannels, 0.f);
    for (uint32 Slot = 0; Slot < VoiceCount; ++Slot)
    {
        FVoiceState& Voice = Voices[Slot];
        if (IsSilent(Voice) || Voice.bEnded)
        {
            continue;
        }
        if (Voice.Stream != nullptr)
        {
            MixStream(Voice, Out, Frames);
        }
        else
        {
            MixVoice(Voice, Out, Frames);
        }
        if (HasPlayedAll(Voice))
        {
            Voice.bEnded = true;
            // From here the voice is skipped until PickUp sees another start id or sound in this
            // slot.
            EndedStartIds[Slot].store(Voice.StartId, std::memory_order_release);
        }
    }
    const size_t Samples = static_cast<size_t>(Frames) * Audio::OutputChannels;
    for (size_t I = 0; I < Samples; ++I)
    {
        Out[I] = Audio::SoftLimit(Out[I]);
    }
    FramesPulled += Frames;
}

void FAudioMixer::Advance(uint32 Frames)
{
    // Needed without output as well: it moves the picked-up serial on, which lets retired sounds
    // be released.
    PickUp();
    for (uint32 Slot = 0; Slot < VoiceCount; ++Slot)
    {
        AdvanceVoice(Voices[Slot], Slot, Frames);
    }
    FramesPulled += Frames;
}
