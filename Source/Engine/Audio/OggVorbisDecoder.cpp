// Ogg Vorbis: the decoder (VorbisDecoder.h) and a whole file decoded at once (DecodeOggVorbis).

#include "Engine/Audio/SoundDecoder.h"
#include "Engine/Audio/SoundFileLayout.h"
#include "Engine/Audio/VorbisDecoder.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include <cmath>

// Open uses this for a failed open and GetProblem for an error met later. Every code gives some
// text, since an empty string from GetProblem means that nothing went wrong.
FString FVorbisDecoder::DescribeError(int Code)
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

// Reads from File when it is given, otherwise from Bytes, which stb_vorbis decodes in place, so
// they must outlive the decoder. Once the opening loop is done the decoder owns File: each later
// refusal destroys the decoder, which closes the file, so the caller must not close it again.
TResult<std::unique_ptr<FVorbisDecoder>> FVorbisDecoder::Open(std::string_view Bytes, FILE* File,
                                                              size_t First, std::string_view FileName)
{
    const FString Name(FileName);
    // The memory open takes its length as an int, which a larger size would not fit. A File passes
    // no length and skips this check.
    if (File == nullptr && Bytes.size() > static_cast<size_t>(INT32_MAX))
    {
        return FError{EErrorKind::Limit, Name + ": the file is too large"};
    }
    std::unique_ptr<FVorbisDecoder> Decoder(new FVorbisDecoder);
    int Error = 0;
    // Starting from S, the larger of First and FirstMemory, the tries use S, 4S, 16S and so on up
    // to MaxMemory, and only a lack of memory leads to another one. Testing Vorbis as well ends
    // the loop on a working open even if Error still held the failure of a smaller try.
    for (size_t Size = std::max(First, FirstMemory); Size <= MaxMemory && Decoder->Vorbis == nullptr;
         Size *= 4)
    {
        // stb_vorbis builds its whole state inside this block. It can be replaced here because the
        // previous try left no decoder, but after a working open Memory must not be resized or
        // moved elsewhere.
        Decoder->Memory.assign(Size, '\0');
        stb_vorbis_alloc Block{Decoder->Memory.data(), static_cast<int>(Decoder->Memory.size())};
        if (File != nullptr)
        {
            // Not handed over to stb_vorbis (close_on_free 0): an open that needs a bigger block
            // reads the file again from its start.
            std::rewind(File);
            Decoder->Vorbis = stb_vorbis_open_file(File, 0, &Error, &Block);
        }
        else
        {
            Decoder->Vorbis = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(Bytes.data()),
                                                     static_cast<int>(Bytes.size()), &Error, &Block);
        }
        if (Error != VORBIS_outofmem)
        {
            break;
        }
    }
    // Closed with the decoder, whether the open worked or not.
    Decoder->OwnedFile = File;
    if (Decoder->Vorbis == nullptr)
    {
        return FError{EErrorKind::Invalid, Name + ": " + DescribeError(Error)};
    }
    const stb_vorbis_info Info = stb_vorbis_get_info(Decoder->Vorbis);
    if (Info.channels != 1 && Info.channels != 2)
    {
        return FError{EErrorKind::Invalid,
                      Name + ": " + std::to_string(Info.channels) + " channels; mono and stereo are read"};
    }
    if (Info.sample_rate < Audio::MinFileSampleRate || Info.sample_rate > Audio::MaxFileSampleRate)
    {
        return FError{EErrorKind::Invalid, Name + ": a sample rate of " + std::to_string(Info.sample_rate) +
                                               " Hz; from " + std::to_string(Audio::MinFileSampleRate) +
                                               " to " + std::to_string(Audio::MaxFileSampleRate) +
                                               " Hz are read"};
    }
    Decoder->Channels = static_cast<uint32>(Info.channels);
    Decoder->Rate = Info.sample_rate;
    return Decoder;
}

// The stream is closed first, since it still refers to the file and to Memory, which is released
// only after this body. stb_vorbis was told not to close the file, so that is done here.
FVorbisDecoder::~FVorbisDecoder()
{
    if (Vorbis != nullptr)
    {
        stb_vorbis_close(Vorbis);
    }
    if (OwnedFile != nullptr)
    {
        std::fclose(OwnedFile);
    }
}

uint64 FVorbisDecoder::GetLengthFrames() const
{
    return stb_vorbis_stream_length_in_samples(Vorbis);
}

// Gives at most 1,048,576 frames a call, so that the count of floats (2,097,152 for stereo) fits
// an int; a caller wanting more calls again. 0 means the end or an error, which GetProblem tells
// apart.
uint32 FVorbisDecoder::Read(float* Out, uint32 Frames)
{
    const int Most = static_cast<int>(std::min<uint32>(Frames, 1u << 20));
    const int Got = stb_vorbis_get_samples_float_interleaved(Vorbis, static_cast<int>(Channels), Out,
                                                             Most * static_cast<int>(Channels));
    return Got > 0 ? static_cast<uint32>(Got) : 0u;
}

bool FVorbisDecoder::Rewind()
{
    return stb_vorbis_seek_start(Vorbis) != 0;
}

// Asking stb_vorbis for its error also clears it, so a second call in a row finds nothing: keep
// the first answer.
FString FVorbisDecoder::GetProblem() const
{
    const int Late = stb_vorbis_get_error(Vorbis);
    return Late != VORBIS__no_error && Late != VORBIS_need_more_data ? DescribeError(Late) : FString();
}

namespace Audio
{
TResult<FSoundBuffer> DecodeOggVorbis(std::string_view Bytes, std::string_view FileName)
{
    const FString Name(FileName);
    if (Bytes.size() > static_cast<size_t>(INT32_MAX))
    {
        return FError{EErrorKind::Limit, Name + ": the file is too large"};
    }
    if (const FString Problem = OggPageProblem(FSoundBytes(Bytes)); !Problem.empty())
    {
        return FError{EErrorKind::Invalid, Name + ": " + Problem};
    }
    TResult<std::unique_ptr<FVorbisDecoder>> Opened =
        FVorbisDecoder::Open(Bytes, nullptr, FVorbisDecoder::FirstMemory, FileName);
    if (!Opened)
    {
        return Opened.GetError();
    }
    FVorbisDecoder& Decoder = *Opened.GetValue();
    const uint32 Channels = Decoder.GetChannels();
    // Decoded in blocks up to the length limit, whatever the stream's pages claim.
    const auto MaxFrames = static_cast<uint64>(MaxSoundSeconds * Decoder.GetRate());
    std::vector<float> Samples;
    constexpr uint32 BlockFrames = 4096;
    for (;;)
    {
        // Each pass adds room for a full block, then cuts it back to what was decoded. In stereo a
        // block is 8192 floats; if Read gives 1000 frames, 2000 floats stay. The cut comes before
        // the test for 0, so the last, empty read leaves no silent tail.
        const size_t Had = Samples.size();
        Samples.resize(Had + static_cast<size_t>(BlockFrames) * Channels);
        const uint32 Got = Decoder.Read(Samples.data() + Had, BlockFrames);
        Samples.resize(Had + static_cast<size_t>(Got) * Channels);
        if (Got == 0)
        {
            break;
        }
        // At 44100 Hz the limit is 13,230,000 frames. It is tested after every block, so at most
        // 4096 frames too many are held before the refusal.
        if (Samples.size() / Channels > MaxFrames)
        {
            return FError{EErrorKind::Limit, Name + ": longer than the " +
                                                 std::to_string(static_cast<int>(MaxSoundSeconds)) +
                                                 " s a sound may last"};
        }
    }
    if (const FString Problem = Decoder.GetProblem(); !Problem.empty())
    {
        return FError{EErrorKind::Invalid, Name + ": " + Problem};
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
    return ResampleToMixRate(std::move(Samples), Channels, Decoder.GetRate());
}
} // namespace Audio
