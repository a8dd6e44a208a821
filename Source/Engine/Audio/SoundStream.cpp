/*
 * Turns a WAV or Ogg Vorbis file, on disk or in memory, into a checked description, then plays
 * that description as mix-rate frames through a ring shared by two threads. Loading ends in
 * MakeSource; each voice later opens the file again for itself. Refill drives the decoding:
 * Produce makes the frames, taking them from ReadFile directly, or through Window when the rates
 * differ. The mixer calls Peek, then Consume for what it used, and the two sides meet only in the
 * atomics Written, Read and bWriterDone. Once Failure is set, ReadFile reads nothing more and
 * Refill ends the stream.
 */
#include "Engine/Audio/SoundStream.h"

#include "Engine/Audio/SoundDecoder.h"
#include "Engine/Audio/SoundFileLayout.h"
#include "Engine/Audio/VorbisDecoder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
FError Refused(std::string_view FileName, const FString& Why)
{
    return {EErrorKind::Invalid, FString(FileName) + ": " + Why};
}

// A descriptor closed when it goes.
struct FDescriptor
{
    int Fd = -1;
    FDescriptor() = default;
    explicit FDescriptor(int InFd) : Fd(InFd) {}
    // The moved-from descriptor becomes -1, so the number is closed once, by its last holder.
    FDescriptor(FDescriptor&& Other) noexcept : Fd(std::exchange(Other.Fd, -1)) {}
    FDescriptor& operator=(FDescriptor&& Other) noexcept
    {
        // The swap hands the old descriptor to Other, whose destructor closes it.
        std::swap(Fd, Other.Fd);
        return *this;
    }
    ~FDescriptor()
    {
        if (Fd >= 0)
        {
            close(Fd);
        }
    }
};

// Opens a regular file for reading, without waiting on a FIFO; the size into Size. The messages
// are those of a sound file read whole (Audio::LoadSoundFile).
TResult<FDescriptor> OpenRegular(const std::filesystem::path& Path, uint64& Size)
{
    const FString Name = Path.string();
    FDescriptor File(open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (File.Fd < 0)
    {
        // Kept before any string is built, since an allocation in between may change errno.
        const int Error = errno;
        if (Error == ENOENT)
        {
            return FError{EErrorKind::NotFound, Name + ": no such sound file"};
        }
        return FError{EErrorKind::Io, Name + ": cannot be read (" + std::strerror(Error) + ")"};
    }
    struct stat Info
    {
    };
    // Asked of the open descriptor, not the path, so type and size belong to the very file that
    // will be read even if the path is replaced meanwhile.
    if (fstat(File.Fd, &Info) != 0)
    {
        return FError{EErrorKind::Io, Name + ": cannot be read (" + std::strerror(errno) + ")"};
    }
    if (S_ISDIR(Info.st_mode))
    {
        return Refused(Name, "is a folder, not a sound file");
    }
    if (!S_ISREG(Info.st_mode))
    {
        return Refused(Name, "not a regular file (a FIFO or a device); not read");
    }
    Size = static_cast<uint64>(Info.st_size);
    return File;
}

// For messages only: 66150 frames at 44100 give "1.50 s".
FString SecondsText(uint64 Frames, uint32 Rate)
{
    char Text[32];
    std::snprintf(Text, sizeof(Text), "%.2f s", static_cast<double>(Frames) / Rate);
    return Text;
}

struct FCloseFile
{
    void operator()(FILE* File) const { std::fclose(File); }
};
using FFilePtr = std::unique_ptr<FILE, FCloseFile>;

// An Ogg file's offsets are 32-bit in the decoder.
constexpr uint64 MaxOggFileSize = 0x7FFFFFFFu;

// Bytes: the file's (File: the same file for the Vorbis decoder's stdio, or null for bytes in
// memory).
TResult<std::shared_ptr<const FStreamSource>> MakeSource(FStreamSource Source, const FSoundBytes& Bytes,
                                                         FFilePtr File)
{
    // The format is told from the first four bytes, never from the file's extension. A file of two
    // bytes gives a Head of two characters, which matches no format and is refused as not a sound
    // file.
    char Magic[4] = {};
    Bytes.ReadAt(0, Magic, std::min<uint64>(4, Bytes.GetSize()));
    const std::string_view Head(Magic, std::min<uint64>(4, Bytes.GetSize()));
    if (Head == "RIFF" || Head == "RIFX" || Head == "RF64")
    {
        const TResult<Audio::FWavLayout> Layout = Audio::ReadWavLayout(Bytes, Source.FileName);
        if (!Layout)
        {
            return Layout.GetError();
        }
        const Audio::FWavLayout& Wav = Layout.GetValue();
        Source.Format = EStreamFormat::Wav;
        Source.Channels = Wav.Channels;
        Source.FileRate = Wav.Rate;
        Source.FileFrames = Wav.GetFrames();
        Source.DataOffset = Wav.DataOffset;
        Source.bFloatSamples = Wav.bFloat;
        // An empty sound must stop here: Produce computes FileFrames - 1, which would wrap round
        // to a huge index for zero frames.
        if (Source.FileFrames == 0)
        {
            return Refused(Source.FileName, "its data chunk holds no sound");
        }
        return std::make_shared<const FStreamSource>(std::move(Source));
    }
    if (Head != "OggS")
    {
        return Audio::NotASoundFile(Source.FileName);
    }
    // The limit is 2 GiB less one byte, the largest signed 32-bit offset, so a file of exactly 2
    // GiB is refused too.
    if (Bytes.GetSize() > MaxOggFileSize)
    {
        return FError{EErrorKind::Limit, Source.FileName + ": an Ogg file larger than 2 GiB"};
    }
    if (const FString Problem = Audio::OggPageProblem(Bytes); !Problem.empty())
    {
        return Refused(Source.FileName, Problem);
    }
    // This decoder is opened only to learn the stream's properties and goes when the function
    // returns. release() passes the FILE on, because the decoder closes it; keeping it here as
    // well would close it twice.
    TResult<std::unique_ptr<FVorbisDecoder>> Opened =
        FVorbisDecoder::Open(Source.Bytes, File.release(), FVorbisDecoder::FirstMemory, Source.FileName);
    if (!Opened)
    {
        return Opened.GetError();
    }
    const FVorbisDecoder& Vorbis = *Opened.GetValue();
    Source.Format = EStreamFormat::OggVorbis;
    Source.Channels = Vorbis.GetChannels();
    Source.FileRate = Vorbis.GetRate();
    Source.FileFrames = Vorbis.GetLengthFrames();
    // The block size that was enough, which may be larger than FirstMemory. Each voice starts from
    // it, so it need not repeat the failed smaller attempts.
    Source.DecoderMemory = Vorbis.GetMemorySize();
    // Zero also stands for an unknown length, which cannot be streamed either: the length bounds
    // every read and marks where a loop turns back.
    if (Source.FileFrames == 0)
    {
        return Refused(Source.FileName, "the Vorbis stream holds no sound");
    }
    return std::make_shared<const FStreamSource>(std::move(Source));
}
} // namespace

// Rounds up, so the tail of the file is kept: 100 frames at 44100 become 108.84 at 48000, hence
// 109.
uint64 FStreamSource::GetFrames() const
{
    // As Audio::ResampleToMixRate makes them.
    return FileRate == Audio::SampleRate ? FileFrames
                                         : (FileFrames * Audio::SampleRate + FileRate - 1) / FileRate;
}

namespace Audio
{
TResult<std::shared_ptr<const FStreamSource>> OpenStreamSource(const std::filesystem::path& Path)
{
    uint64 Size = 0;
    TResult<FDescriptor> Opened = OpenRegular(Path, Size);
    if (!Opened)
    {
        return Opened.GetError();
    }
    FStreamSource Source;
    Source.FileName = Path.string();
    Source.Path = Path;
    char Magic[4] = {};
    // Uses the descriptor Opened owns, which stays open until this function returns.
    const FSoundBytes Bytes(Opened.GetValue().Fd, Size);
    FFilePtr File;
    if (Bytes.ReadAt(0, Magic, 4) && std::memcmp(Magic, "OggS", 4) == 0)
    {
        // The Vorbis decoder reads through stdio.
        File.reset(std::fopen(Path.c_str(), "rbe"));
        if (!File)
        {
            return FError{EErrorKind::Io,
                          Source.FileName + ": cannot be read (" + std::strerror(errno) + ")"};
        }
    }
    return MakeSource(std::move(Source), Bytes, std::move(File));
}

TResult<std::shared_ptr<const FStreamSource>> OpenStreamSource(std::string_view Bytes,
                                                               std::string_view FileName)
{
    FStreamSource Source;
    Source.FileName = FString(FileName);
    // Path stays empty, which is how FSoundStream::Open knows to use Bytes instead of opening a
    // file.
    Source.Bytes = Bytes;
    return MakeSource(std::move(Source), FSoundBytes(Bytes), FFilePtr());
}
} // namespace Audio

// What one voice reads with; only one of the two halves is filled. ReadFile and Rewind take a
// non-null Vorbis to mean Ogg, and otherwise expect Bytes to be set.
struct FSoundStream::FDecoder
{
    // WAV: the file (or the embedded bytes) and a block of its raw samples.
    FDescriptor File;
    std::optional<FSoundBytes> Bytes;
    std::vector<char> Raw;
    uint32 BytesPerFrame = 0;
    // Ogg Vorbis.
    std::unique_ptr<FVorbisDecoder> Vorbis;
};

// Source is declared before Channels and PassFrames, so it is already set when they read through
// it; InSource has been moved from by then and must not be used.
FSoundStream::FSoundStream(std::shared_ptr<const FStreamSource> InSource, bool bInLooping)
    : Source(std::move(InSource)), Channels(Source->Channels), bLooping(bInLooping),
      PassFrames(Source->GetFrames())
{
}

// Defined here because unique_ptr needs the complete FDecoder to delete it, and the header only
// declares that type.
FSoundStream::~FSoundStream() = default;

TResult<std::shared_ptr<FSoundStream>> FSoundStream::Open(std::shared_ptr<const FStreamSource> Source,
                                                          bool bLooping)
{
    const FStreamSource& From = *Source;
    // The constructor is private, so make_shared could not call it.
    std::shared_ptr<FSoundStream> Stream(new FSoundStream(Source, bLooping));
    auto Decoder = std::make_unique<FDecoder>();
    if (From.Format == EStreamFormat::Wav)
    {
        uint64 Size = From.Bytes.size();
        if (!From.Path.empty())
        {
            TResult<FDescriptor> Opened = OpenRegular(From.Path, Size);
            if (!Opened)
            {
                return Opened.GetError();
            }
            // The descriptor moves into the decoder first, so that it stays open for as long as
            // Bytes reads by its number.
            Decoder->File = std::move(Opened.GetValue());
            Decoder->Bytes.emplace(Decoder->File.Fd, Size);
        }
        else
        {
            Decoder->Bytes.emplace(From.Bytes);
        }
        const TResult<Audio::FWavLayout> Layout = Audio::ReadWavLayout(*Decoder->Bytes, From.FileName);
        if (!Layout)
        {
            return Layout.GetError();
        }
        const Audio::FWavLayout& Wav = Layout.GetValue();
        // The load's numbers have already sized the voice and fixed its length and offsets. A file
        // replaced since then would be read at the wrong place or in the wrong sample format, so
        // any difference refuses it.
        if (Wav.Channels != From.Channels || Wav.Rate != From.FileRate ||
            Wav.GetFrames() != From.FileFrames || Wav.DataOffset != From.DataOffset ||
            Wav.bFloat != From.bFloatSamples)
        {
            return Refused(From.FileName, "the file has changed since its level was loaded");
        }
        Decoder->BytesPerFrame = Wav.BlockAlign;
        Decoder->Raw.resize(static_cast<size_t>(Audio::StreamInputFrames) * Wav.BlockAlign);
    }
    else
    {
        FILE* File = nullptr;
        if (!From.Path.empty())
        {
            File = std::fopen(From.Path.c_str(), "rbe");
            if (File == nullptr)
            {
                const int Error = errno;
                return FError{Error == ENOENT ? EErrorKind::NotFound : EErrorKind::Io,
                              From.FileName + ": cannot be read (" + std::strerror(Error) + ")"};
            }
        }
        TResult<std::unique_ptr<FVorbisDecoder>> Opened =
            FVorbisDecoder::Open(From.Bytes, File, From.DecoderMemory, From.FileName);
        if (!Opened)
        {
            return Opened.GetError();
        }
        Decoder->Vorbis = std::move(Opened.GetValue());
        // The length is not compared here; ReadFile still stops at the FileFrames found at load.
        if (Decoder->Vorbis->GetChannels() != From.Channels || Decoder->Vorbis->GetRate() != From.FileRate)
        {
            return Refused(From.FileName, "the file has changed since its level was loaded");
        }
    }
    Stream->Decoder = std::move(Decoder);
    Stream->Ring.assign(static_cast<size_t>(Audio::StreamRingFrames) * Stream->Channels, 0.f);
    // At the mix rate Produce decodes straight into the ring, and the window stays empty.
    if (From.FileRate != Audio::SampleRate)
    {
        Stream->Input.assign(static_cast<size_t>(Audio::StreamInputFrames) * Stream->Channels, 0.f);
    }
    return Stream;
}

uint32 FSoundStream::ReadFile(float* Out, uint32 Frames)
{
    const FStreamSource& From = *Source;
    // FileFramesRead never passes FileFrames, so the subtraction cannot wrap. At the pass's end
    // Frames becomes 0 and the loop is skipped without a failure.
    Frames = static_cast<uint32>(std::min<uint64>(Frames, From.FileFrames - FileFramesRead));
    uint32 Done = 0;
    while (Done < Frames && Failure.empty())
    {
        float* To = Out + static_cast<size_t>(Done) * Channels;
        uint32 Got = 0;
        if (Decoder->Vorbis)
        {
            Got = Decoder->Vorbis->Read(To, Frames - Done);
            for (uint32 I = 0; I < Got * Channels; ++I)
            {
                // Finite for any input; kept so for the mixer all the same (as the whole decoder).
                To[I] = std::isfinite(To[I]) ? To[I] : 0.f;
            }
            // Frames was cut to what the file should still hold, so getting nothing here is a
            // fault, not a normal end.
            if (Got == 0)
            {
                const FString Problem = Decoder->Vorbis->GetProblem();
                Failure = !Problem.empty() ? Problem
                                           : "truncated: the Vorbis stream ends at " +
                                                 SecondsText(FileFramesRead, From.FileRate) + " of its " +
                                                 SecondsText(From.FileFrames, From.FileRate);
            }
        }
        else
        {
            const uint32 Wanted = std::min(Frames - Done, Audio::StreamInputFrames);
            // With samples starting at byte 44 and 4 bytes per frame, frame 1000 is read from byte
            // 4044.
            const uint64 Offset = From.DataOffset + FileFramesRead * Decoder->BytesPerFrame;
            const size_t Bytes = Decoder->Bytes->ReadSome(
                Offset, Decoder->Raw.data(), static_cast<size_t>(Wanted) * Decoder->BytesPerFrame);
            // Rounds down to whole frames: 10 bytes at 4 per frame count as 2, and the torn third
            // is dropped.
            Got = static_cast<uint32>(Bytes / Decoder->BytesPerFrame);
            if (FString Problem =
                    Audio::ConvertWavSamples(Decoder->Raw.data(), static_cast<size_t>(Got) * Channels,
                                             From.bFloatSamples, FileFramesRead * Channels, To);
                !Problem.empty())
            {
                Failure = std::move(Problem);
                // A bad sample discards the whole block just read, including the frames before it
                // in that block.
                Got = 0;
            }
            else if (Got < Wanted)
            {
                Failure = "truncated: the file ends at " + SecondsText(FileFramesRead + Got, From.FileRate) +
                          " of its " + SecondsText(From.FileFrames, From.FileRate);
            }
        }
        FileFramesRead += Got;
        Done += Got;
    }
    return Done;
}

// Slides forward only: First must not fall below InputFirst within a pass. The window's end always
// equals FileFramesRead, because ReadFile appends in file order. Holding frames 0 to 4095 and
// asked for 4095 and 4096, it moves frame 4095 to the front and reads 4095 more behind it.
bool FSoundStream::Window(uint64 First, uint64 Last)
{
    while (Last >= InputFirst + InputCount)
    {
        // Frames before First are no longer wanted.
        const uint64 End = InputFirst + InputCount;
        if (First >= End)
        {
            // Set to End, not First: the next read continues at End, so the loop reads through any
            // skipped frames until Last is inside.
            InputFirst = End;
            InputCount = 0;
        }
        else if (First > InputFirst)
        {
            const auto Keep = static_cast<uint32>(End - First);
            // Source and target may overlap, hence memmove and not memcpy.
            std::memmove(Input.data(), Input.data() + (First - InputFirst) * Channels,
                         static_cast<size_t>(Keep) * Channels * sizeof(float));
            InputFirst = First;
            InputCount = Keep;
        }
        const uint32 Got = ReadFile(Input.data() + static_cast<size_t>(InputCount) * Channels,
                                    Audio::StreamInputFrames - InputCount);
        if (Got == 0)
        {
            if (Failure.empty())
            {
                Failure = "the file holds fewer frames than its header says";
            }
            return false;
        }
        InputCount += Got;
    }
    return true;
}

uint32 FSoundStream::Produce(float* Out, uint32 Frames)
{
    const FStreamSource& From = *Source;
    // Cut so that OutFrame lands exactly on PassFrames, which Refill tests for equality.
    Frames = static_cast<uint32>(std::min<uint64>(Frames, PassFrames - OutFrame));
    if (From.FileRate == Audio::SampleRate)
    {
        const uint32 Got = ReadFile(Out, Frames);
        OutFrame += Got;
        return Got;
    }
    // The blends of Audio::ResampleToMixRate, frame by frame: a whole number of output frames per
    // input frame, or a step of Rate / SampleRate input frames per output frame.
    const uint64 LastFrame = From.FileFrames - 1;
    const bool bWhole = Audio::SampleRate % From.FileRate == 0;
    const uint32 Factor = Audio::SampleRate / From.FileRate;
    const double Step = static_cast<double>(From.FileRate) / Audio::SampleRate;
    uint32 Done = 0;
    for (; Done < Frames; ++Done, ++OutFrame)
    {
        uint64 Index;
        float Blend;
        if (bWhole)
        {
            Index = OutFrame / Factor;
            Blend = static_cast<float>(OutFrame % Factor) / static_cast<float>(Factor);
        }
        else
        {
            // Computed afresh from OutFrame, since adding Step each time would pile up rounding
            // errors. At 44100 the step is 0.91875, so output frame 10 lies at 9.1875: index 9,
            // blend 0.1875. In the whole case, at 24000, output frame 5 gives index 2, blend 0.5.
            const double Where = static_cast<double>(OutFrame) * Step;
            Index = static_cast<uint64>(Where);
            Blend = static_cast<float>(Where - static_cast<double>(Index));
        }
        Index = std::min(Index, LastFrame);
        // After the last file frame there is nothing to blend towards, so that frame is held.
        const uint64 Next = std::min(Index + 1, LastFrame);
        if (!Window(Index, Next))
        {
            break;
        }
        const float* A = Input.data() + (Index - InputFirst) * Channels;
        const float* B = Input.data() + (Next - InputFirst) * Channels;
        for (uint32 C = 0; C < Channels; ++C)
        {
            Out[static_cast<size_t>(Done) * Channels + C] = A[C] + (B[C] - A[C]) * Blend;
        }
    }
    return Done;
}

// Resets the pass but not the ring or Written, so frames already queued still play. A WAV needs
// only the counters, as its reads are by offset; the Vorbis decoder keeps a position of its own.
bool FSoundStream::Rewind()
{
    OutFrame = 0;
    FileFramesRead = 0;
    InputFirst = 0;
    InputCount = 0;
    if (Decoder->Vorbis && !Decoder->Vorbis->Rewind())
    {
        Failure = "cannot go back to the start of the Vorbis stream to loop it";
        return false;
    }
    return true;
}

TResult<void> FSoundStream::Refill()
{
    if (!bWriterDone.load(std::memory_order_relaxed))
    {
        uint64 Write = Written.load(std::memory_order_relaxed);
        // Written and Read count frames since the start and never wrap back to 0; only the index
        // into the ring does. The acquire pairs with the release in Consume, so slots are
        // overwritten only after the mixer has finished with them.
        uint64 Free = Audio::StreamRingFrames - (Write - Read.load(std::memory_order_acquire));
        bool bDone = false;
        while (Free > 0 && !bDone)
        {
            const auto At = static_cast<uint32>(Write % Audio::StreamRingFrames);
            // Stops at the ring's end. With Write at 65000 and 40536 free, the first piece is 536
            // frames and the next starts at index 0.
            const auto Piece = static_cast<uint32>(std::min<uint64>(Free, Audio::StreamRingFrames - At));
            const uint32 Got = Produce(Ring.data() + static_cast<size_t>(At) * Channels, Piece);
            Write += Got;
            Free -= Got;
            // Stored after the samples, with release, so a mixer that sees the new count also sees
            // the frames.
            Written.store(Write, std::memory_order_release);
            if (!Failure.empty())
            {
                bDone = true;
            }
            else if (OutFrame == PassFrames)
            {
                // The pass is over: a loop goes on from the file's first frame in the same ring.
                bDone = !bLooping || PassFrames == 0 || !Rewind();
            }
        }
        if (bDone)
        {
            // Must follow the last store to Written; HasEnded relies on that order.
            bWriterDone.store(true, std::memory_order_release);
        }
    }
    if (!Failure.empty() && !bFailureTaken)
    {
        bFailureTaken = true;
        return TResult<void>::Error(EErrorKind::Invalid, Source->FileName + ": " + Failure);
    }
    return TResult<void>::Ok();
}

// With Read at 65000, Written at 66000 and 800 asked, the ring's end limits the piece to 536;
// after Consume(536) a second call gives the other 264. With nothing ready, Frames becomes 0.
const float* FSoundStream::Peek(uint32& Frames) const
{
    const uint64 From = Read.load(std::memory_order_relaxed);
    const uint64 Ready = Written.load(std::memory_order_acquire) - From;
    const auto At = static_cast<uint32>(From % Audio::StreamRingFrames);
    Frames = static_cast<uint32>(std::min<uint64>({Frames, Ready, Audio::StreamRingFrames - At}));
    return Ring.data() + static_cast<size_t>(At) * Channels;
}

void FSoundStream::Consume(uint32 Frames)
{
    // Frames must not exceed what Peek gave: Read passing Written would make the unsigned
    // difference huge.
    Read.store(Read.load(std::memory_order_relaxed) + Frames, std::memory_order_release);
}

bool FSoundStream::HasEnded() const
{
    // bWriterDone is read first. The other way round, an old Written could equal Read just before
    // the final frames arrive, and they would be lost.
    return bWriterDone.load(std::memory_order_acquire) &&
           Read.load(std::memory_order_relaxed) == Written.load(std::memory_order_acquire);
}
