// Ogg Vorbis files, decoded with stb_vorbis (libstb-dev). stb_vorbis is third-party C compiled
// in a file of its own (StbVorbis.cpp holds its implementation, with its warnings silenced there
// only); this file sees its declarations alone.
//
// The decoder works in a block of memory given to it (stb_vorbis_alloc) rather than through
// malloc: its own allocations leak when a stream is refused half way through its headers, and
// the block caps what a hostile file can make it take (MaxDecoderMemory).

#include "Engine/Audio/SoundDecoder.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include <cmath>
#include <memory>
#include <vector>

namespace Audio
{
namespace
{
FString VorbisError(int Code)
{
    switch (Code)
    {
    case VORBIS_unexpected_eof:
        return "truncated: the Vorbis stream ends early";
    case VORBIS_outofmem:
        return "the Vorbis decoder ran out of memory";
    case VORBIS_feature_not_supported:
        return "the Vorbis stream uses a feature not read here (floor 0)";
    case VORBIS_too_many_channels:
        return "the Vorbis stream has more channels than the decoder reads";
    case VORBIS_invalid_setup:
        return "a broken Vorbis setup header";
    case VORBIS_missing_capture_pattern:
    case VORBIS_invalid_first_page:
    case VORBIS_invalid_stream_structure_version:
        return "not an Ogg Vorbis stream (a broken or foreign first page)";
    default:
        return "a broken Ogg Vorbis stream (decoder error " + std::to_string(Code) + ")";
    }
}

struct FCloseVorbis
{
    void operator()(stb_vorbis* Vorbis) const { stb_vorbis_close(Vorbis); }
};

// What is wrong with the Ogg pages of a file, or nothing: a file is a run of pages, each a 27-byte
// header ("OggS", version 0, flags, granule, serial, sequence, checksum, segment count), its
// segment table and its segments, the last page flagged as the stream's end. The decoder plays
// whatever pages it has, so a file cut short is caught here.
FString PageProblem(std::string_view Bytes)
{
    size_t At = 0;
    bool bEnded = false;
    while (At < Bytes.size())
    {
        if (Bytes.size() - At < 27 || Bytes.substr(At, 4) != "OggS")
        {
            return Bytes.size() - At < 27 ? "truncated: the file ends inside an Ogg page header"
                                          : "not an Ogg stream at byte " + std::to_string(At);
        }
        const auto Flags = static_cast<uint8>(Bytes[At + 5]);
        const auto Segments = static_cast<uint8>(Bytes[At + 26]);
        if (Bytes.size() - At - 27 < Segments)
        {
            return "truncated: the file ends inside an Ogg page's segment table";
        }
        size_t Size = 27 + Segments;
        for (size_t I = 0; I < Segments; ++I)
        {
            Size += static_cast<uint8>(Bytes[At + 27 + I]);
        }
        if (Size > Bytes.size() - At)
        {
            return "truncated: its last Ogg page is cut short";
        }
        bEnded = (Flags & 0x04) != 0;
        At += Size;
    }
    return bEnded ? FString() : "truncated: the Ogg stream ends without its last page";
}

// The decoder's working memory: tried from the first size up, four times larger each time the
// decoder says it is too small.
constexpr size_t FirstDecoderMemory = 256u * 1024u;
constexpr size_t MaxDecoderMemory = 16u * 1024u * 1024u;
} // namespace

TResult<FSoundBuffer> DecodeOggVorbis(std::string_view Bytes, std::string_view FileName)
{
    const FString Name(FileName);
    if (Bytes.size() > static_cast<size_t>(INT32_MAX))
    {
        return FError{EErrorKind::Limit, Name + ": the file is too large"};
    }
    if (const FString Problem = PageProblem(Bytes); !Problem.empty())
    {
        return FError{EErrorKind::Invalid, Name + ": " + Problem};
    }
    int Error = 0;
    std::vector<char> Memory;
    std::unique_ptr<stb_vorbis, FCloseVorbis> Vorbis;
    for (size_t Size = FirstDecoderMemory; Size <= MaxDecoderMemory && !Vorbis; Size *= 4)
    {
        Memory.assign(Size, '\0');
        stb_vorbis_alloc Block{Memory.data(), static_cast<int>(Memory.size())};
        Vorbis.reset(stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(Bytes.data()),
                                            static_cast<int>(Bytes.size()), &Error, &Block));
        if (Error != VORBIS_outofmem)
        {
            break;
        }
    }
    if (!Vorbis)
    {
        return FError{EErrorKind::Invalid, Name + ": " + VorbisError(Error)};
    }
    const stb_vorbis_info Info = stb_vorbis_get_info(Vorbis.get());
    if (Info.channels != 1 && Info.channels != 2)
    {
        return FError{EErrorKind::Invalid,
                      Name + ": " + std::to_string(Info.channels) + " channels; mono and stereo are read"};
    }
    if (Info.sample_rate < MinFileSampleRate || Info.sample_rate > MaxFileSampleRate)
    {
        return FError{EErrorKind::Invalid, Name + ": a sample rate of " + std::to_string(Info.sample_rate) +
                                               " Hz; from " + std::to_string(MinFileSampleRate) + " to " +
                                               std::to_string(MaxFileSampleRate) + " Hz are read"};
    }
    const auto Channels = static_cast<uint32>(Info.channels);
    // Decoded in blocks up to the length limit, whatever the stream's pages claim.
    const auto MaxFrames = static_cast<uint64>(MaxSoundSeconds * Info.sample_rate);
    std::vector<float> Samples;
    constexpr int BlockFrames = 4096;
    for (;;)
    {
        const size_t Had = Samples.size();
        Samples.resize(Had + static_cast<size_t>(BlockFrames) * Channels);
        const int Got = stb_vorbis_get_samples_float_interleaved(
            Vorbis.get(), Info.channels, Samples.data() + Had, BlockFrames * Info.channels);
        Samples.resize(Had + static_cast<size_t>(Got) * Channels);
        if (Got <= 0)
        {
            break;
        }
        if (Samples.size() / Channels > MaxFrames)
        {
            return FError{EErrorKind::Limit, Name + ": longer than the " +
                                                 std::to_string(static_cast<int>(MaxSoundSeconds)) +
                                                 " s a sound may last"};
        }
    }
    if (const int Late = stb_vorbis_get_error(Vorbis.get());
        Late != VORBIS__no_error && Late != VORBIS_need_more_data)
    {
        return FError{EErrorKind::Invalid, Name + ": " + VorbisError(Late)};
    }
    if (Samples.empty())
    {
        return FError{EErrorKind::Invalid, Name + ": the Vorbis stream holds no sound"};
    }
    for (float& Sample : Samples)
    {
        // The decoder's output is finite for any input; kept so for the mixer all the same.
        Sample = std::isfinite(Sample) ? Sample : 0.f;
    }
    return ResampleToMixRate(std::move(Samples), Channels, Info.sample_rate);
}
} // namespace Audio
