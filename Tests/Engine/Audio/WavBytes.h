/*
 * Builds RIFF/WAVE images in memory as byte strings, so a test controls every header field. The
 * chunk builders return a tag, a length and a payload, the sample packers make that payload, and
 * the outer wrapper measures whatever joined chunks it is given. A whole-file helper runs that
 * path for consistent headers, while the fixture reader returns bytes from disk instead.
 */
#pragma once

// WAV files written byte by byte for the audio tests (a header may be broken on purpose), and the
// Ogg Vorbis fixtures of Files/.

#include "Engine/Core/CoreTypes.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <vector>

namespace AudioTest::WavBytes
{
inline void PutU16(FString& Out, uint16 Value)
{
    Out += static_cast<char>(Value & 0xFF);
    Out += static_cast<char>(Value >> 8);
}

inline void PutU32(FString& Out, uint32 Value)
{
    // Shifting rather than copying memory gives little-endian output on any host: 48000 (0xBB80)
    // becomes 80 BB 00 00.
    for (int I = 0; I < 4; ++I)
    {
        Out += static_cast<char>((Value >> (8 * I)) & 0xFF);
    }
}

struct FWavFormat
{
    uint16 Tag = 1;
    uint16 Channels = 1;
    uint32 Rate = 48000;
    uint16 Bits = 16;
    // Left empty, it is derived from Channels and Bits; a set value is written as given, even if
    // it contradicts them.
    std::optional<uint16> BlockAlign;
};

// A 16-byte 'fmt ' chunk.
inline FString FmtChunk(const FWavFormat& Format)
{
    FString Chunk = "fmt ";
    PutU32(Chunk, 16);
    PutU16(Chunk, Format.Tag);
    PutU16(Chunk, Format.Channels);
    PutU32(Chunk, Format.Rate);
    const uint16 Align = Format.BlockAlign.value_or(static_cast<uint16>(Format.Channels * Format.Bits / 8));
    // The byte rate follows Align, so an overridden BlockAlign changes both fields. The defaults
    // give 48000 * 2 = 96000.
    PutU32(Chunk, Format.Rate * Align);
    PutU16(Chunk, Align);
    PutU16(Chunk, Format.Bits);
    return Chunk;
}

// ClaimedSize changes only the length field, so the header can promise more or fewer bytes than
// follow.
inline FString DataChunk(const FString& Bytes, std::optional<uint32> ClaimedSize = std::nullopt)
{
    FString Chunk = "data";
    PutU32(Chunk, ClaimedSize.value_or(static_cast<uint32>(Bytes.size())));
    return Chunk + Bytes;
}

inline FString Riff(const FString& Chunks)
{
    FString File = "RIFF";
    // The RIFF size leaves out its own 8-byte header but counts the 4 bytes of "WAVE".
    PutU32(File, static_cast<uint32>(4 + Chunks.size()));
    return File + "WAVE" + Chunks;
}

inline FString Pcm16(std::initializer_list<int16> Values)
{
    FString Bytes;
    for (const int16 V : Values)
    {
        PutU16(Bytes, static_cast<uint16>(V));
    }
    return Bytes;
}

inline FString Floats(std::initializer_list<float> Values)
{
    FString Bytes;
    for (const float V : Values)
    {
        char Raw[4];
        std::memcpy(Raw, &V, 4);
        Bytes.append(Raw, 4);
    }
    return Bytes;
}

inline FString ReadFixture(const char* Name)
{
    std::ifstream In(std::filesystem::path(UMBRIX_AUDIO_TEST_FILES) / Name, std::ios::binary);
    std::ostringstream Text;
    // A file that cannot be opened yields an empty string, not an error.
    Text << In.rdbuf();
    return Text.str();
}

// A whole WAV file of Samples (interleaved), 16-bit PCM or 32-bit float.
inline FString WavFile(uint16 Channels, uint32 Rate, bool bFloat, const std::vector<float>& Samples)
{
    FWavFormat Format;
    Format.Channels = Channels;
    Format.Rate = Rate;
    // Format tag 3 is IEEE float and 1 is integer PCM.
    Format.Tag = bFloat ? 3 : 1;
    Format.Bits = bFloat ? 32 : 16;
    FString Data;
    for (const float Sample : Samples)
    {
        if (bFloat)
        {
            char Raw[4];
            std::memcpy(Raw, &Sample, 4);
            Data.append(Raw, 4);
        }
        else
        {
            // Samples must lie in [-1, 1]. The cast drops the fraction: 0.5 gives 16383, and -1
            // gives -32767.
            PutU16(Data, static_cast<uint16>(static_cast<int16>(Sample * 32767.f)));
        }
    }
    return Riff(FmtChunk(Format) + DataChunk(Data));
}
} // namespace AudioTest::WavBytes
