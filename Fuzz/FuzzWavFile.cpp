// The WAV reader: any bytes are a sound in the mixer's format (finite samples, one or two
// channels, whole frames) or one message naming the file, never a crash or a read past the end.
// The same bytes streamed (SoundStream.h: the header at open, the samples in chunks through a
// ring) play the very samples the whole reader made, or are refused as it refused them: at open
// with its message, or, for a sample it refuses, with one failure while they play.

#include "Engine/Audio/SoundDecoder.h"
#include "Engine/Audio/SoundStream.h"
#include "FuzzSupport.h"

#include <cmath>
#include <string_view>
#include <vector>

namespace
{
// Every frame the stream plays, and whether it reported a failure.
std::vector<float> Drain(FSoundStream& Stream, bool& bFailed)
{
    std::vector<float> Out;
    while (!Stream.HasEnded())
    {
        if (const TResult<void> Refilled = Stream.Refill(); !Refilled)
        {
            Fuzz::Check(!bFailed, "a stream's failure is reported once");
            Fuzz::Check(Refilled.GetError().Message.starts_with("Fuzz.wav: "),
                        "a stream's failure names the file");
            bFailed = true;
        }
        uint32 Frames = 4096;
        const float* In = Stream.Peek(Frames);
        Fuzz::Check(Frames > 0 || Stream.HasEnded(), "a refilled stream has frames or has ended");
        Out.insert(Out.end(), In, In + static_cast<size_t>(Frames) * Stream.GetChannels());
        Stream.Consume(Frames);
    }
    return Out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
    const TResult<FSoundBuffer> Sound = Audio::DecodeWav(Bytes, "Fuzz.wav");
    // Streams are opened for WAV bytes only (the Ogg decoder is not fuzzed here).
    const bool bWav = Bytes.starts_with("RIFF") || Bytes.starts_with("RIFX") || Bytes.starts_with("RF64");
    const TResult<std::shared_ptr<const FStreamSource>> Source =
        bWav ? Audio::OpenStreamSource(Bytes, "Fuzz.wav")
             : TResult<std::shared_ptr<const FStreamSource>>(FError{});
    std::vector<float> Streamed;
    bool bStreamFailed = false;
    if (bWav && Source)
    {
        TResult<std::shared_ptr<FSoundStream>> Stream = FSoundStream::Open(Source.GetValue(), false);
        Fuzz::Check(static_cast<bool>(Stream), "a stream source's bytes open");
        Streamed = Drain(*Stream.GetValue(), bStreamFailed);
    }
    if (!Sound)
    {
        Fuzz::Check(Sound.GetError().Message.starts_with("Fuzz.wav: "), "a refusal names the file");
        // (A sound too long to decode whole streams: that is what streams are for.)
        if (bWav && Sound.GetError().Kind != EErrorKind::Limit)
        {
            Fuzz::Check(Source ? bStreamFailed : Source.GetError().Message == Sound.GetError().Message,
                        "a stream is refused as the reader refuses the file");
        }
        return 0;
    }
    const FSoundBuffer& Buffer = Sound.GetValue();
    Fuzz::Check(Buffer.Channels == 1 || Buffer.Channels == 2, "mono or stereo");
    Fuzz::Check(Buffer.Samples.size() % Buffer.Channels == 0 && !Buffer.Samples.empty(), "whole frames");
    for (const float Sample : Buffer.Samples)
    {
        Fuzz::Check(std::isfinite(Sample), "finite samples");
    }
    Fuzz::Check(static_cast<bool>(Source) && !bStreamFailed, "a WAV the reader plays streams");
    Fuzz::Check(Streamed == Buffer.Samples, "a stream plays the reader's samples");
    return 0;
}
