// The outputs the game thread drives: the offline WAV render and the silent output.

#include "AudioTestSupport.h"
#include "Engine/Audio/AudioOutput.h"
#include "Engine/Audio/SoundDecoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
// The process id keeps test programs running at the same time off each other's files; within one
// process the names must differ.
std::filesystem::path TempFile(const char* Name)
{
    return std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + Name);
}
} // namespace

TEST(AudioOutput, TheOfflineRenderIsAWavFileOfTheMixWrittenWholeAtClose)
{
    const std::filesystem::path Path = TempFile("render.wav");
    FAudioEngine Engine;
    FPlayRequest Tone;
    // 2,400 frames, looped because the render takes 5 x 800 = 4,000.
    Tone.Buffer = AudioTest::Sine(480.0, 0.3f, 0.05);
    Tone.bLooping = true;
    Engine.Play(Tone);
    FWavFileOutput Output;
    // A tick may bring more frames than the block holds: it is rendered in pieces.
    ASSERT_TRUE(Output.Open(Path.string(), 300));
    std::vector<float> Expected;
    // A second engine with the same request supplies the expected mix, rendered without an output
    // in between.
    FAudioEngine Twin;
    Twin.Play(Tone);
    for (int Tick = 0; Tick < 5; ++Tick)
    {
        // Update must come before OnTick, which takes only the mixer: it is the engine that brings
        // the voices up to date.
        Engine.Update();
        // With a block of 300 frames, the 800 are rendered as 300 + 300 + 200; the joins must not
        // show in the samples.
        ASSERT_TRUE(Output.OnTick(Engine.GetMixer(), 800));
        const std::vector<float> Block = AudioTest::RenderTick(Twin, 800);
        Expected.insert(Expected.end(), Block.begin(), Block.end());
    }
    EXPECT_FALSE(std::filesystem::exists(Path)) << "nothing at the path until the render is complete";
    ASSERT_TRUE(Output.Close());
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Bytes;
    Bytes << In.rdbuf();
    // Removed before the checks, so a failing one leaves no file behind.
    std::filesystem::remove(Path);
    // 4,000 frames of two 4-byte floats, plus 58 bytes around them.
    EXPECT_EQ(Bytes.str().size(), 58u + 4000u * 8u);
    // The file reads back as the mix, bit for bit.
    const TResult<FSoundBuffer> Read = Audio::DecodeWav(Bytes.str(), "render.wav");
    ASSERT_TRUE(Read) << Read.GetError();
    EXPECT_EQ(Read.GetValue().Channels, 2u);
    // Exact equality works because the file stores floats at the mixer's own rate, so reading it
    // neither rescales nor resamples.
    EXPECT_EQ(Read.GetValue().Samples, Expected);
    EXPECT_FALSE(std::filesystem::exists(Path.string() + ".partial"));
}

TEST(AudioOutput, AnUnwritableFileIsRefusedAtOpenAndAnAbandonedRenderLeavesNothing)
{
    FWavFileOutput Nowhere;
    const TResult<void> Opened = Nowhere.Open("/nonexistent/folder/a.wav", 800);
    ASSERT_FALSE(Opened);
    // The error comes at Open, before any time is spent on rendering.
    EXPECT_EQ(Opened.GetError().Kind, EErrorKind::Io);
    EXPECT_EQ(Opened.GetError().Message,
              "/nonexistent/folder/a.wav: cannot write the audio file (No such file or directory)");

    const std::filesystem::path Path = TempFile("abandoned.wav");
    {
        // Goes out of scope without Close, so its destructor has to delete the partial file.
        FWavFileOutput Abandoned;
        ASSERT_TRUE(Abandoned.Open(Path.string(), 800));
    }
    EXPECT_FALSE(std::filesystem::exists(Path.string() + ".partial"));
    EXPECT_FALSE(std::filesystem::exists(Path));
}

TEST(AudioOutput, TheSilentOutputEndsOneShotsOnTheGameClock)
{
    FAudioEngine Engine;
    FPlayRequest Once;
    // Longer than one tick of 800 frames and shorter than two, so the voice must survive the first
    // and end in the second.
    Once.Buffer = AudioTest::Constant(0.5f, 0.02); // 960 frames
    const FVoiceHandle Voice = Engine.Play(Once);
    FSilentAudioOutput Silent;
    Engine.Update();
    ASSERT_TRUE(Silent.OnTick(Engine.GetMixer(), 800));
    Engine.Update();
    EXPECT_TRUE(Engine.IsPlaying(Voice));
    ASSERT_TRUE(Silent.OnTick(Engine.GetMixer(), 800));
    // The mixer has run past the end by now, but the voice counts as playing until an update
    // notices.
    Engine.Update();
    EXPECT_FALSE(Engine.IsPlaying(Voice)) << "960 frames are over after 1,600";
}

TEST(AudioOutput, AMachineWithoutADeviceIsWarnedAboutOnce)
{
    ::testing::internal::CaptureStderr();
    const FSilentAudioOutput First("no audio device found");
    // The same reason again adds nothing to the output, so the memory of having warned is kept
    // outside the object. Quiet gives no reason and prints nothing.
    const FSilentAudioOutput Second("no audio device found");
    const FSilentAudioOutput Quiet;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "umbrix: no audio device (no audio device found): playing silently\n");
}
