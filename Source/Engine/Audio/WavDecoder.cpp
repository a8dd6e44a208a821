// WAV (RIFF/WAVE) files: 16-bit PCM and 32-bit float, mono or stereo. The chunks are walked in
// order; every size is checked against what is left of the file before it is used, so a header
// cut short or a size field that lies is refused, never read past.

#include "Engine/Audio/SoundDecoder.h"
#include "Engine/Audio/SoundFileLayout.h"

namespace Audio
{
namespace
{
FError Refused(std::string_view FileName, const FString& Why)
{
    return {EErrorKind::Invalid, FString(FileName) + ": " + Why};
}
} // namespace

TResult<FSoundBuffer> DecodeWav(std::string_view Bytes, std::string_view FileName)
{
    const TResult<FWavLayout> Read = ReadWavLayout(FSoundBytes(Bytes), FileName);
    if (!Read)
    {
        return Read.GetError();
    }
    const FWavLayout& F = Read.GetValue();
    const std::string_view Data = Bytes.substr(F.DataOffset, F.DataSize);
    const uint64 Frames = F.GetFrames();
    if (static_cast<double>(Frames) / F.Rate > MaxSoundSeconds)
    {
        return FError{EErrorKind::Limit,
                      FString(FileName) + ": " +
                          std::to_string(static_cast<uint64>(static_cast<double>(Frames) / F.Rate)) +
                          " s long; a sound may last at most " +
                          std::to_string(static_cast<int>(MaxSoundSeconds)) + " s"};
    }
    if (Frames == 0)
    {
        return Refused(FileName, "its data chunk holds no sound");
    }
    std::vector<float> Samples(Frames * F.Channels);
    if (const FString Problem = ConvertWavSamples(Data.data(), Samples.size(), F.bFloat, 0, Samples.data());
        !Problem.empty())
    {
        return Refused(FileName, Problem);
    }
    return ResampleToMixRate(std::move(Samples), F.Channels, F.Rate);
}
} // namespace Audio
