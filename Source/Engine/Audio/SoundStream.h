#pragma once

// Streamed sounds: a long sound is not decoded whole when its level loads but played from its
// file, decoded a little ahead of the mixer into a fixed ring of frames per voice.
//
// FStreamSource is what a level's load learns of such a file (OpenStreamSource): its format,
// channels, rate and length, checked as far as that can be done without decoding it (the WAV
// header and its data chunk's bounds; every Ogg page's header, so a file cut short is refused at
// load). It holds no samples.
//
// FSoundStream is one voice playing a source: its own decoder (stb_vorbis's pull API over the file
// or an embedded file's bytes; a WAV file read in chunks), the whole decoder's resampling to
// 48 kHz done frame by frame in the same arithmetic (a stream plays the very samples
// DecodeSound would have made), and a single-producer single-consumer ring of StreamRingFrames
// frames. The game thread decodes ahead (Refill, from FAudioEngine::Update, once per tick, so an
// offline render is the same on every run); the mixer's thread takes frames out (Peek, Consume)
// without a lock and without allocating. A looping stream goes back to the file's start when a
// pass ends and goes on writing into the ring, so the loop's last frame is followed by its first
// with nothing in between.
//
// Memory. A stream holds its ring (StreamRingFrames x channels floats: 256 KiB mono, 512 KiB
// stereo), the Vorbis decoder's working block (the size that was enough at load: 256 KiB for the
// files tried, at most FVorbisDecoder::MaxMemory) and an input window of StreamInputFrames frames
// when the file is not at 48 kHz, whatever the file's length (805 KiB in all for a stereo Ogg
// track at 44.1 kHz); opening one allocates those, and nothing is allocated after that.
//
// A file that fails part way (cut short since the load, a broken Vorbis packet, a float sample out
// of range) ends the stream after the frames decoded before the fault; Refill returns the error
// once, naming the file.

#include "Engine/Audio/AudioFormat.h"
#include "Engine/Core/Result.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace Audio
{
// Frames a stream's ring holds: more than the most frames one tick may bring (a tick is at most
// 1 s, 48,001 frames with the carried fraction), so that an offline render never waits for
// decoding; 1.37 s of sound decoded ahead for a device.
inline constexpr uint32 StreamRingFrames = 65536;
// Frames at the file's rate read at a time (into a stream's input window, or a WAV file's raw
// samples).
inline constexpr uint32 StreamInputFrames = 4096;
} // namespace Audio

enum class EStreamFormat : uint8
{
    Wav,
    OggVorbis,
};

struct FStreamSource
{
    // Named in messages (the path as the level gave it, or the embedded file's name).
    FString FileName;
    // The file on disk; empty for an embedded file, whose bytes are Bytes (alive as long as the
    // program).
    std::filesystem::path Path;
    std::string_view Bytes;

    EStreamFormat Format = EStreamFormat::Wav;
    uint32 Channels = 1;
    // The file's own rate, and its length at that rate.
    uint32 FileRate = Audio::SampleRate;
    uint64 FileFrames = 0;
    // WAV: where the samples start and how they are stored (16-bit PCM or 32-bit float).
    uint64 DataOffset = 0;
    bool bFloatSamples = false;
    // Ogg Vorbis: the working memory its decoder needs (bytes).
    size_t DecoderMemory = 0;

    // Whether a failure of this file has been reported (game thread only): once per source.
    mutable bool bFailureReported = false;

    // Frames at the mix rate, as DecodeSound would make them.
    uint64 GetFrames() const;
    double GetSeconds() const { return static_cast<double>(GetFrames()) / Audio::SampleRate; }
};

namespace Audio
{
// A sound file on disk, or an embedded file's bytes (FileName names it), made into a stream
// source; a file that cannot be streamed is refused with the file named, as DecodeSound refuses
// it.
TResult<std::shared_ptr<const FStreamSource>> OpenStreamSource(const std::filesystem::path& Path);
TResult<std::shared_ptr<const FStreamSource>> OpenStreamSource(std::string_view Bytes,
                                                               std::string_view FileName);
} // namespace Audio

class FSoundStream
{
public:
    // Opens Source's file for one voice (Io or Invalid when it cannot be opened again).
    static TResult<std::shared_ptr<FSoundStream>> Open(std::shared_ptr<const FStreamSource> Source,
                                                       bool bLooping);
    ~FSoundStream();
    FSoundStream(const FSoundStream&) = delete;
    FSoundStream& operator=(const FSoundStream&) = delete;

    const FStreamSource& GetSource() const { return *Source; }
    uint32 GetChannels() const { return Channels; }

    // Game thread: decodes until the ring is full or the stream has ended. An error (once, the
    // file named) when the file fails; the stream then ends after the frames decoded before it.
    TResult<void> Refill();

    // Mixer thread: the frames ready to play from the read position that lie in one piece of the
    // ring (Frames: at most those asked for, fewer at the ring's wrap or when decoding is behind).
    const float* Peek(uint32& Frames) const;
    // Mixer thread: Frames of those Peek gave have been played.
    void Consume(uint32 Frames);
    // Mixer thread: every frame the stream will ever have has been played (a one-shot at its end,
    // or a stream whose file failed).
    bool HasEnded() const;

private:
    struct FDecoder;

    FSoundStream(std::shared_ptr<const FStreamSource> InSource, bool bInLooping);
    // Up to Frames frames at the mix rate into Out; fewer only where the pass ends or the file
    // fails (Failure set).
    uint32 Produce(float* Out, uint32 Frames);
    // Up to Frames frames at the file's rate into Out, counting FileFramesRead; fewer only at the
    // pass's end or when the file fails.
    uint32 ReadFile(float* Out, uint32 Frames);
    // Makes the input window hold file frames First .. Last (inclusive); false when the file fails.
    bool Window(uint64 First, uint64 Last);
    bool Rewind();

    std::shared_ptr<const FStreamSource> Source;
    std::unique_ptr<FDecoder> Decoder;
    uint32 Channels = 1;
    bool bLooping = false;
    uint64 PassFrames = 0;

    // The pass under way: the next mix-rate frame to make, and the file frames read so far.
    uint64 OutFrame = 0;
    uint64 FileFramesRead = 0;
    // The input window: file frames InputFirst .. InputFirst + InputCount.
    std::vector<float> Input;
    uint64 InputFirst = 0;
    uint32 InputCount = 0;
    FString Failure;
    bool bFailureTaken = false;

    // The ring: frames Written - Read .. Written are ready; the game thread owns Written and
    // bWriterDone, the mixer Read.
    std::vector<float> Ring;
    std::atomic<uint64> Written{0};
    std::atomic<uint64> Read{0};
    std::atomic<bool> bWriterDone{false};
};
