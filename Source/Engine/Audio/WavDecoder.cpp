// WAV (RIFF/WAVE) files: 16-bit PCM and 32-bit float, mono or stereo. The chunks are walked in
// order; every size is checked against what is left of the file before it is used, so a header
// cut short or a size field that lies is refused, never read past.

#include "Engine/Audio/SoundDecoder.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace Audio
{
namespace
{
constexpr uint16 FormatPcm = 1;
constexpr uint16 FormatFloat = 3;
constexpr uint16 FormatExtensible = 0xFFFE;

uint16 ReadU16(const char* At)
{
    uint16 Value;
    std::memcpy(&Value, At, 2);
    return Value; // the file is little-endian, as is every machine this builds for
}

uint32 ReadU32(const char* At)
{
    uint32 Value;
    std::memcpy(&Value, At, 4);
    return Value;
}

static_assert(std::endian::native == std::endian::little,
              "the WAV reader reads little-endian fields in place");

struct FFormat
{
    uint16 Tag = 0;
    uint16 Channels = 0;
    uint32 Rate = 0;
    uint16 BlockAlign = 0;
    uint16 Bits = 0;
};

FError Refused(std::string_view FileName, const FString& Why)
{
    return {EErrorKind::Invalid, FString(FileName) + ": " + Why};
}
} // namespace

TResult<FSoundBuffer> DecodeWav(std::string_view Bytes, std::string_view FileName)
{
    if (Bytes.size() < 12 || !Bytes.starts_with("RIFF") || Bytes.substr(8, 4) != "WAVE")
    {
        if (Bytes.starts_with("RIFX") || Bytes.starts_with("RF64"))
        {
            return Refused(FileName,
                           "a big-endian or RF64 WAV file; only little-endian RIFF WAV files are read");
        }
        return Refused(FileName, Bytes.size() < 12 ? "truncated: the file ends inside its RIFF header"
                                                   : "not a WAV file (no RIFF/WAVE header)");
    }
    std::optional<FFormat> Format;
    std::string_view Data;
    bool bHaveData = false;
    size_t At = 12;
    while (At < Bytes.size())
    {
        if (Bytes.size() - At < 8)
        {
            return Refused(FileName,
                           "truncated: the file ends inside a chunk header at byte " + std::to_string(At));
        }
        const std::string_view Id = Bytes.substr(At, 4);
        const uint32 Size = ReadU32(Bytes.data() + At + 4);
        const size_t Body = At + 8;
        const size_t Left = Bytes.size() - Body;
        if (Id == "fmt ")
        {
            if (Size < 16 || Size > Left)
            {
                return Refused(FileName, Size > Left ? "truncated: the file ends inside its 'fmt ' chunk"
                                                     : "its 'fmt ' chunk is too short (" +
                                                           std::to_string(Size) + " bytes; at least 16)");
            }
            const char* F = Bytes.data() + Body;
            FFormat Read;
            Read.Tag = ReadU16(F);
            Read.Channels = ReadU16(F + 2);
            Read.Rate = ReadU32(F + 4);
            Read.BlockAlign = ReadU16(F + 12);
            Read.Bits = ReadU16(F + 14);
            if (Read.Tag == FormatExtensible)
            {
                if (Size < 40)
                {
                    return Refused(FileName, "its WAVE_FORMAT_EXTENSIBLE 'fmt ' chunk is too short (" +
                                                 std::to_string(Size) + " bytes; 40)");
                }
                // The sub-format GUID starts with the format tag it stands for.
                Read.Tag = ReadU16(F + 24);
            }
            Format = Read;
        }
        else if (Id == "data")
        {
            if (Size > Left)
            {
                return Refused(FileName, "truncated: its data chunk says " + std::to_string(Size) +
                                             " bytes, but the file ends after " + std::to_string(Left));
            }
            Data = Bytes.substr(Body, Size);
            bHaveData = true;
            break;
        }
        else if (Size > Left)
        {
            return Refused(FileName,
                           "truncated: its '" + FString(Id) + "' chunk runs past the end of the file");
        }
        At = Body + Size + (Size & 1u);
    }
    if (!Format)
    {
        return Refused(FileName, "no 'fmt ' chunk before the data: not a playable WAV file");
    }
    if (!bHaveData)
    {
        return Refused(FileName, "truncated: no data chunk");
    }
    const FFormat& F = *Format;
    const bool bPcm16 = F.Tag == FormatPcm && F.Bits == 16;
    const bool bFloat32 = F.Tag == FormatFloat && F.Bits == 32;
    if (!bPcm16 && !bFloat32)
    {
        return Refused(FileName,
                       "a WAV of format " + std::to_string(F.Tag) + " with " + std::to_string(F.Bits) +
                           "-bit samples; read are 16-bit PCM (format 1) and 32-bit float (format 3)");
    }
    if (F.Channels != 1 && F.Channels != 2)
    {
        return Refused(FileName, std::to_string(F.Channels) + " channels; mono and stereo are read");
    }
    if (F.Rate < MinFileSampleRate || F.Rate > MaxFileSampleRate)
    {
        return Refused(FileName, "a sample rate of " + std::to_string(F.Rate) + " Hz; from " +
                                     std::to_string(MinFileSampleRate) + " to " +
                                     std::to_string(MaxFileSampleRate) + " Hz are read");
    }
    const uint32 BytesPerSample = F.Bits / 8u;
    if (F.BlockAlign != F.Channels * BytesPerSample)
    {
        return Refused(FileName, "its block align (" + std::to_string(F.BlockAlign) + ") is not channels x " +
                                     std::to_string(BytesPerSample) + " bytes");
    }
    const uint64 Frames = Data.size() / F.BlockAlign;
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
    const char* In = Data.data();
    if (bPcm16)
    {
        for (size_t I = 0; I < Samples.size(); ++I)
        {
            Samples[I] = static_cast<float>(static_cast<int16>(ReadU16(In + 2 * I))) / 32768.f;
        }
    }
    else
    {
        for (size_t I = 0; I < Samples.size(); ++I)
        {
            float Value;
            std::memcpy(&Value, In + 4 * I, 4);
            if (!std::isfinite(Value))
            {
                return Refused(FileName, "sample " + std::to_string(I) + " is not a finite number");
            }
            if (std::fabs(Value) > MaxFloatSample)
            {
                char Text[32];
                std::snprintf(Text, sizeof(Text), "%g", static_cast<double>(Value));
                return Refused(FileName, "sample " + std::to_string(I) + " is " + Text +
                                             ": float samples may reach +-10000 (full scale is 1)");
            }
            Samples[I] = Value;
        }
    }
    return ResampleToMixRate(std::move(Samples), F.Channels, F.Rate);
}
} // namespace Audio
