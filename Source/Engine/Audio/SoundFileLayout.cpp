/*
 * Checks the structure of WAV and Ogg files and converts WAV samples to floats. FSoundBytes hides
 * whether the bytes lie in memory or behind a descriptor, so the same checks serve both.
 * ReadWavLayout walks the chunks, collects the format and the place of the data, and judges the
 * format once the walk is over; ConvertWavSamples then works on bytes taken from that data.
 * OggPageProblem hops from page to page by the sizes in their headers. Nothing is shared between
 * calls.
 */
#include "Engine/Audio/SoundFileLayout.h"

#include "Engine/Audio/SoundDecoder.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include <unistd.h>

size_t FSoundBytes::ReadSome(uint64 Offset, void* Into, size_t Count) const
{
    if (Offset >= Size)
    {
        return 0;
    }
    // The test above keeps the subtraction from wrapping. With 100 bytes in all, asking for 20 at
    // offset 90 gives 10.
    Count = static_cast<size_t>(std::min<uint64>(Count, Size - Offset));
    if (Fd < 0)
    {
        std::memcpy(Into, Memory.data() + Offset, Count);
        return Count;
    }
    auto* To = static_cast<char*>(Into);
    size_t Done = 0;
    // pread may deliver less than asked or be interrupted by a signal, so it is repeated until
    // Count is reached. The end of the file and a read error both stop it with a short count,
    // which ReadAt reports as false. It takes its own offset and leaves the descriptor's position
    // alone.
    while (Done < Count)
    {
        const ssize_t Got = pread(Fd, To + Done, Count - Done, static_cast<off_t>(Offset + Done));
        if (Got < 0 && errno == EINTR)
        {
            continue;
        }
        if (Got <= 0)
        {
            break;
        }
        Done += static_cast<size_t>(Got);
    }
    return Done;
}

namespace Audio
{
namespace
{
constexpr uint16 FormatPcm = 1;
constexpr uint16 FormatFloat = 3;
constexpr uint16 FormatExtensible = 0xFFFE;

static_assert(std::endian::native == std::endian::little,
              "the WAV reader reads little-endian fields in place");

uint16 ReadU16(const char* At)
{
    // Copied rather than read through a cast pointer, because a field may lie at an address not
    // aligned for its type.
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

TResult<FWavLayout> ReadWavLayout(const FSoundBytes& Bytes, std::string_view FileName)
{
    const uint64 End = Bytes.GetSize();
    char Head[12] = {};
    const bool bHead = Bytes.ReadAt(0, Head, std::min<uint64>(End, 12));
    const std::string_view Riff(Head, 12);
    // Head starts zeroed and the view always spans 12 bytes, so these comparisons are valid even
    // for a shorter file.
    if (!bHead || End < 12 || !Riff.starts_with("RIFF") || Riff.substr(8, 4) != "WAVE")
    {
        if (Riff.starts_with("RIFX") || Riff.starts_with("RF64"))
        {
            return Refused(FileName,
                           "a big-endian or RF64 WAV file; only little-endian RIFF WAV files are read");
        }
        return Refused(FileName, End < 12 ? "truncated: the file ends inside its RIFF header"
                                          : "not a WAV file (no RIFF/WAVE header)");
    }
    std::optional<FFormat> Format;
    FWavLayout Layout;
    bool bHaveData = false;
    uint64 At = 12;
    // At may end up one past End when an odd last chunk lacks its padding byte. The loop condition
    // stops that before End - At is computed, which would wrap.
    while (At < End)
    {
        char Header[8];
        if (End - At < 8 || !Bytes.ReadAt(At, Header, 8))
        {
            return Refused(FileName,
                           "truncated: the file ends inside a chunk header at byte " + std::to_string(At));
        }
        const std::string_view Id(Header, 4);
        const uint32 Size = ReadU32(Header + 4);
        const uint64 Body = At + 8;
        const uint64 Left = End - Body;
        if (Id == "fmt ")
        {
            if (Size < 16 || Size > Left)
            {
                return Refused(FileName, Size > Left ? "truncated: the file ends inside its 'fmt ' chunk"
                                                     : "its 'fmt ' chunk is too short (" +
                                                           std::to_string(Size) + " bytes; at least 16)");
            }
            char F[40] = {};
            // The fields used lie in the first 40 bytes, so the rest of a longer chunk is skipped
            // unread.
            if (!Bytes.ReadAt(Body, F, std::min<uint32>(Size, 40)))
            {
                return Refused(FileName, "truncated: the file ends inside its 'fmt ' chunk");
            }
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
            // If there are several 'fmt ' chunks, the last one before the data counts. Its values
            // are judged only after the walk, so a damaged chunk on the way is reported before an
            // unsupported format.
            Format = Read;
        }
        else if (Id == "data")
        {
            if (Size > Left)
            {
                return Refused(FileName, "truncated: its data chunk says " + std::to_string(Size) +
                                             " bytes, but the file ends after " + std::to_string(Left));
            }
            Layout.DataOffset = Body;
            Layout.DataSize = Size;
            bHaveData = true;
            // The walk ends at the first data chunk, so whatever follows it is neither read nor
            // checked.
            break;
        }
        else if (Size > Left)
        {
            return Refused(FileName,
                           "truncated: its '" + FString(Id) + "' chunk runs past the end of the file");
        }
        // Chunks start at even offsets: one of 5 bytes is followed by a padding byte that its size
        // does not count, so 6 are skipped.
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
    // GetFrames divides the data size by this value, so it must be the true size of a frame: 4
    // bytes for 16-bit stereo or float mono, 8 for float stereo.
    if (F.BlockAlign != F.Channels * BytesPerSample)
    {
        return Refused(FileName, "its block align (" + std::to_string(F.BlockAlign) + ") is not channels x " +
                                     std::to_string(BytesPerSample) + " bytes");
    }
    Layout.Channels = F.Channels;
    Layout.Rate = F.Rate;
    Layout.bFloat = bFloat32;
    Layout.BlockAlign = F.BlockAlign;
    return Layout;
}

FError NotASoundFile(std::string_view FileName)
{
    return Refused(FileName, "not a sound file this game reads (WAV or Ogg Vorbis): it starts with neither "
                             "'RIFF' nor 'OggS'");
}

// Count is in samples, not frames, so stereo needs two per frame. An empty result means success;
// after a problem, Out holds only the samples before the bad one.
FString ConvertWavSamples(const char* In, size_t Count, bool bFloat, uint64 First, float* Out)
{
    if (!bFloat)
    {
        for (size_t I = 0; I < Count; ++I)
        {
            // The cast to int16 brings back the sign. Dividing by 32768 maps -32768 to exactly -1
            // and 32767 to just under 1.
            Out[I] = static_cast<float>(static_cast<int16>(ReadU16(In + 2 * I))) / 32768.f;
        }
        return {};
    }
    for (size_t I = 0; I < Count; ++I)
    {
        float Value;
        std::memcpy(&Value, In + 4 * I, 4);
        // This has to be tested on its own, as a NaN compares false with everything and would pass
        // the limit below.
        if (!std::isfinite(Value))
        {
            return "sample " + std::to_string(First + I) + " is not a finite number";
        }
        if (std::fabs(Value) > MaxFloatSample)
        {
            char Text[32];
            std::snprintf(Text, sizeof(Text), "%g", static_cast<double>(Value));
            return "sample " + std::to_string(First + I) + " is " + Text +
                   ": float samples may reach +-10000 (full scale is 1)";
        }
        Out[I] = Value;
    }
    return {};
}

// Only headers and segment tables are read, not the sound data, so a long file is checked with few
// reads. Checksums are not compared.
FString OggPageProblem(const FSoundBytes& Bytes)
{
    // A file is a run of pages, each a 27-byte header ("OggS", version 0, flags, granule, serial,
    // sequence, checksum, segment count), its segment table and its segments.
    const uint64 End = Bytes.GetSize();
    uint64 At = 0;
    bool bEnded = false;
    while (At < End)
    {
        // Sized for the largest page header: the segment count is one byte, so the table has at
        // most 255 entries.
        unsigned char Header[27 + 255];
        if (End - At < 27 || !Bytes.ReadAt(At, Header, 27) || std::memcmp(Header, "OggS", 4) != 0)
        {
            return End - At < 27 ? "truncated: the file ends inside an Ogg page header"
                                 : "not an Ogg stream at byte " + std::to_string(At);
        }
        const uint8 Flags = Header[5];
        const uint8 Segments = Header[26];
        // A page without segments passes even at the very end of the file: zero bytes are asked
        // for and zero are read.
        if (End - At - 27 < Segments || !Bytes.ReadAt(At + 27, Header + 27, Segments))
        {
            return "truncated: the file ends inside an Ogg page's segment table";
        }
        // Each table entry is the length of one segment. Two segments of 255 and 10 bytes make a
        // page of 27 + 2 + 265 = 294 bytes.
        uint64 Size = 27u + Segments;
        for (size_t I = 0; I < Segments; ++I)
        {
            Size += Header[27 + I];
        }
        if (Size > End - At)
        {
            return "truncated: its last Ogg page is cut short";
        }
        // Overwritten by every page, so after the loop it tells whether the last one carried the
        // end-of-stream flag.
        bEnded = (Flags & 0x04) != 0;
        // Size is at least 27 and no more than what is left, so the walk always moves forward and
        // never passes End.
        At += Size;
    }
    // An empty file has no pages, leaves bEnded false and is reported as truncated too.
    return bEnded ? FString() : "truncated: the Ogg stream ends without its last page";
}
} // namespace Audio
