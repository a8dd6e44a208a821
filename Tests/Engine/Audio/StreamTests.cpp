// Streamed sounds: a stream plays the very samples the whole decoder makes, a loop wraps without a
// seam, a file that fails while it plays is reported once and only its voice stops, and which
// sounds stream (the long ones, which are no longer refused for their length).

#include "AudioTestSupport.h"
#include "Engine/Audio/AudioEngine.h"
#include "Engine/Audio/SoftLimiter.h"
#include "Engine/Audio/SoundDecoder.h"
#include "Engine/Audio/SoundLoader.h"
#include "Engine/Audio/SoundStream.h"
#include "WavBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

using namespace AudioTest::WavBytes;

namespace
{
// Random samples of Frames frames (noise shows any frame out of place).
std::vector<float> Noise(uint64 Frames, uint32 Channels, uint32 Seed)
{
    std::mt19937 Random(Seed);
    std::uniform_real_distribution<float> Sample(-0.9f, 0.9f);
    std::vector<float> Out(Frames * Channels);
    for (float& S : Out)
    {
        S = Sample(Random);
    }
    return Out;
}

std::filesystem::path WriteFile(const char* Name, const FString& Bytes)
{
    const std::filesystem::path Path = std::filesystem::path(::testing::TempDir()) / Name;
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << Bytes;
    return Path;
}

// Frames of a stream, taken out of its ring as the mixer takes them (pieces of an odd size, so
// that they straddle the ring's wrap), refilled between pieces as the game thread refills it;
// until it ends or Most frames. Errors: what its refills reported.
std::vector<float> Drain(FSoundStream& Stream, uint64 Most, std::vector<FString>* Errors = nullptr)
{
    std::vector<float> Out;
    const uint32 Channels = Stream.GetChannels();
    while (Out.size() / Channels < Most && !Stream.HasEnded())
    {
        if (const TResult<void> Refilled = Stream.Refill(); !Refilled && Errors != nullptr)
        {
            Errors->push_back(Refilled.GetError().Message);
        }
        uint32 Frames = static_cast<uint32>(std::min<uint64>(777, Most - Out.size() / Channels));
        const float* In = Stream.Peek(Frames);
        if (Frames == 0 && !Stream.HasEnded())
        {
            ADD_FAILURE() << "a refilled stream has nothing to play";
            break;
        }
        Out.insert(Out.end(), In, In + static_cast<size_t>(Frames) * Channels);
        Stream.Consume(Frames);
    }
    return Out;
}

std::shared_ptr<FSoundStream> OpenStream(const TResult<std::shared_ptr<const FStreamSource>>& Source,
                                         bool bLooping)
{
    EXPECT_TRUE(Source) << Source.GetError();
    if (!Source)
    {
        return nullptr;
    }
    TResult<std::shared_ptr<FSoundStream>> Stream = FSoundStream::Open(Source.GetValue(), bLooping);
    EXPECT_TRUE(Stream) << Stream.GetError();
    return Stream ? Stream.GetValue() : nullptr;
}

std::vector<FString> Reports;
void Capture(const FString& Message)
{
    Reports.push_back(Message);
}
} // namespace

TEST(SoundStream, PlaysTheSamplesTheWholeDecoderMakes)
{
    // Every path of the resampler (none, a whole factor, a step up, a step down), 16-bit and
    // float, mono and stereo, longer than the ring, and both Vorbis fixtures.
    struct FCase
    {
        const char* Name;
        FString Bytes;
    };
    const FCase Cases[] = {
        {"48k.wav", WavFile(1, 48000, false, Noise(100000, 1, 1))},
        {"24k.wav", WavFile(1, 24000, false, Noise(50000, 1, 2))},
        {"44k-float-stereo.wav", WavFile(2, 44100, true, Noise(90000, 2, 3))},
        {"96k.wav", WavFile(2, 96000, false, Noise(150000, 2, 4))},
        {"Tone.ogg", ReadFixture("Tone.ogg")},
        {"Stereo.ogg", ReadFixture("Stereo.ogg")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const TResult<FSoundBuffer> Whole = Audio::DecodeSound(Case.Bytes, Case.Name);
        ASSERT_TRUE(Whole) << Whole.GetError();
        // From memory (an embedded file) and from the file on disk.
        for (const bool bFromDisk : {false, true})
        {
            const TResult<std::shared_ptr<const FStreamSource>> Source =
                bFromDisk ? Audio::OpenStreamSource(WriteFile(Case.Name, Case.Bytes))
                          : Audio::OpenStreamSource(Case.Bytes, Case.Name);
            const std::shared_ptr<FSoundStream> Stream = OpenStream(Source, false);
            ASSERT_TRUE(Stream);
            EXPECT_EQ(Source.GetValue()->GetFrames(), Whole.GetValue().GetFrames());
            EXPECT_EQ(Stream->GetChannels(), Whole.GetValue().Channels);
            std::vector<FString> Errors;
            const std::vector<float> Streamed = Drain(*Stream, UINT64_MAX, &Errors);
            EXPECT_TRUE(Errors.empty()) << Errors.front();
            EXPECT_TRUE(Stream->HasEnded());
            ASSERT_EQ(Streamed.size(), Whole.GetValue().Samples.size());
            EXPECT_TRUE(Streamed == Whole.GetValue().Samples) << "bit for bit";
        }
    }
}

TEST(SoundStream, TheRingHandsEveryFrameInOrderFromTheGameThreadToTheMixersThread)
{
    // The game thread refills while another thread (a device's) takes frames out as they come:
    // 6.25 s, the ring's length many times over, arrive whole and in order.
    const FString Wav = WavFile(1, 48000, false, Noise(300000, 1, 7));
    const std::vector<float> Whole = Audio::DecodeSound(Wav, "threads.wav").GetValue().Samples;
    const std::shared_ptr<FSoundStream> Stream =
        OpenStream(Audio::OpenStreamSource(Wav, "threads.wav"), false);
    ASSERT_TRUE(Stream);
    std::vector<float> Taken;
    Taken.reserve(Whole.size());
    std::thread Device(
        [&]
        {
            while (!Stream->HasEnded())
            {
                uint32 Frames = 1024;
                const float* In = Stream->Peek(Frames);
                Taken.insert(Taken.end(), In, In + Frames);
                Stream->Consume(Frames);
                if (Frames == 0)
                {
                    std::this_thread::yield();
                }
            }
        });
    while (!Stream->HasEnded())
    {
        // (A failed refill ends the stream, so the other thread stops too.)
        EXPECT_TRUE(Stream->Refill());
        std::this_thread::yield();
    }
    Device.join();
    EXPECT_TRUE(Taken == Whole);
}

TEST(SoundStream, ALoopWrapsWithoutASeam)
{
    // 1.3 s at 24 kHz: 62,400 frames a pass, which does not divide the ring.
    const FString Wav = WavFile(1, 24000, false, Noise(31200, 1, 5));
    const std::vector<float> Pass = Audio::DecodeSound(Wav, "loop.wav").GetValue().Samples;
    ASSERT_EQ(Pass.size(), 62400u);
    const std::shared_ptr<FSoundStream> Stream = OpenStream(Audio::OpenStreamSource(Wav, "loop.wav"), true);
    ASSERT_TRUE(Stream);
    const std::vector<float> Three = Drain(*Stream, 3 * Pass.size() + 10);
    ASSERT_EQ(Three.size(), 3 * Pass.size() + 10);
    EXPECT_FALSE(Stream->HasEnded()) << "a loop goes on";
    // At the wrap: the pass's last frame, then its first.
    EXPECT_EQ(Three[Pass.size() - 1], Pass.back());
    EXPECT_EQ(Three[Pass.size()], Pass.front());
    for (size_t I = 0; I < Three.size(); ++I)
    {
        ASSERT_EQ(Three[I], Pass[I % Pass.size()]) << "frame " << I;
    }

    // A Vorbis loop goes back to the stream's start (stb_vorbis_seek_start).
    const FString Ogg = ReadFixture("Tone.ogg");
    const std::vector<float> OggPass = Audio::DecodeSound(Ogg, "Tone.ogg").GetValue().Samples;
    const std::shared_ptr<FSoundStream> OggLoop = OpenStream(Audio::OpenStreamSource(Ogg, "Tone.ogg"), true);
    ASSERT_TRUE(OggLoop);
    const std::vector<float> Twice = Drain(*OggLoop, 2 * OggPass.size());
    ASSERT_EQ(Twice.size(), 2 * OggPass.size());
    EXPECT_TRUE(
        std::equal(OggPass.begin(), OggPass.end(), Twice.begin() + static_cast<ptrdiff_t>(OggPass.size())));

    // Mixed: a looping stream is heard as the same sound decoded whole and looped, sample for
    // sample, across several passes and ring wraps, ticks of 800 frames.
    FAudioEngine Streamed;
    FAudioEngine Decoded;
    FPlayRequest FromStream;
    FromStream.Stream = Audio::OpenStreamSource(Wav, "loop.wav").GetValue();
    FromStream.bLooping = true;
    FromStream.Volume = 0.5f;
    FPlayRequest FromBuffer = FromStream;
    FromStream.Buffer = nullptr;
    FromBuffer.Stream = nullptr;
    FromBuffer.Buffer = std::make_shared<const FSoundBuffer>(Audio::DecodeSound(Wav, "loop.wav").GetValue());
    ASSERT_TRUE(Streamed.Play(FromStream));
    ASSERT_TRUE(Decoded.Play(FromBuffer));
    for (int Tick = 0; Tick < 300; ++Tick)
    {
        ASSERT_EQ(AudioTest::RenderTick(Streamed, 800), AudioTest::RenderTick(Decoded, 800))
            << "tick " << Tick;
    }
}

TEST(SoundStream, AFileThatFailsWhileItPlaysIsReportedOnceAndOnlyItsVoiceStops)
{
    // 3 s of 48 kHz noise, cut to 1.5 s once it plays (the ring has 1.37 s decoded by then).
    const std::vector<float> Samples = Noise(144000, 1, 6);
    const std::filesystem::path Path = WriteFile("cut.wav", WavFile(1, 48000, false, Samples));
    const std::vector<float> Whole = Audio::LoadSoundFile(Path).GetValue().Samples;
    Reports.clear();
    FAudioEngine Engine;
    Engine.SetReport(&Capture);
    FPlayRequest Music;
    Music.Stream = Audio::OpenStreamSource(Path).GetValue();
    Music.bLooping = true;
    FPlayRequest Other;
    Other.Buffer = AudioTest::Constant(0.25f, 1.0);
    Other.bLooping = true;
    const FVoiceHandle MusicVoice = Engine.Play(Music);
    ASSERT_TRUE(MusicVoice);
    ASSERT_TRUE(Engine.Play(Other));
    std::vector<float> Mix = AudioTest::RenderTick(Engine, 800);
    std::filesystem::resize_file(Path, 44 + 72000 * 2);
    for (int Tick = 1; Tick < 180; ++Tick)
    {
        const std::vector<float> Block = AudioTest::RenderTick(Engine, 800);
        Mix.insert(Mix.end(), Block.begin(), Block.end());
    }
    ASSERT_EQ(Reports.size(), 1u) << "once";
    EXPECT_EQ(Reports[0], Path.string() + ": truncated: the file ends at 1.50 s of its 3.00 s");
    EXPECT_FALSE(Engine.IsPlaying(MusicVoice));
    EXPECT_EQ(Engine.GetPlayingCount(), 1);
    // The music up to where the file now ends, then the other voice alone, as it was.
    const std::vector<float> Left = AudioTest::Channel(Mix, 0);
    for (size_t I = 0; I < 72000; I += 997)
    {
        ASSERT_FLOAT_EQ(Left[I], Audio::SoftLimit(Whole[I] + 0.25f)) << I;
    }
    for (size_t I = 72000; I < Left.size(); ++I)
    {
        ASSERT_EQ(Left[I], 0.25f) << I;
    }

    // An Ogg file cut after its voice opened it: the Vorbis decoder meets the end of the file.
    const FString Ogg = ReadFixture("Tone.ogg");
    const std::filesystem::path OggPath = WriteFile("cut.ogg", Ogg);
    const std::shared_ptr<FSoundStream> Cut = OpenStream(Audio::OpenStreamSource(OggPath), false);
    ASSERT_TRUE(Cut);
    std::filesystem::resize_file(OggPath, Ogg.size() * 6 / 10);
    std::vector<FString> Errors;
    const std::vector<float> Played = Drain(*Cut, UINT64_MAX, &Errors);
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_TRUE(Errors[0].starts_with(OggPath.string() + ": truncated")) << Errors[0];
    EXPECT_TRUE(Cut->HasEnded());
    EXPECT_LT(Played.size(), Audio::DecodeSound(Ogg, "Tone.ogg").GetValue().Samples.size());

    // A file gone before its voice starts: reported (once for its file), no voice.
    std::filesystem::remove(Path);
    Reports.clear();
    EXPECT_FALSE(Engine.Play(Music));
    EXPECT_TRUE(Reports.empty()) << "its file was reported already";
    FPlayRequest Gone = Music;
    Gone.Stream =
        Audio::OpenStreamSource(WriteFile("gone.wav", WavFile(1, 48000, false, Samples))).GetValue();
    std::filesystem::remove(::testing::TempDir() + "gone.wav");
    EXPECT_FALSE(Engine.Play(Gone));
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_TRUE(Reports[0].find("gone.wav") != FString::npos) << Reports[0];
}

TEST(SoundStream, LongSoundsStreamAndAreNoLongerRefusedForTheirLength)
{
    const auto Silence = [](double Seconds)
    { return WavFile(1, 8000, false, std::vector<float>(static_cast<size_t>(Seconds * 8000), 0.f)); };
    struct FCase
    {
        double Seconds;
        bool bStreamed;
    };
    for (const FCase Case : {FCase{1.0, false}, FCase{Audio::StreamAboveSeconds, false}, FCase{21.0, true},
                             FCase{Audio::MaxSoundSeconds + 1.0, true}})
    {
        SCOPED_TRACE(Case.Seconds);
        const FString Bytes = Silence(Case.Seconds);
        const TResult<FLoadedSound> Loaded = Audio::LoadSound(Bytes, "x.wav");
        ASSERT_TRUE(Loaded) << Loaded.GetError();
        EXPECT_EQ(static_cast<bool>(Loaded.GetValue().Stream), Case.bStreamed);
        EXPECT_EQ(static_cast<bool>(Loaded.GetValue().Buffer), !Case.bStreamed);
        EXPECT_DOUBLE_EQ(Loaded.GetValue().GetSeconds(), Case.Seconds);
    }
    // From disk: the stream keeps the path, not the samples.
    const std::filesystem::path Path = WriteFile("long.wav", Silence(30.0));
    const TResult<FLoadedSound> FromDisk = Audio::LoadSound(Path);
    ASSERT_TRUE(FromDisk) << FromDisk.GetError();
    ASSERT_TRUE(FromDisk.GetValue().Stream);
    EXPECT_EQ(FromDisk.GetValue().Stream->Path, Path);
    EXPECT_TRUE(FromDisk.GetValue().Stream->Bytes.empty());

    // A broken long file is refused as the whole decoder refuses it.
    const FString Long = Silence(30.0);
    const FString Cut = Long.substr(0, Long.size() / 2);
    const TResult<FLoadedSound> Broken = Audio::LoadSound(Cut, "x.wav");
    ASSERT_FALSE(Broken);
    EXPECT_EQ(Broken.GetError().Message, Audio::DecodeSound(Cut, "x.wav").GetError().Message);
    EXPECT_EQ(Audio::LoadSound(std::filesystem::path("/nonexistent/x.wav")).GetError().Kind,
              EErrorKind::NotFound);
}
