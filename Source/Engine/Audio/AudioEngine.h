#pragma once

// FAudioEngine: the game thread's side of the mixer. It keeps the voices that play (one per
// mixer slot), the listener, and once per tick (Update) works out each voice's gain per channel
// and publishes them all to the mixer (AudioMixer.h):
//
//   gain = the voice's volume x its sound class's effective volume (the class's volume times
//          those of the classes above it, USoundClass::GetEffectiveVolume)
//          x, for a voice at a location, the distance curve and the equal-power pan from the
//          listener (Attenuation.h)
//
// Nothing is read from the world here: the caller sets the listener (the player's camera view)
// and voice locations. Whoever owns the output pulls the mixer after each Update: an offline
// render (FWavWriter) or a device Render()s, a session without output Advance()s, each tick's
// frames taken from TakeTickFrames. A change made during a tick is therefore heard from the
// first frame of the next tick's pull, ramped (Audio::GainRampFrames).
//
// Streamed sounds (SoundStream.h) are decoded here, on the game thread: Update tops up every
// streaming voice's ring before it publishes, so an offline render (which pulls on this thread
// right after) never waits and is the same on every run, and a device's thread finds 1.37 s
// decoded ahead of it. A file that fails while it streams is reported once per file (the report
// function, by default a line on standard error naming the file) and its voice ends; the rest of
// the play goes on.
//
// Update allocates nothing; Play allocates nothing for a sound decoded whole (voice slots are
// fixed) and, for a streamed one, opens its file and allocates its ring and decoder. A voice whose
// sound ends frees its slot; one that is stopped fades out first. The sound's samples (or its
// stream) are kept until the mixer has picked up parameters that no longer name them.

#include "Engine/Audio/Attenuation.h"
#include "Engine/Audio/AudioMixer.h"
#include "Engine/Audio/SoundStream.h"
#include "Engine/Object/WeakObjectPtr.h"

#include <array>
#include <memory>
#include <vector>

class USoundClass;
class USoundWave;

// A voice, as long as it plays: its slot and the start it was given there.
struct FVoiceHandle
{
    uint32 Slot = UINT32_MAX;
    uint32 StartId = 0;
    explicit operator bool() const { return StartId != 0; }
};

struct FPlayRequest
{
    // What it plays: samples decoded whole, or a file streamed (one of the two).
    std::shared_ptr<const FSoundBuffer> Buffer;
    std::shared_ptr<const FStreamSource> Stream;
    // Null: no class (only Volume applies).
    const USoundClass* Class = nullptr;
    float Volume = 1.f;
    bool bLooping = false;
    // Played at Location (attenuated and panned), else in 2D (both channels at the gain).
    bool bSpatial = false;
    FVector Location;
    FSoundAttenuation Attenuation;
};

class FAudioEngine
{
public:
    FAudioEngine();
    FAudioEngine(const FAudioEngine&) = delete;
    FAudioEngine& operator=(const FAudioEngine&) = delete;

    // Starts a voice (heard from the next pull); an empty handle when the request has no sound,
    // every voice is busy or a streamed file cannot be opened again (reported).
    FVoiceHandle Play(const FPlayRequest& Request);
    // A USoundWave with its own class, volume, looping and attenuation; VolumeMultiplier on top.
    FVoiceHandle PlaySound(const USoundWave& Sound, float VolumeMultiplier, const FVector* Location);
    // The voice fades out over the next pull's first Audio::GainRampFrames frames (no click) and
    // its slot is free from the update after; the handle is no longer playing at once.
    void Stop(FVoiceHandle Voice);
    void SetVolume(FVoiceHandle Voice, float Volume);
    void SetLocation(FVoiceHandle Voice, const FVector& Location);
    // Whether the voice still plays (false once it ended or was stopped).
    bool IsPlaying(FVoiceHandle Voice) const;
    // Every voice at once, without a fade (a level that ends).
    void StopAll();
    // Stops every voice and starts counting tick frames afresh, so that a new session in the
    // same process renders as the first did.
    void Reset();
    int32 GetPlayingCount() const;

    void SetListener(const FVector& Location, const FRotator& Rotation);

    // Once per tick: ends the voices the mixer finished, then publishes every voice's gains.
    void Update();
    // The frames of a tick of Seconds: Audio::SampleRate x Seconds, the fraction carried on to the
    // next tick, so that a play of many ticks renders exactly its length.
    uint32 TakeTickFrames(double Seconds);

    FAudioMixer& GetMixer() { return Mixer; }

    // Where the failures of streamed files go (a message naming the file); null: standard error.
    using FReport = void (*)(const FString& Message);
    void SetReport(FReport InReport) { Report = InReport; }

private:
    struct FVoice
    {
        uint32 StartId = 0; // 0: the slot is free
        std::shared_ptr<const FSoundBuffer> Buffer;
        std::shared_ptr<FSoundStream> Stream;
        TWeakObjectPtr<USoundClass> Class;
        bool bHasClass = false;
        float Volume = 1.f;
        bool bLooping = false;
        bool bSpatial = false;
        FVector Location;
        FSoundAttenuation Attenuation;
        // Stopped: published once more at gain 0 (the mixer ramps it down), then freed.
        bool bStopping = false;
        bool bFadedOut = false;
    };
    struct FRetired
    {
        std::shared_ptr<const FSoundBuffer> Buffer;
        std::shared_ptr<FSoundStream> Stream;
        uint64 Serial = 0; // released once the mixer has picked up this serial
    };

    FVoice* Find(FVoiceHandle Voice);
    const FVoice* Find(FVoiceHandle Voice) const;
    void Free(uint32 Slot);
    // Reports a failure of Source's file, once per file.
    void ReportFailure(const FStreamSource& Source, const FString& Message) const;

    FAudioMixer Mixer;
    std::array<FVoice, Audio::MaxVoices> Voices;
    FMixerParams Params;
    std::vector<FRetired> Retired;
    uint32 NextStartId = 1;
    // Voices[SlotsInUse ..) are free.
    uint32 SlotsInUse = 0;
    FVector ListenerLocation;
    FRotator ListenerRotation;
    double ExactFrames = 0.0;
    uint64 TakenFrames = 0;
    FReport Report = nullptr;
};

// The process's audio engine, made on first use.
FAudioEngine& GetAudioEngine();
