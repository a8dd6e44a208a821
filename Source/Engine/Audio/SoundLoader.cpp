#include "Engine/Audio/SoundLoader.h"

#include "Engine/Audio/SoundDecoder.h"

double FLoadedSound::GetSeconds() const
{
    return Buffer ? Buffer->GetSeconds() : Stream ? Stream->GetSeconds() : 0.0;
}

namespace Audio
{
namespace
{
// A sound the stream source says is long streams; every other sound (short, or one the stream
// source cannot read) is decoded whole, which gives it its sound or its refusal.
template <typename FDecodeWhole>
TResult<FLoadedSound> Load(TResult<std::shared_ptr<const FStreamSource>> Source,
                           const FDecodeWhole& DecodeWhole)
{
    FLoadedSound Loaded;
    if (Source && Source.GetValue()->GetSeconds() > StreamAboveSeconds)
    {
        Loaded.Stream = std::move(Source.GetValue());
        return Loaded;
    }
    TResult<FSoundBuffer> Decoded = DecodeWhole();
    if (!Decoded)
    {
        return Decoded.GetError();
    }
    Loaded.Buffer = std::make_shared<const FSoundBuffer>(std::move(Decoded.GetValue()));
    return Loaded;
}
} // namespace

TResult<FLoadedSound> LoadSound(const std::filesystem::path& Path)
{
    return Load(OpenStreamSource(Path), [&Path] { return LoadSoundFile(Path); });
}

TResult<FLoadedSound> LoadSound(std::string_view Bytes, std::string_view FileName)
{
    return Load(OpenStreamSource(Bytes, FileName), [&] { return DecodeSound(Bytes, FileName); });
}
} // namespace Audio
