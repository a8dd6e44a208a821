// The WAV reader: any bytes are a sound in the mixer's format (finite samples, one or two
// channels, whole frames) or one message naming the file, never a crash or a read past the end.

#include "Engine/Audio/SoundDecoder.h"
#include "FuzzSupport.h"

#include <cmath>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
    const TResult<FSoundBuffer> Sound = Audio::DecodeWav(Bytes, "Fuzz.wav");
    if (!Sound)
    {
        Fuzz::Check(Sound.GetError().Message.starts_with("Fuzz.wav: "), "a refusal names the file");
        return 0;
    }
    const FSoundBuffer& Buffer = Sound.GetValue();
    Fuzz::Check(Buffer.Channels == 1 || Buffer.Channels == 2, "mono or stereo");
    Fuzz::Check(Buffer.Samples.size() % Buffer.Channels == 0 && !Buffer.Samples.empty(), "whole frames");
    for (const float Sample : Buffer.Samples)
    {
        Fuzz::Check(std::isfinite(Sample), "finite samples");
    }
    return 0;
}
