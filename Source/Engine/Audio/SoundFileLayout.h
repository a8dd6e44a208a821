#pragma once

// The layout of a sound file, read without its samples: the rules a WAV header and an Ogg file's
// pages must follow, in one place for the whole decoders (DecodeWav, DecodeOggVorbis) and for the
// streams (SoundStream.h), which read a file's header at load and its samples later.
//
// FSoundBytes is where the bytes come from: memory (a file read whole, an embedded file) or an
// open file descriptor (read where wanted with pread, so a long file is walked without being held).

#include "Engine/Core/Result.h"

#include <string_view>

class FSoundBytes
{
public:
    explicit FSoundBytes(std::string_view InMemory) : Memory(InMemory), Size(InMemory.size()) {}
    // A file of Size bytes open as Fd (not owned).
    FSoundBytes(int InFd, uint64 InSize) : Fd(InFd), Size(InSize) {}

    uint64 GetSize() const { return Size; }
    // Count bytes at Offset into Into; false when the file holds fewer there (it was cut short).
    bool ReadAt(uint64 Offset, void* Into, size_t Count) const
    {
        return ReadSome(Offset, Into, Count) == Count;
    }
    // Up to Count bytes at Offset into Into: the bytes read (fewer where the file ends).
    size_t ReadSome(uint64 Offset, void* Into, size_t Count) const;

private:
    std::string_view Memory;
    int Fd = -1;
    uint64 Size = 0;
};

namespace Audio
{
// A WAV file's playable layout: 16-bit PCM or 32-bit float, mono or stereo, a rate that is read,
// and a data chunk inside the file holding at least one frame.
struct FWavLayout
{
    uint16 Channels = 0;
    uint32 Rate = 0;
    bool bFloat = false;
    uint16 BlockAlign = 0;
    uint64 DataOffset = 0;
    uint64 DataSize = 0;

    uint64 GetFrames() const { return BlockAlign == 0 ? 0 : DataSize / BlockAlign; }
};

// Walks the RIFF chunks up to the data chunk, checking every size against what is left of the
// file; refused (Invalid, FileName named) as the WAV reader refuses a file.
TResult<FWavLayout> ReadWavLayout(const FSoundBytes& Bytes, std::string_view FileName);

// The refusal of a file that is neither WAV nor Ogg.
FError NotASoundFile(std::string_view FileName);

// Count samples of a WAV file's data (16-bit PCM, or 32-bit float when bFloat) into floats; the
// first is sample number First of the data (for messages). What is wrong with them (a float
// sample that is not finite or beyond MaxFloatSample), or nothing.
FString ConvertWavSamples(const char* In, size_t Count, bool bFloat, uint64 First, float* Out);

// What is wrong with the Ogg pages of a file (every page whole, the last one flagged as the
// stream's end), or nothing. The Vorbis decoder plays whatever pages it has, so a file cut short
// is caught here.
FString OggPageProblem(const FSoundBytes& Bytes);
} // namespace Audio
