/*
 * Streams float samples into a temporary WAV file and gives it the target's name only after
 * header, samples and flush went through. Open reserves the header with zero sizes, Write appends
 * and counts frames, and Close goes back to fill the header in. A short write is only remembered
 * in bWriteFailed: Write still returns Ok, so the caller learns of a full disk from Close.
 */
#include "Engine/Audio/WavWriter.h"

#include "Engine/Audio/AudioFormat.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace
{
// RIFF header 12, 'fmt ' chunk 8 + 18 (WAVE_FORMAT_IEEE_FLOAT with its cbSize of 0), 'fact'
// chunk 8 + 4 (the frame count a non-PCM file carries), 'data' chunk header 8.
constexpr uint32 HeaderSize = 58;
constexpr uint16 FormatFloat = 3;
constexpr uint16 BitsPerSample = 32;
// Bytes per frame: 2 channels of 4 bytes make 8.
constexpr uint16 BlockAlign = Audio::OutputChannels * (BitsPerSample / 8);

void PutU16(unsigned char* At, uint16 Value)
{
    At[0] = static_cast<unsigned char>(Value & 0xFF);
    At[1] = static_cast<unsigned char>(Value >> 8);
}

void PutU32(unsigned char* At, uint32 Value)
{
    for (int I = 0; I < 4; ++I)
    {
        At[I] = static_cast<unsigned char>((Value >> (8 * I)) & 0xFF);
    }
}

// The RIFF/WAVE header of a float stereo file holding Frames frames.
void MakeHeader(unsigned char (&Header)[HeaderSize], uint32 Frames)
{
    const uint32 DataBytes = Frames * BlockAlign;
    std::memcpy(Header, "RIFF", 4);
    // The RIFF size leaves out its own 8-byte chunk header. For 48000 frames the data is 384000
    // bytes and this field 50 + 384000 = 384050.
    PutU32(Header + 4, HeaderSize - 8 + DataBytes);
    std::memcpy(Header + 8, "WAVEfmt ", 8);
    PutU32(Header + 16, 18);
    PutU16(Header + 20, FormatFloat);
    PutU16(Header + 22, Audio::OutputChannels);
    PutU32(Header + 24, Audio::SampleRate);
    PutU32(Header + 28, Audio::SampleRate * BlockAlign);
    PutU16(Header + 32, BlockAlign);
    PutU16(Header + 34, BitsPerSample);
    PutU16(Header + 36, 0);
    std::memcpy(Header + 38, "fact", 4);
    PutU32(Header + 42, 4);
    PutU32(Header + 46, Frames);
    std::memcpy(Header + 50, "data", 4);
    PutU32(Header + 54, DataBytes);
}
} // namespace

FWavWriter::~FWavWriter()
{
    Abandon();
}

// With no open file this does nothing, so the destructor never deletes a finished render. The
// error_code overload keeps remove from throwing there.
void FWavWriter::Abandon()
{
    if (File != nullptr)
    {
        std::fclose(File);
        File = nullptr;
        std::error_code Ignored;
        std::filesystem::remove(PartialPath, Ignored);
    }
}

TResult<void> FWavWriter::Open(const FString& InPath)
{
    // Must come before PartialPath changes, or the earlier unfinished file would be left behind.
    Abandon();
    Path = InPath;
    PartialPath = InPath + ".partial";
    Frames = 0;
    bWriteFailed = false;
    File = std::fopen(PartialPath.c_str(), "wb");
    if (File == nullptr)
    {
        return TResult<void>::Error(EErrorKind::Io,
                                    Path + ": cannot write the audio file (" + std::strerror(errno) + ")");
    }
    unsigned char Header[HeaderSize];
    MakeHeader(Header, 0);
    bWriteFailed = std::fwrite(Header, 1, HeaderSize, File) != HeaderSize;
    return TResult<void>::Ok();
}

TResult<void> FWavWriter::Write(const float* Samples, uint32 InFrames)
{
    if (File == nullptr)
    {
        return TResult<void>::Error(EErrorKind::Io, Path + ": the audio file is not open");
    }
    const size_t Count = static_cast<size_t>(InFrames) * Audio::OutputChannels;
    // Little-endian floats, as the machine holds them.
    if (!bWriteFailed && std::fwrite(Samples, sizeof(float), Count, File) != Count)
    {
        bWriteFailed = true;
    }
    Frames += InFrames;
    return TResult<void>::Ok();
}

TResult<void> FWavWriter::Close()
{
    if (File == nullptr)
    {
        return TResult<void>::Error(EErrorKind::Io, Path + ": the audio file is not open");
    }
    // Checked in 64 bits before Frames is narrowed for MakeHeader. The limit is 4294967295 - 58
    // bytes, so 536870904 frames still fit and one more is refused.
    const uint64 DataBytes = Frames * BlockAlign;
    if (DataBytes > UINT32_MAX - HeaderSize)
    {
        Abandon();
        return TResult<void>::Error(EErrorKind::Limit,
                                    Path + ": the render is longer than a WAV file holds (4 GiB)");
    }
    unsigned char Header[HeaderSize];
    MakeHeader(Header, static_cast<uint32>(Frames));
    const bool bHeader =
        std::fseek(File, 0, SEEK_SET) == 0 && std::fwrite(Header, 1, HeaderSize, File) == HeaderSize;
    const bool bFlushed = std::fflush(File) == 0;
    // Saved now because the calls in Abandon may overwrite errno before the message is built.
    const int Error = errno;
    if (bWriteFailed || !bHeader || !bFlushed)
    {
        Abandon();
        return TResult<void>::Error(EErrorKind::Io,
                                    Path + ": cannot write the audio file (" + std::strerror(Error) + ")");
    }
    std::fclose(File);
    // From here Abandon has nothing to do, so a failed rename must remove the partial file itself.
    File = nullptr;
    std::error_code Code;
    std::filesystem::rename(PartialPath, Path, Code);
    if (Code)
    {
        std::filesystem::remove(PartialPath, Code);
        return TResult<void>::Error(EErrorKind::Io,
                                    Path + ": cannot write the audio file (" + Code.message() + ")");
    }
    return TResult<void>::Ok();
}
