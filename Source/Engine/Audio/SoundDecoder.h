#pragma once

// Decoding sound files into FSoundBuffer (the mixer's 48 kHz float format), once, when a level
// loads. Read: WAV (RIFF/WAVE; 16-bit PCM or 32-bit float, plain or WAVE_FORMAT_EXTENSIBLE;
// mono or stereo; any rate from 8 to 192 kHz) and Ogg Vorbis (mono or stereo), told apart by
// their first bytes, not by the file's name. Other rates are resampled to 48 kHz by linear
// interpolation.
//
// A file that cannot be played is refused with a message naming it: not a sound file (a foreign
// format), a header that is broken or cut short, a format or channel count not read here, a data
// chunk that runs past the end of the file, samples that are not finite (or float samples beyond
// MaxFloatSample), and sounds longer than MaxSoundSeconds or files larger than MaxSoundFileSize
// (Limit). Decoding allocates only the buffer it returns (and the Vorbis decoder's own memory while
// it runs). A level's long sounds are not decoded here but streamed (SoundLoader.h), and those
// limits do not apply to them.

#include "Engine/Audio/SoundBuffer.h"
#include "Engine/Core/Result.h"

#include <filesystem>
#include <string_view>

namespace Audio
{
// The longest sound decoded (seconds): 5 minutes, 110 MB of stereo floats.
inline constexpr double MaxSoundSeconds = 300.0;
// The largest sound file read (bytes).
inline constexpr size_t MaxSoundFileSize = 64u * 1024u * 1024u;
// The loudest float sample read (full scale is 1): louder ones are no sound but a broken file,
// and within it resampling and mixing stay finite.
inline constexpr float MaxFloatSample = 10000.f;
// The sample rates a file may have (Hz).
inline constexpr uint32 MinFileSampleRate = 8000;
inline constexpr uint32 MaxFileSampleRate = 192000;

// Bytes: the whole file. FileName names it in messages.
TResult<FSoundBuffer> DecodeSound(std::string_view Bytes, std::string_view FileName);
TResult<FSoundBuffer> DecodeWav(std::string_view Bytes, std::string_view FileName);
TResult<FSoundBuffer> DecodeOggVorbis(std::string_view Bytes, std::string_view FileName);

// Reads a regular file (not a FIFO or a device) and decodes it; NotFound for a missing file.
TResult<FSoundBuffer> LoadSoundFile(const std::filesystem::path& Path);

// Interleaved Frames of Channels at Rate (Hz), made into a buffer at Audio::SampleRate.
FSoundBuffer ResampleToMixRate(std::vector<float> Samples, uint32 Channels, uint32 Rate);
} // namespace Audio
