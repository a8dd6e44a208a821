#pragma once

// Loading a sound a level names: decoded whole into memory (SoundDecoder.h), or, for a long
// sound, streamed from its file while it plays (SoundStream.h).
//
// Which sounds stream: those longer than StreamAboveSeconds, whatever their class and whether
// they loop. Length is what makes a sound expensive to hold (a minute of stereo floats is 23 MB),
// and it is a property of the file alone, so no level has to say it and a long one-shot (a
// speech) is spared as a music loop is; short sounds, played often and many at a time (steps,
// impacts), cost no decoding while they play. A streamed sound has no length limit (MaxSoundSeconds
// bounds only what is decoded whole): each voice playing it holds a fixed ring instead
// (SoundStream.h, "Memory").

#include "Engine/Audio/SoundBuffer.h"
#include "Engine/Audio/SoundStream.h"
#include "Engine/Core/Result.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace Audio
{
// Sounds longer than this (seconds) are streamed.
inline constexpr double StreamAboveSeconds = 20.0;
} // namespace Audio

// A loaded sound: its samples (Buffer) or the file it streams from (Stream); one of the two.
struct FLoadedSound
{
    std::shared_ptr<const FSoundBuffer> Buffer;
    std::shared_ptr<const FStreamSource> Stream;

    double GetSeconds() const;
};

namespace Audio
{
// A file on disk, or an embedded file's bytes (alive as long as the program) named FileName.
// Refused with the file named as LoadSoundFile and DecodeSound refuse it.
TResult<FLoadedSound> LoadSound(const std::filesystem::path& Path);
TResult<FLoadedSound> LoadSound(std::string_view Bytes, std::string_view FileName);
} // namespace Audio
