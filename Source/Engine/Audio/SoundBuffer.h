#pragma once

// FSoundBuffer: a whole sound decoded into the mixer's format (Audio::SampleRate), one or two
// channels interleaved. Made once when a sound file is loaded and never changed afterwards, so
// the mixer reads it from its own thread without a lock.

#include "Engine/Audio/AudioFormat.h"

#include <vector>

struct FSoundBuffer
{
    // 1 (mono) or 2 (left, right).
    uint32 Channels = 1;
    // Channels values per frame, each finite, at Audio::SampleRate.
    std::vector<float> Samples;

    uint64 GetFrames() const { return Channels == 0 ? 0 : Samples.size() / Channels; }
    double GetSeconds() const { return static_cast<double>(GetFrames()) / Audio::SampleRate; }
};
