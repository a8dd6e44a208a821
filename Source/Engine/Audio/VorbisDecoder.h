#pragma once

// FVorbisDecoder: an Ogg Vorbis stream decoded by stb_vorbis's pull API (libstb-dev), from bytes
// in memory or from an open file. stb_vorbis is third-party C compiled in a file of its own
// (StbVorbis.cpp holds its implementation, with its warnings silenced there only); this header
// keeps it out of everything else.
//
// The decoder works in a block of memory given to it (stb_vorbis_alloc) rather than through
// malloc: its own allocations leak when a stream is refused half way through its headers, the
// block caps what a hostile file can make it take, and once open it decodes without allocating.

#include "Engine/Core/Result.h"

#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

struct stb_vorbis;

class FVorbisDecoder
{
public:
    // The first block tried, and the largest: the block grows four times each time the decoder
    // says it is too small.
    static constexpr size_t FirstMemory = 256u * 1024u;
    static constexpr size_t MaxMemory = 16u * 1024u * 1024u;

    // Opens the stream in Bytes, or in File when File is not null (the decoder closes it). Memory:
    // the block to try first (the size an earlier open found enough). Refused (Invalid, FileName
    // named) when its headers are broken or it is neither mono nor stereo at a rate that is read.
    static TResult<std::unique_ptr<FVorbisDecoder>> Open(std::string_view Bytes, FILE* File, size_t Memory,
                                                         std::string_view FileName);
    ~FVorbisDecoder();
    FVorbisDecoder(const FVorbisDecoder&) = delete;
    FVorbisDecoder& operator=(const FVorbisDecoder&) = delete;

    uint32 GetChannels() const { return Channels; }
    uint32 GetRate() const { return Rate; }
    size_t GetMemorySize() const { return Memory.size(); }
    // Frames the stream holds, as its last page says (0: unknown).
    uint64 GetLengthFrames() const;

    // Up to Frames interleaved frames into Out; 0 at the stream's end (or when it fails).
    uint32 Read(float* Out, uint32 Frames);
    // Back to the first frame; false when the file cannot be read there.
    bool Rewind();
    // What went wrong while decoding (a broken or missing page), or nothing.
    FString GetProblem() const;

    // The message of one of stb_vorbis's error codes.
    static FString DescribeError(int Code);

private:
    FVorbisDecoder() = default;

    std::vector<char> Memory;
    stb_vorbis* Vorbis = nullptr;
    FILE* OwnedFile = nullptr;
    uint32 Channels = 0;
    uint32 Rate = 0;
};
