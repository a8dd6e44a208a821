#pragma once

// Sounds made in code for the audio tests, and measures of a rendered mix.

#include "Engine/Audio/AudioEngine.h"
#include "Engine/Audio/SoundBuffer.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace AudioTest
{
// A mono sine of Amplitude at Hz for Seconds, at the mix rate.
inline std::shared_ptr<const FSoundBuffer> Sine(double Hz, float Amplitude, double Seconds)
{
    auto Buffer = std::make_shared<FSoundBuffer>();
    const auto Frames = static_cast<size_t>(Seconds * Audio::SampleRate);
    Buffer->Samples.resize(Frames);
    for (size_t I = 0; I < Frames; ++I)
    {
        Buffer->Samples[I] =
            Amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * Hz * static_cast<double>(I) /
                                                    Audio::SampleRate));
    }
    return Buffer;
}

// A mono constant (what a gain does to it is read off directly).
inline std::shared_ptr<const FSoundBuffer> Constant(float Value, double Seconds)
{
    auto Buffer = std::make_shared<FSoundBuffer>();
    Buffer->Samples.assign(static_cast<size_t>(Seconds * Audio::SampleRate), Value);
    return Buffer;
}

// Interleaved stereo frames rendered by Engine's mixer: Update, then one pull of Frames.
inline std::vector<float> RenderTick(FAudioEngine& Engine, uint32 Frames)
{
    std::vector<float> Out(static_cast<size_t>(Frames) * 2);
    Engine.Update();
    Engine.GetMixer().Render(Out.data(), Frames);
    return Out;
}

// One channel (0 left, 1 right) of interleaved stereo.
inline std::vector<float> Channel(const std::vector<float>& Stereo, int Which)
{
    std::vector<float> Out(Stereo.size() / 2);
    for (size_t I = 0; I < Out.size(); ++I)
    {
        Out[I] = Stereo[2 * I + static_cast<size_t>(Which)];
    }
    return Out;
}

inline double Rms(const std::vector<float>& Samples)
{
    double Sum = 0.0;
    for (const float S : Samples)
    {
        Sum += static_cast<double>(S) * static_cast<double>(S);
    }
    return Samples.empty() ? 0.0 : std::sqrt(Sum / static_cast<double>(Samples.size()));
}

// The amplitude of the Hz component of Samples (a whole number of its periods long): the
// projection on its sine and cosine, which the other tones of the band split leave at 0.
inline double Amplitude(const std::vector<float>& Samples, double Hz)
{
    double S = 0.0;
    double C = 0.0;
    for (size_t I = 0; I < Samples.size(); ++I)
    {
        const double Phase = 2.0 * std::numbers::pi * Hz * static_cast<double>(I) / Audio::SampleRate;
        S += static_cast<double>(Samples[I]) * std::sin(Phase);
        C += static_cast<double>(Samples[I]) * std::cos(Phase);
    }
    return 2.0 * std::hypot(S, C) / static_cast<double>(Samples.size());
}
} // namespace AudioTest
