/*
 * Turns a sound file, on disk or in memory, into a buffer at the mix rate. LoadSoundFile reads the
 * file under a size limit and passes the bytes to DecodeSound, which picks the WAV or the Vorbis
 * decoder by the first four bytes. Decoded samples reach the mix rate through ResampleToMixRate,
 * which has a quick path for whole ratios and a general one for the rest. Failures come back as
 * errors that carry the file's name, and nothing is kept between calls.
 */
#include "Engine/Audio/SoundDecoder.h"

#include "Engine/Audio/SoundFileLayout.h"

#include "Engine/Core/RegularFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Audio
{
namespace
{
FError Refused(std::string_view FileName, const FString& Why)
{
    return {EErrorKind::Invalid, FString(FileName) + ": " + Why};
}

// Linear interpolation by a whole Factor: output frame F x i + k is input frame i blended k /
// Factor of the way to frame i + 1 (the last frame held).
void UpsampleAny(const float* In, uint64 InFrames, uint32 Channels, uint32 Factor, float* Out)
{
    // With Factor 2, the mono frames 0 and 1 become 0, 0.5, 1, 1. Out must have room for InFrames
    // x Factor x Channels values. Without input the loop does not run, so InFrames - 1 below
    // cannot wrap.
    for (uint64 Frame = 0; Frame < InFrames; ++Frame)
    {
        const uint64 Next = std::min(Frame + 1, InFrames - 1);
        for (uint32 K = 0; K < Factor; ++K)
        {
            const float Blend = static_cast<float>(K) / static_cast<float>(Factor);
            for (uint32 C = 0; C < Channels; ++C)
            {
                const float A = In[Frame * Channels + C];
                const float B = In[Next * Channels + C];
                *Out++ = A + (B - A) * Blend;
            }
        }
    }
}

template <uint32 Channels, uint32 Factor>
void Upsample(const float* In, uint64 InFrames, float* Out)
{
    UpsampleAny(In, InFrames, Channels, Factor, Out);
}
} // namespace

// Takes the samples by value so that a sound already at the mix rate is moved through without a
// copy. For samples that are not empty, Channels and Rate must not be 0, as both are divisors.
FSoundBuffer ResampleToMixRate(std::vector<float> Samples, uint32 Channels, uint32 Rate)
{
    FSoundBuffer Buffer;
    Buffer.Channels = Channels;
    if (Rate == SampleRate || Samples.empty())
    {
        Buffer.Samples = std::move(Samples);
        return Buffer;
    }
    const uint64 InFrames = Samples.size() / Channels;
    // Rounded up so that the end of the sound is kept: 3 frames at 44100 Hz span 3.27 output
    // frames and get 4.
    const uint64 OutFrames = (InFrames * SampleRate + Rate - 1) / Rate;
    Buffer.Samples.resize(OutFrames * Channels);
    // Here OutFrames is exactly InFrames x Factor, so the upsampler fills the whole buffer. Rates
    // above the mix rate leave a remainder and take the general path.
    if (SampleRate % Rate == 0)
    {
        // A whole number of output frames per input frame (24, 16, 12, 8 kHz): the same blends
        // as below, without a division per frame, the common cases with their sizes known.
        const uint32 Factor = SampleRate / Rate;
        const auto Run = [&]<uint32 C, uint32 F>()
        { Upsample<C, F>(Samples.data(), InFrames, Buffer.Samples.data()); };
        if (Channels == 1 && Factor == 2)
        {
            Run.template operator()<1, 2>();
        }
        else if (Channels == 2 && Factor == 2)
        {
            Run.template operator()<2, 2>();
        }
        else
        {
            UpsampleAny(Samples.data(), InFrames, Channels, Factor, Buffer.Samples.data());
        }
        return Buffer;
    }
    // At 44100 Hz Step is 0.91875, so output frame 2 lies at 1.8375: input frame 1 blended 0.8375
    // of the way to frame 2. Multiplying anew for each frame keeps rounding errors from adding up
    // over a long sound.
    const double Step = static_cast<double>(Rate) / SampleRate;
    for (uint64 Frame = 0; Frame < OutFrames; ++Frame)
    {
        // Between input frames Index and Index + 1 (the last one held past the end).
        const double Where = static_cast<double>(Frame) * Step;
        const auto Index = static_cast<uint64>(Where);
        const auto Blend = static_cast<float>(Where - static_cast<double>(Index));
        const uint64 Next = std::min(Index + 1, InFrames - 1);
        for (uint32 C = 0; C < Channels; ++C)
        {
            const float A = Samples[Index * Channels + C];
            const float B = Samples[Next * Channels + C];
            Buffer.Samples[Frame * Channels + C] = A + (B - A) * Blend;
        }
    }
    return Buffer;
}

TResult<FSoundBuffer> DecodeSound(std::string_view Bytes, std::string_view FileName)
{
    if (Bytes.size() > MaxSoundFileSize)
    {
        return FError{EErrorKind::Limit, FString(FileName) + ": the file is larger than the " +
                                             std::to_string(MaxSoundFileSize >> 20) +
                                             " MiB a sound file may have"};
    }
    // RIFX and RF64 are sent to the WAV decoder although they are not playable: the WAV layout
    // rules have a message for them that says more than NotASoundFile.
    if (Bytes.starts_with("RIFF") || Bytes.starts_with("RIFX") || Bytes.starts_with("RF64"))
    {
        return DecodeWav(Bytes, FileName);
    }
    if (Bytes.starts_with("OggS"))
    {
        return DecodeOggVorbis(Bytes, FileName);
    }
    return NotASoundFile(FileName);
}

TResult<FSoundBuffer> LoadSoundFile(const std::filesystem::path& Path)
{
    const FString Name = Path.string();
    FRegularFileRead Read = ReadRegularFile(Path, MaxSoundFileSize);
    switch (Read.Error)
    {
    case ERegularFileError::None:
        break;
    case ERegularFileError::Missing:
        return FError{EErrorKind::NotFound, Name + ": no such sound file"};
    case ERegularFileError::IsFolder:
        return Refused(Name, "is a folder, not a sound file");
    case ERegularFileError::NotRegular:
        return Refused(Name, "not a regular file (a FIFO or a device); not read");
    case ERegularFileError::TooLarge:
        return FError{EErrorKind::Limit, Name + ": the file is larger than the " +
                                             std::to_string(MaxSoundFileSize >> 20) +
                                             " MiB a sound file may have"};
    case ERegularFileError::CannotRead:
        return FError{EErrorKind::Io, Name + ": cannot be read (" + Read.Why + ")"};
    }
    return DecodeSound(Read.Text, Name);
}
} // namespace Audio
