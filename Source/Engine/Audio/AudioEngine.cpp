/*
 * Keeps a fixed table of voices on the game thread and turns it, once per Update, into one
 * parameter set for the mixer. Play claims a slot and stamps it with a start id, and later calls
 * check their handle against that id. The setters only change the table; Update carries the
 * changes over: it frees finished voices, refills streams, works out gains, publishes, then drops
 * retired sounds the mixer has let go. Free and Update share the publication serial, which ties a
 * sound's release to the mixer's progress.
 */
#include "Engine/Audio/AudioEngine.h"

#include "Engine/Audio/SoundWave.h"
#include "Engine/Settings/SoundClass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// NaN and infinities become 0, so a bad volume or location gives silence instead of spreading
// through the sum of all voices.
float Finite(float Value)
{
    return std::isfinite(Value) ? Value : 0.f;
}
} // namespace

FAudioEngine::FAudioEngine()
{
    // Room for 1024 entries up front, so that Free does not allocate unless more sounds than that
    // await the mixer.
    Retired.reserve(4 * Audio::MaxVoices);
}

FVoiceHandle FAudioEngine::Play(const FPlayRequest& Request)
{
    if ((!Request.Buffer || Request.Buffer->GetFrames() == 0) && !Request.Stream)
    {
        return {};
    }
    // The lowest free slot, so that the slots in use stay packed at the bottom (a new start id
    // tells the mixer that a slot plays another voice, however soon it is reused).
    for (uint32 Slot = 0; Slot < Audio::MaxVoices; ++Slot)
    {
        FVoice& Voice = Voices[Slot];
        if (Voice.StartId != 0)
        {
            continue;
        }
        // Opened before the slot is touched: a failure returns with the slot still free.
        std::shared_ptr<FSoundStream> Stream;
        if (!Request.Buffer && Request.Stream)
        {
            TResult<std::shared_ptr<FSoundStream>> Opened =
                FSoundStream::Open(Request.Stream, Request.bLooping);
            if (!Opened)
            {
                ReportFailure(*Request.Stream, Opened.GetError().Message);
                return {};
            }
            Stream = std::move(Opened.GetValue());
        }
        SlotsInUse = std::max(SlotsInUse, Slot + 1);
        Voice.StartId = NextStartId;
        // Wraps from UINT32_MAX to 1, skipping 0, which marks a free slot and an empty handle.
        NextStartId = NextStartId == UINT32_MAX ? 1 : NextStartId + 1;
        Voice.Buffer = Request.Buffer;
        Voice.Stream = std::move(Stream);
        Voice.Class = const_cast<USoundClass*>(Request.Class);
        // Kept beside the weak pointer, so that Update can tell a voice that never had a class
        // from one whose class is gone.
        Voice.bHasClass = Request.Class != nullptr;
        Voice.Volume = Finite(Request.Volume);
        Voice.bLooping = Request.bLooping;
        Voice.bSpatial = Request.bSpatial;
        Voice.Location = Request.Location;
        Voice.Attenuation = Request.Attenuation;
        return {Slot, Voice.StartId};
    }
    return {};
}

FVoiceHandle FAudioEngine::PlaySound(const USoundWave& Sound, float VolumeMultiplier, const FVector* Location)
{
    FPlayRequest Request;
    Request.Buffer = Sound.GetBuffer();
    Request.Stream = Sound.GetStream();
    Request.Class = Sound.SoundClassObject;
    Request.Volume = Sound.Volume * VolumeMultiplier;
    Request.bLooping = Sound.bLooping;
    Request.bSpatial = Location != nullptr;
    Request.Location = Location ? *Location : FVector();
    Request.Attenuation = Sound.GetAttenuation();
    return Play(Request);
}

FAudioEngine::FVoice* FAudioEngine::Find(FVoiceHandle Voice)
{
    // A handle whose slot was reused fails the id comparison, and a stopping voice is not found
    // either, so a late SetVolume cannot undo its fade.
    return Voice && Voice.Slot < Audio::MaxVoices && Voices[Voice.Slot].StartId == Voice.StartId &&
                   !Voices[Voice.Slot].bStopping
               ? &Voices[Voice.Slot]
               : nullptr;
}

const FAudioEngine::FVoice* FAudioEngine::Find(FVoiceHandle Voice) const
{
    return const_cast<FAudioEngine*>(this)->Find(Voice);
}

void FAudioEngine::Free(uint32 Slot)
{
    FVoice& Voice = Voices[Slot];
    // The next Update publishes under Params.Serial + 1, the first set without this sound. After
    // publication 7 the entry gets 8 and is held until the mixer reports 8 or later.
    Retired.push_back({std::move(Voice.Buffer), std::move(Voice.Stream), Params.Serial + 1});
    Voice = FVoice();
}

void FAudioEngine::Stop(FVoiceHandle Voice)
{
    if (FVoice* Found = Find(Voice))
    {
        // Faded out by the next pull's ramp; the slot is freed at the update after it.
        Found->bStopping = true;
    }
}

void FAudioEngine::SetVolume(FVoiceHandle Voice, float Volume)
{
    if (FVoice* Found = Find(Voice))
    {
        Found->Volume = Finite(Volume);
    }
}

void FAudioEngine::SetLocation(FVoiceHandle Voice, const FVector& Location)
{
    if (FVoice* Found = Find(Voice))
    {
        Found->Location = Location;
    }
}

bool FAudioEngine::IsPlaying(FVoiceHandle Voice) const
{
    return Find(Voice) != nullptr;
}

void FAudioEngine::StopAll()
{
    // SlotsInUse stays as it is; the next Update publishes the emptied slots or trims them off.
    for (uint32 Slot = 0; Slot < SlotsInUse; ++Slot)
    {
        if (Voices[Slot].StartId != 0)
        {
            Free(Slot);
        }
    }
}

void FAudioEngine::Reset()
{
    StopAll();
    // Only the frame totals restart. The start ids and the publication serial run on, because the
    // mixer and the retired entries still compare against them.
    ExactFrames = 0.0;
    TakenFrames = 0;
}

int32 FAudioEngine::GetPlayingCount() const
{
    int32 Count = 0;
    for (uint32 Slot = 0; Slot < SlotsInUse; ++Slot)
    {
        Count += Voices[Slot].StartId != 0 && !Voices[Slot].bStopping ? 1 : 0;
    }
    return Count;
}

void FAudioEngine::SetListener(const FVector& Location, const FRotator& Rotation)
{
    ListenerLocation = Location;
    ListenerRotation = Rotation;
}

void FAudioEngine::Update()
{
    for (uint32 Slot = 0; Slot < SlotsInUse; ++Slot)
    {
        const FVoice& Voice = Voices[Slot];
        // bFadedOut was set when the previous Update published the voice at gain 0, so a stopped
        // voice is freed one update after that.
        if (Voice.StartId != 0 && (Mixer.HasEnded(Slot, Voice.StartId) || Voice.bFadedOut))
        {
            Free(Slot);
        }
    }
    // Trims from the top only: with slots 0 and 2 in use and 1 free, SlotsInUse stays 3 and slot 1
    // is published as silent.
    while (SlotsInUse > 0 && Voices[SlotsInUse - 1].StartId == 0)
    {
        --SlotsInUse;
    }
    for (uint32 Slot = 0; Slot < SlotsInUse; ++Slot)
    {
        // Streams decoded ahead, so that the pull after this update finds its frames.
        const FVoice& Voice = Voices[Slot];
        if (Voice.Stream && !Voice.bStopping)
        {
            if (const TResult<void> Refilled = Voice.Stream->Refill(); !Refilled)
            {
                ReportFailure(Voice.Stream->GetSource(), Refilled.GetError().Message);
            }
        }
    }
    // Must come after the Free calls above, which count on this increment for their serial.
    ++Params.Serial;
    Params.Count = SlotsInUse;
    for (uint32 Slot = 0; Slot < SlotsInUse; ++Slot)
    {
        const FVoice& Voice = Voices[Slot];
        FVoiceParams& Out = Params.Voices[Slot];
        if (Voice.StartId == 0)
        {
            // Params persists between updates, so a freed slot has to be cleared or it would still
            // name its old sound.
            Out = FVoiceParams();
            continue;
        }
        if (Voice.bStopping)
        {
            // Gain 0, ramped: the stop never clicks.
            Out.Buffer = Voice.Buffer.get();
            Out.Stream = Voice.Stream.get();
            Out.StartId = Voice.StartId;
            Out.GainLeft = Out.GainRight = 0.f;
            Out.bLooping = Voice.bLooping;
            Voices[Slot].bFadedOut = true;
            continue;
        }
        float Gain = Voice.Volume;
        if (Voice.bHasClass)
        {
            // A class that is gone silences its voices.
            const USoundClass* Class = Voice.Class.Get();
            Gain *= Class != nullptr ? Class->GetEffectiveVolume() : 0.f;
        }
        FStereoGains Pan;
        if (Voice.bSpatial)
        {
            Gain *= Audio::DistanceGain((Voice.Location - ListenerLocation).Size(), Voice.Attenuation);
            Pan = Audio::PanGains(ListenerLocation, ListenerRotation, Voice.Location);
        }
        Out.Buffer = Voice.Buffer.get();
        Out.Stream = Voice.Stream.get();
        Out.StartId = Voice.StartId;
        // Checked again after the multiplications, since finite factors can still overflow and a
        // location may hold NaN.
        Out.GainLeft = Finite(Gain * Pan.Left);
        Out.GainRight = Finite(Gain * Pan.Right);
        Out.bLooping = Voice.bLooping;
    }
    Mixer.Publish(Params);
    // Samples the mixer no longer plays.
    const uint64 PickedUp = Mixer.GetPickedUpSerial();
    std::erase_if(Retired, [PickedUp](const FRetired& Entry) { return Entry.Serial <= PickedUp; });
}

void FAudioEngine::ReportFailure(const FStreamSource& Source, const FString& Message) const
{
    // The flag sits on the source, so voices that share one source report a single failure between
    // them.
    if (Source.bFailureReported)
    {
        return;
    }
    Source.bFailureReported = true;
    if (Report != nullptr)
    {
        Report(Message);
    }
    else
    {
        std::fprintf(stderr, "umbrix: %s; the sound stops\n", Message.c_str());
    }
}

uint32 FAudioEngine::TakeTickFrames(double Seconds)
{
    // Written as a negation so that NaN is refused too; a refused tick leaves the totals
    // unchanged.
    if (!(Seconds > 0.0) || Seconds > 60.0)
    {
        return 0;
    }
    // The running total in frames, rounded down once (a thousandth of a frame forgives the
    // rounding of the sum); each tick gets what it adds to the whole frames so far.
    ExactFrames += Seconds * Audio::SampleRate;
    // At 1/144 s a tick is 333.33 frames: the totals round down to 333, 666 and 1000, so the ticks
    // get 333, 333 and 334.
    const auto Whole = static_cast<uint64>(std::floor(ExactFrames + 1e-3));
    const auto Frames = static_cast<uint32>(Whole - TakenFrames);
    TakenFrames = Whole;
    return Frames;
}

FAudioEngine& GetAudioEngine()
{
    // Never destroyed: audio components stop their voices when the collector destroys them,
    // which may happen after static destructors have run at exit.
    static FAudioEngine* const Engine = new FAudioEngine;
    return *Engine;
}
