#pragma once

// FAudioMixer: mixes up to Audio::MaxVoices voices of float samples into 48 kHz stereo, with a
// soft limiter at the end (SoftLimiter.h). It knows nothing of sound classes, listeners or
// objects: the game thread (FAudioEngine) works out each voice's gain per channel and publishes
// the whole set once per tick; the mixer plays what was published last.
//
// The device boundary. The mixer is pulled: Render(Out, Frames) fills Frames interleaved stereo
// frames. A device calls it from its own thread (an SDL audio callback), an offline render calls
// it on the game thread once per tick (FWavWriter), a session with no output calls Advance
// instead. Render and Advance allocate nothing, take no lock and never wait: the published
// parameters travel through a triple buffer (the game thread writes one copy, the mixer reads
// another, the third is the latest complete one; swapping is one atomic exchange on each side),
// and what the mixer reports back (which voices ended) are atomics. Publish and Render may run on
// two threads at once; Render and Advance must not run at the same time as each other.
//
// Timing. A voice whose StartId changes starts from its first frame, at its gain, at the first
// frame of the next pull. A change of gain takes effect from the first frame of the next pull and
// is ramped linearly over Audio::GainRampFrames frames: frame k of the ramp (from 0) plays
// From + (To - From) * (k + 1) / GainRampFrames. A one-shot voice that reaches its end stays
// silent until it is started again; a looping one starts over from its first frame.
//
// A voice plays a whole buffer (FSoundBuffer) or a stream (FSoundStream: a ring the game thread
// decodes into ahead of the mixer). A stream loops by itself (its ring holds the next pass after
// the last one); it ends when its ring is empty and its writer is done, and when the game thread
// has fallen behind (a device whose pulls outran the ticks) the frames it lacks are silence.
//
// Lifetime. A published FSoundBuffer or FSoundStream must stay alive until the mixer has picked
// up a later set of parameters that does not name it (GetPickedUpSerial): FAudioEngine keeps one
// it drops until then.

#include "Engine/Audio/AudioFormat.h"
#include "Engine/Audio/SoundBuffer.h"
#include "Engine/Audio/SoundStream.h"

#include <array>
#include <atomic>

// What one voice slot is to play.
struct FVoiceParams
{
    // What it plays: a buffer or a stream (both null: the slot is silent).
    const FSoundBuffer* Buffer = nullptr;
    FSoundStream* Stream = nullptr;
    // Another value than the one the mixer saw last starts the voice again from its first frame.
    uint32 StartId = 0;
    // Linear gains of the left and right output channels (finite). A mono buffer feeds both
    // channels; a stereo one its left channel to the left output and its right to the right.
    float GainLeft = 0.f;
    float GainRight = 0.f;
    bool bLooping = false;
};

// Everything the game thread publishes at once, with the serial number of the publication.
// Only Voices[0 .. Count) are read (the slots above Count are silent), so that a frame of a few
// voices costs a few voices.
struct FMixerParams
{
    uint64 Serial = 0;
    uint32 Count = 0;
    std::array<FVoiceParams, Audio::MaxVoices> Voices;
};

class FAudioMixer
{
public:
    FAudioMixer();
    FAudioMixer(const FAudioMixer&) = delete;
    FAudioMixer& operator=(const FAudioMixer&) = delete;

    // Game thread: the parameters the next pull plays (copied).
    void Publish(const FMixerParams& Params);
    // Game thread: whether the voice started in Slot with StartId has played to its end (a
    // one-shot that ended), as of the last pull.
    bool HasEnded(uint32 Slot, uint32 StartId) const;
    // The serial of the parameters the last pull played (0: none yet).
    uint64 GetPickedUpSerial() const { return PickedUpSerial.load(std::memory_order_acquire); }

    // Device thread: fills Out[0 .. 2 * Frames) with the next Frames frames of the mix, left and
    // right interleaved, each within [-1, 1].
    void Render(float* Out, uint32 Frames);
    // The same without mixing: every voice moves on by Frames frames (a session with no output,
    // so that one-shots still end and loops keep their place).
    void Advance(uint32 Frames);

    // Frames pulled so far (rendered or advanced).
    uint64 GetFramesPulled() const { return FramesPulled; }

private:
    struct FVoiceState
    {
        const FSoundBuffer* Buffer = nullptr;
        FSoundStream* Stream = nullptr;
        uint32 StartId = 0;
        bool bLooping = false;
        bool bEnded = false;
        // The next frame of the buffer to play (a stream keeps its own).
        uint64 Position = 0;
        // The gains the ramp goes from and to, and how far it has gone (GainRampFrames: done).
        float FromLeft = 0.f;
        float FromRight = 0.f;
        float ToLeft = 0.f;
        float ToRight = 0.f;
        uint32 RampDone = Audio::GainRampFrames;
    };

    // Takes the latest published parameters, when there are new ones, into the voices.
    void PickUp();
    void MixVoice(FVoiceState& Voice, float* Out, uint32 Frames);
    void MixStream(FVoiceState& Voice, float* Out, uint32 Frames);
    // Frames frames of In (Channels interleaved) into Out at the voice's gains, its ramp first.
    static void MixRun(FVoiceState& Voice, const float* In, uint32 Channels, uint32 Frames, float* Out);
    bool IsSilent(const FVoiceState& Voice) const
    {
        return Voice.Buffer == nullptr && Voice.Stream == nullptr;
    }
    // Whether the voice has played all it has.
    static bool HasPlayedAll(const FVoiceState& Voice);
    void AdvanceVoice(FVoiceState& Voice, uint32 Slot, uint32 Frames);

    // The triple buffer: the game thread owns Slots[Back], the mixer Slots[Front]; Latest holds
    // the index of the third, with NewBit set when it holds a set the mixer has not seen.
    static constexpr uint8 NewBit = 4;
    std::array<FMixerParams, 3> Slots;
    uint8 Back = 0;
    uint8 Front = 1;
    std::atomic<uint8> Latest{2};

    // Mixer thread only. Voices[0 .. VoiceCount) may play; those above are silent.
    std::array<FVoiceState, Audio::MaxVoices> Voices;
    uint32 VoiceCount = 0;
    uint64 FramesPulled = 0;
    // Read by the game thread.
    std::array<std::atomic<uint32>, Audio::MaxVoices> EndedStartIds{};
    std::atomic<uint64> PickedUpSerial{0};
};
