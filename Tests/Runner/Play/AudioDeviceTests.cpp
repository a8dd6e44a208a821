// A window session's sound output through the SDL2 platform, without a sound card: SDL's "disk"
// driver writes what the device is given to a file (raw float stereo at 48 kHz; with
// SDL_DISKAUDIODELAY=0 as fast as the mixer renders), and a driver that does not exist stands
// for a machine with no device. The video is SDL's offscreen driver: no display is needed.

#include "Engine/Audio/AudioEngine.h"
#include "Engine/Object/Package.h"
#include "Engine/Platform/HeadlessPlatform.h"
#include "Engine/Settings/SoundClass.h"
#include "Runner/Play/AudioDeviceOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>
#include <unistd.h>

namespace
{
std::unique_ptr<IPlatform> OffscreenPlatform()
{
    FSdlPlatformOptions Options;
    Options.VideoDriver = "offscreen";
    TResult<std::unique_ptr<IPlatform>> Platform = CreateSdlPlatform(Options);
    if (!Platform)
    {
        ADD_FAILURE() << Platform.GetError().Message;
        return nullptr;
    }
    return std::move(Platform.GetValue());
}

std::shared_ptr<const FSoundBuffer> Sine(double Hz, float Amplitude, uint32 Frames)
{
    auto Buffer = std::make_shared<FSoundBuffer>();
    Buffer->Samples.resize(Frames);
    for (uint32 I = 0; I < Frames; ++I)
    {
        Buffer->Samples[I] =
            Amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * Hz * static_cast<double>(I) /
                                                    Audio::SampleRate));
    }
    return Buffer;
}

class AudioDeviceOutput : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (Class != nullptr)
        {
            Class->MarkPendingKill();
            CollectGarbage();
        }
        unsetenv("SDL_AUDIODRIVER");
    }

    // A looping 480 Hz tone of amplitude 0.4 in a class at 0.5, published for the next pull.
    FPlayRequest Tone()
    {
        Class = NewObject<USoundClass>(CreatePackage("/Game/Audio/DeviceTest"), nullptr, "Class");
        Class->Properties.Volume = 0.5f;
        FPlayRequest Request;
        Request.Buffer = Sine(480.0, 0.4f, 4800); // 48 whole periods: the loop is seamless
        Request.Class = Class;
        Request.bLooping = true;
        return Request;
    }

    USoundClass* Class = nullptr;
};
} // namespace

TEST_F(AudioDeviceOutput, TheDiskDriverReceivesTheMixAtTheGainOfItsClass)
{
    const std::filesystem::path File =
        std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-device.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", File.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    std::unique_ptr<IPlatform> Platform = OffscreenPlatform();
    ASSERT_NE(Platform, nullptr);

    FAudioEngine Engine;
    FAudioEngine Twin; // the same mix, rendered here to compare with the file
    const FPlayRequest Request = Tone();
    Engine.Play(Request);
    Twin.Play(Request);
    Engine.Update();
    Twin.Update();

    constexpr uint32 Frames = Audio::SampleRate; // a second of the mix
    constexpr auto FrameBytes = static_cast<std::uintmax_t>(sizeof(float) * Audio::OutputChannels);
    {
        std::unique_ptr<IAudioOutput> Output = FAudioDeviceOutput::Open(*Platform, Engine.GetMixer());
        const auto* Device = dynamic_cast<const FAudioDeviceOutput*>(Output.get());
        ASSERT_NE(Device, nullptr) << "the disk driver did not open";
        EXPECT_EQ(Device->GetDevice().GetDriverName(), "disk");
        // The game thread goes on publishing while the device pulls (and asks nothing of OnTick).
        const auto GiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::error_code Ignored;
        while (std::filesystem::file_size(File, Ignored) < 4 * Frames * FrameBytes &&
               std::chrono::steady_clock::now() < GiveUp)
        {
            Engine.Update();
            ASSERT_TRUE(Output->OnTick(Engine.GetMixer(), 800));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(Output->Close());
    }

    std::vector<float> Written(std::filesystem::file_size(File) / sizeof(float));
    std::ifstream(File, std::ios::binary)
        .read(reinterpret_cast<char*>(Written.data()),
              static_cast<std::streamsize>(Written.size() * sizeof(float)));
    std::filesystem::remove(File);
    // SDL plays silence until the device is unpaused: the mix starts one frame before its first
    // sound (the sine's first sample is 0).
    size_t Start = 0;
    while (Start < Written.size() && Written[Start] == 0.f)
    {
        ++Start;
    }
    Start = Start / Audio::OutputChannels * Audio::OutputChannels;
    Start = Start >= Audio::OutputChannels ? Start - Audio::OutputChannels : 0;
    ASSERT_GE(Written.size() - Start, size_t{Frames} * Audio::OutputChannels) << "the file holds too little";

    std::vector<float> Expected(size_t{Frames} * Audio::OutputChannels);
    Twin.GetMixer().Render(Expected.data(), Frames);
    double Sum = 0.0;
    size_t Different = 0;
    for (size_t I = 0; I < Expected.size(); ++I)
    {
        const float Sample = Written[Start + I];
        Different += Sample != Expected[I] ? 1 : 0;
        Sum += static_cast<double>(Sample) * static_cast<double>(Sample);
    }
    EXPECT_EQ(Different, 0u) << "the device's buffers are the mixer's frames, in order";
    // Amplitude 0.4 x class 0.5 on both channels: RMS 0.2 / sqrt 2.
    EXPECT_NEAR(std::sqrt(Sum / static_cast<double>(Expected.size())), 0.2 / std::numbers::sqrt2, 1e-4);
}

TEST_F(AudioDeviceOutput, AMachineWithoutADeviceWarnsOnceAndPlaysSilently)
{
    FString Error;
    EXPECT_EQ(FHeadlessPlatform().OpenAudioDevice(FAudioDeviceOptions(), Error), nullptr);
    EXPECT_EQ(Error, "the headless platform has no audio device");

    setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    std::unique_ptr<IPlatform> Platform = OffscreenPlatform();
    ASSERT_NE(Platform, nullptr);
    FAudioEngine Engine;
    FPlayRequest Request = Tone();
    Request.bLooping = false;
    Request.Buffer = Sine(480.0, 0.4f, 480);

    ::testing::internal::CaptureStderr();
    std::unique_ptr<IAudioOutput> First = FAudioDeviceOutput::Open(*Platform, Engine.GetMixer());
    std::unique_ptr<IAudioOutput> Second = FAudioDeviceOutput::Open(*Platform, Engine.GetMixer());
    const std::string Warned = ::testing::internal::GetCapturedStderr();
    // One line, naming the driver and SDL's reason.
    EXPECT_EQ(Warned.rfind("umbrix: no audio device (cannot start the audio driver 'nonexistent': ", 0), 0u)
        << Warned;
    EXPECT_TRUE(Warned.ends_with("): playing silently\n")) << Warned;
    EXPECT_EQ(std::count(Warned.begin(), Warned.end(), '\n'), 1) << Warned;
    EXPECT_NE(dynamic_cast<FSilentAudioOutput*>(First.get()), nullptr);
    EXPECT_NE(dynamic_cast<FSilentAudioOutput*>(Second.get()), nullptr);

    // Silently, the voices still move on the game clock: a one-shot of 480 frames ends.
    const FVoiceHandle Voice = Engine.Play(Request);
    Engine.Update();
    ASSERT_TRUE(First->OnTick(Engine.GetMixer(), 800));
    Engine.Update();
    EXPECT_FALSE(Engine.IsPlaying(Voice));
    EXPECT_TRUE(First->Close());
}
