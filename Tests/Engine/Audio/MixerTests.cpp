// The mix as it is heard: gains from voices, sound classes and their parents, the ramp of a
// change, 3D attenuation and panning, the limiter, and the same render twice.

#include "AudioTestSupport.h"
#include "Engine/Audio/Attenuation.h"
#include "Engine/Audio/AudioEngine.h"
#include "Engine/Audio/SoftLimiter.h"
#include "Engine/Object/Package.h"
#include "Engine/Settings/SoundClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

using namespace AudioTest;

namespace
{
// Gives each test a new engine and removes the sound classes it made. TearDown runs before the
// members are destroyed, so Engine still exists while the classes are collected; nothing may
// render after that, since requests hold plain pointers to them.
class MixerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Three tests create a class at /Game/Audio/Music, so one test's classes must be gone
        // before the next begins. They are marked first and collected together, which lets parents
        // and children go in the same pass.
        for (USoundClass* Class : Classes)
        {
            Class->MarkPendingKill();
        }
        CollectGarbage();
    }

    // Registers the class in Classes for TearDown; one created any other way would outlive its
    // test. The object name is the same each time, so the package path is what tells classes
    // apart.
    USoundClass* AddClass(const char* Path, float Volume, USoundClass* Parent = nullptr)
    {
        auto* Class = NewObject<USoundClass>(CreatePackage(Path), nullptr, "Class");
        Class->Properties.Volume = Volume;
        Class->ParentClass = Parent;
        Classes.push_back(Class);
        return Class;
    }

    // Loops by default so that a voice cannot end in the middle of a measurement; a test of
    // one-shots switches that off. The class is not owned and must live as long as the voice
    // plays.
    FPlayRequest Request(std::shared_ptr<const FSoundBuffer> Buffer, const USoundClass* Class = nullptr)
    {
        FPlayRequest R;
        R.Buffer = std::move(Buffer);
        R.Class = Class;
        R.bLooping = true;
        return R;
    }

    FAudioEngine Engine;
    std::vector<USoundClass*> Classes;
};

// 480 Hz and 3 kHz have a whole number of periods in 4,800 frames (10 and 300).
constexpr double LowHz = 480.0;
constexpr double HighHz = 3000.0;
// 0.1 s at 48 kHz, so any multiple of 10 Hz completes whole periods in it. That keeps the two
// tones from leaking into each other's measured amplitude; a new window or frequency must keep
// this property.
constexpr uint32 Window = 4800;
} // namespace

TEST_F(MixerTest, TonesInClassesAtHalfAndQuarterVolumeHaveTheirGains)
{
    USoundClass* Music = AddClass("/Game/Audio/Music", 0.5f);
    USoundClass* Effects = AddClass("/Game/Audio/SFX", 0.25f);
    // The two tones add up to at most 0.4 x 0.5 + 0.4 x 0.25 = 0.3, below the 0.5 at which the
    // limiter starts to act, so the gains are measured undistorted.
    Engine.Play(Request(Sine(LowHz, 0.4f, 1.0), Music));
    Engine.Play(Request(Sine(HighHz, 0.4f, 1.0), Effects));
    const std::vector<float> Mix = RenderTick(Engine, Window);
    for (const int Side : {0, 1})
    {
        const std::vector<float> Heard = Channel(Mix, Side);
        // Band split: each tone's amplitude is 0.4 x its class's volume (a 2D voice feeds both
        // channels at its gain).
        EXPECT_NEAR(Amplitude(Heard, LowHz), 0.4 * 0.5, 0.4 * 0.5 * 0.0005);
        // The tolerance is relative: 0.05% of the expected amplitude.
        EXPECT_NEAR(Amplitude(Heard, HighHz), 0.4 * 0.25, 0.4 * 0.25 * 0.0005);
        // Both together: RMS of two sines, sqrt(0.2^2 / 2 + 0.1^2 / 2).
        EXPECT_NEAR(Rms(Heard), std::sqrt(0.02 + 0.005), 0.0005 * std::sqrt(0.025));
    }
}

TEST_F(MixerTest, AParentClassScalesItsChildrenAndAClassAloneIsItsOwnVolume)
{
    USoundClass* Bus = AddClass("/Game/Audio/Bus", 0.5f);
    USoundClass* Child = AddClass("/Game/Mix/Theme", 0.8f, Bus);
    USoundClass* Alone = AddClass("/Game/Mix/Alone", 0.8f);
    const FVoiceHandle Under = Engine.Play(Request(Constant(0.5f, 1.0), Child));
    std::vector<float> Mix = RenderTick(Engine, 480);
    // The first frame is checked on purpose: a new voice starts at its full gain (0.2 here) and
    // does not ramp up from 0.
    EXPECT_FLOAT_EQ(Mix[0], 0.5f * 0.8f * 0.5f) << "0.5 x the child's 0.8 x its parent's 0.5";
    Engine.Stop(Under);
    // The stopped voice still fades under this one, so the check below reads frame 479, well after
    // the 240 frames of the fade.
    Engine.Play(Request(Constant(0.5f, 1.0), Alone));
    Mix = RenderTick(Engine, 480);
    // The stopped voice has faded out after its ramp.
    EXPECT_FLOAT_EQ(Mix[2 * 479], 0.5f * 0.8f);

    // A grandparent counts too, and a parent at 0 silences the whole branch.
    USoundClass* Top = AddClass("/Game/Audio/Master", 0.5f);
    // The parent is linked after Child has already been played through Bus, so the chain has to be
    // followed anew and not remembered from before.
    Bus->ParentClass = Top;
    Engine.StopAll();
    Engine.Play(Request(Constant(0.5f, 1.0), Child));
    RenderTick(Engine, 480);
    Mix = RenderTick(Engine, 480);
    EXPECT_FLOAT_EQ(Mix[0], 0.5f * 0.8f * 0.5f * 0.5f);
    Top->Properties.Volume = 0.f;
    // Exactly one ramp long: the gain reaches 0 on its last frame, and the next tick must be
    // silent from its first. The sound is a positive constant, so a maximum of 0 means that every
    // sample is 0.
    RenderTick(Engine, Audio::GainRampFrames);
    Mix = RenderTick(Engine, 480);
    EXPECT_EQ(*std::max_element(Mix.begin(), Mix.end()), 0.f);
}

TEST_F(MixerTest, AVolumeChangeIsHeardFromTheNextTickRampedOver240Frames)
{
    USoundClass* Music = AddClass("/Game/Audio/Music", 1.f);
    Engine.Play(Request(Constant(0.4f, 1.0), Music));
    const std::vector<float> First = RenderTick(Engine, 800);
    // Changed during the first tick: the rest of its frames keep the old gain.
    Music->Properties.Volume = 0.25f;
    EXPECT_FLOAT_EQ(First[2 * 799], 0.4f);
    const std::vector<float> Second = RenderTick(Engine, 800);
    // Frame 0 already moves: its gain is 1 - 0.75 / 240 = 0.996875. Frame 239 lands on 0.25
    // exactly, so the switch to the constant part has no step.
    for (uint32 Frame = 0; Frame < 800; ++Frame)
    {
        // Frame k of the ramp plays 1 + (0.25 - 1) (k + 1) / 240, then 0.25.
        const float Gain = Frame < Audio::GainRampFrames
                               ? 1.f + (0.25f - 1.f) * static_cast<float>(Frame + 1) / 240.f
                               : 0.25f;
        ASSERT_NEAR(Second[2 * Frame], 0.4f * Gain, 1e-6f) << "frame " << Frame;
        ASSERT_EQ(Second[2 * Frame], Second[2 * Frame + 1]);
    }
}

TEST_F(MixerTest, AChangeMidRampRampsOnFromWhereTheGainHadGot)
{
    USoundClass* Music = AddClass("/Game/Audio/Music", 1.f);
    Engine.Play(Request(Constant(0.4f, 1.0), Music));
    RenderTick(Engine, 100);
    Music->Properties.Volume = 0.f;
    const std::vector<float> Half = RenderTick(Engine, 120); // half way down
    // Frame 119 is the 120th step of 240, so the gain is 0.5.
    EXPECT_NEAR(Half[2 * 119], 0.4f * 0.5f, 1e-6f);
    Music->Properties.Volume = 1.f;
    // The new ramp takes a full 240 frames although it has only half the way to go. Its first gain
    // is 0.5 + 0.5 / 240 = 0.50208; starting from either old target, 0 or 1, would be heard as a
    // click.
    const std::vector<float> Back = RenderTick(Engine, 240);
    // From 0.5 back to 1 over 240 frames: no jump at the change.
    EXPECT_NEAR(Back[0], 0.4f * (0.5f + 0.5f / 240.f), 1e-6f);
    EXPECT_NEAR(Back[2 * 239], 0.4f, 1e-6f);
}

TEST_F(MixerTest, ASpatialVoiceFollowsTheDistanceCurveAndPansAsTheListenerTurns)
{
    const FSoundAttenuation Curve; // 400 inner, 3,600 falloff
    // Half way through the falloff: gain 0.5.
    EXPECT_FLOAT_EQ(Audio::DistanceGain(400.f + 1800.f, Curve), 0.5f);
    // The gain is 1 up to the inner radius and falls in a straight line to 0 at 400 + 3,600 =
    // 4,000; beyond that it must stay at 0 and not turn negative.
    EXPECT_FLOAT_EQ(Audio::DistanceGain(400.f, Curve), 1.f);
    EXPECT_FLOAT_EQ(Audio::DistanceGain(4000.f, Curve), 0.f);
    EXPECT_FLOAT_EQ(Audio::DistanceGain(1e9f, Curve), 0.f);

    FPlayRequest At = Request(Constant(0.4f, 1.0));
    At.bSpatial = true;
    At.Location = FVector(2200.f, 0.f, 0.f); // ahead of a listener at the origin looking along +X
    Engine.SetListener(FVector(), FRotator(0.f, 0.f, 0.f));
    Engine.Play(At);
    std::vector<float> Mix = RenderTick(Engine, 480);
    // Equal power means that the squares of both channel gains add up to 1, so each is sqrt(0.5) =
    // 0.7071 in the centre. With the distance gain of 0.5 that gives 0.1414.
    const float Ahead = 0.4f * 0.5f * std::sqrt(0.5f);
    EXPECT_NEAR(Mix[2 * 479], Ahead, 1e-6f) << "centred: equal power in each channel";
    EXPECT_NEAR(Mix[2 * 479 + 1], Ahead, 1e-6f);

    // Turned 90 degrees to the left (yaw -90: looking along -Y), the sound is on the right.
    Engine.SetListener(FVector(), FRotator(0.f, -90.f, 0.f));
    // Turning changes the channel gains, which ramp like any other change; this tick lets the ramp
    // finish so that the next one is steady from frame 0.
    RenderTick(Engine, 480);
    Mix = RenderTick(Engine, 480);
    EXPECT_NEAR(Mix[0], 0.f, 1e-6f);
    // Fully to one side, that channel gets the whole distance gain, 0.4 x 0.5 = 0.2, not the
    // 0.7071 share of the centre.
    EXPECT_NEAR(Mix[1], 0.4f * 0.5f, 1e-6f);
    // And turned the other way, on the left.
    Engine.SetListener(FVector(), FRotator(0.f, 90.f, 0.f));
    RenderTick(Engine, 480);
    Mix = RenderTick(Engine, 480);
    EXPECT_NEAR(Mix[0], 0.4f * 0.5f, 1e-6f);
    EXPECT_NEAR(Mix[1], 0.f, 1e-6f);
}

TEST_F(MixerTest, SixtyFourLoudVoicesStayWithinFullScaleWithoutWrapping)
{
    const auto Loud = Sine(LowHz, 1.f, 1.0);
    for (int I = 0; I < 64; ++I)
    {
        // All the voices start in the same tick and so run in phase, which makes their sum as
        // large as it can be: a peak of 64.
        Engine.Play(Request(Loud));
    }
    const std::vector<float> Mix = RenderTick(Engine, Window);
    for (size_t I = 0; I < Mix.size(); I += 2)
    {
        const float Input = 64.f * Loud->Samples[I / 2];
        ASSERT_LE(std::fabs(Mix[I]), 1.f);
        // Never wraps: the sign of the sum survives.
        ASSERT_TRUE(Input == 0.f || std::signbit(Mix[I]) == std::signbit(Input)) << "frame " << I / 2;
    }
}

TEST_F(MixerTest, ALoudSineKeepsARoundTopAndAQuietMixPassesBitForBit)
{
    const auto Loud = Sine(LowHz, 0.95f, 1.0);
    Engine.Play(Request(Loud));
    const std::vector<float> Mix = Channel(RenderTick(Engine, Window), 0);
    // A clamp would flatten the top; the limiter keeps the output rising wherever the input does.
    for (size_t I = 1; I < Mix.size(); ++I)
    {
        // Only rising pairs are compared, and strictly: a flat top would give equal neighbours and
        // fail.
        if (Loud->Samples[I] > Loud->Samples[I - 1])
        {
            ASSERT_GT(Mix[I], Mix[I - 1]) << "frame " << I;
        }
    }
    EXPECT_LT(*std::max_element(Mix.begin(), Mix.end()), 0.95f);

    // Random samples whose mix peaks under the knee come out exactly as mixed.
    Engine.StopAll();
    auto Quiet = std::make_shared<FSoundBuffer>();
    std::mt19937 Random(7);
    // Stays below 0.5, up to which the limiter returns its input unchanged.
    std::uniform_real_distribution<float> Under(-0.49f, 0.49f);
    Quiet->Samples.resize(Window);
    for (float& S : Quiet->Samples)
    {
        S = Under(Random);
    }
    // The comparison starts at frame 0, so StopAll has to cut the loud voice at once; a fade like
    // the one after Stop would show in the first 240 frames.
    Engine.Play(Request(Quiet));
    const std::vector<float> Passed = Channel(RenderTick(Engine, Window), 1);
    // Compares bytes, not values, so even the sign of a zero must survive; the voice's gain has to
    // be exactly 1.
    EXPECT_EQ(0, std::memcmp(Passed.data(), Quiet->Samples.data(), Window * sizeof(float)));
    for (const float X : {0.5f, -0.5f, 0.25f, 0.f})
    {
        EXPECT_EQ(Audio::SoftLimit(X), X);
    }
    // The extremes end at exactly full scale. NaN needs its own case, as it compares false with
    // every bound and would slip through a plain clamp; it becomes silence.
    EXPECT_EQ(Audio::SoftLimit(1e30f), 1.f);
    EXPECT_EQ(Audio::SoftLimit(-std::numeric_limits<float>::infinity()), -1.f);
    EXPECT_EQ(Audio::SoftLimit(std::numeric_limits<float>::quiet_NaN()), 0.f);
}

TEST_F(MixerTest, AStoppedVoiceFadesOutOverTheRampInsteadOfCutting)
{
    const FVoiceHandle Voice = Engine.Play(Request(Constant(0.4f, 1.0)));
    RenderTick(Engine, 800);
    Engine.Stop(Voice);
    EXPECT_FALSE(Engine.IsPlaying(Voice)) << "stopped at once for the caller";
    const std::vector<float> Fade = RenderTick(Engine, 800);
    for (uint32 Frame = 0; Frame < 800; ++Frame)
    {
        // Frame 0 plays at 239/240 of the gain and frame 239 at 0, the same steps as a volume
        // change to 0.
        const float Gain = Frame < Audio::GainRampFrames ? 1.f - static_cast<float>(Frame + 1) / 240.f : 0.f;
        ASSERT_NEAR(Fade[2 * Frame], 0.4f * Gain, 1e-6f) << "frame " << Frame;
    }
    RenderTick(Engine, 800);
    EXPECT_EQ(Engine.GetPlayingCount(), 0);
}

TEST_F(MixerTest, AOneShotEndsFreesItsVoiceAndALoopStartsOver)
{
    FPlayRequest Once = Request(Constant(0.25f, 0.01)); // 480 frames
    Once.bLooping = false;
    const FVoiceHandle Voice = Engine.Play(Once);
    // The sound ends inside this tick: frame 479 is its last and the other 320 must be silent.
    std::vector<float> Mix = RenderTick(Engine, 800);
    EXPECT_EQ(Mix[2 * 479], 0.25f);
    EXPECT_EQ(Mix[2 * 480], 0.f) << "nothing after its last frame";
    EXPECT_TRUE(Engine.IsPlaying(Voice)) << "until the next update sees it ended";
    RenderTick(Engine, 800);
    EXPECT_FALSE(Engine.IsPlaying(Voice));
    EXPECT_EQ(Engine.GetPlayingCount(), 0);

    // Three frames make the loop wrap twice within a single render of seven, so wrapping cannot
    // depend on tick boundaries.
    auto Ramp = std::make_shared<FSoundBuffer>();
    Ramp->Samples = {0.1f, 0.2f, 0.3f};
    Engine.Play(Request(Ramp));
    Mix = RenderTick(Engine, 7);
    const float Expected[] = {0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f};
    for (size_t I = 0; I < 7; ++I)
    {
        EXPECT_EQ(Mix[2 * I], Expected[I]);
    }
}

TEST_F(MixerTest, EveryVoiceBusyRefusesTheNextAndStoppedSoundsFreeTheirSlots)
{
    const auto Tone = Constant(0.001f, 0.1);
    std::vector<FVoiceHandle> Playing;
    for (uint32 I = 0; I < Audio::MaxVoices; ++I)
    {
        Playing.push_back(Engine.Play(Request(Tone)));
        ASSERT_TRUE(Playing.back());
    }
    // With every slot taken, Play returns an empty handle and does not steal a playing voice.
    EXPECT_FALSE(Engine.Play(Request(Tone)));
    Engine.Stop(Playing[17]);
    EXPECT_FALSE(Engine.IsPlaying(Playing[17]));
    EXPECT_FALSE(Engine.Play(Request(Tone))) << "the stopped voice's slot is free once it has faded out";
    // The first tick covers the 240 frames of the fade; the second gives the engine an update
    // after it, at which the slot is free.
    RenderTick(Engine, 800);
    RenderTick(Engine, 800);
    EXPECT_TRUE(Engine.Play(Request(Tone)));
    EXPECT_FALSE(Engine.Play(FPlayRequest())) << "no sound, no voice";
}

TEST_F(MixerTest, TheSameVoicesRenderTheSameBytes)
{
    const auto Render = []
    {
        FAudioEngine Fresh;
        FPlayRequest A;
        A.Buffer = Sine(LowHz, 0.7f, 0.5);
        A.bLooping = true;
        Fresh.Play(A);
        FPlayRequest B = A;
        // 0.3 s is 14,400 frames, so within the 24,000 rendered this voice loops once, and in the
        // middle of a tick pair's output rather than at the end.
        B.Buffer = Sine(HighHz, 0.6f, 0.3);
        B.bSpatial = true;
        B.Location = FVector(300.f, 900.f, 0.f);
        Fresh.Play(B);
        std::vector<float> All;
        for (int Tick = 0; Tick < 30; ++Tick)
        {
            // Six more degrees each tick change the spatial voice's panning, so gain ramps are
            // part of what must repeat.
            Fresh.SetListener(FVector(), FRotator(0.f, static_cast<float>(Tick) * 6.f, 0.f));
            const uint32 Frames = Fresh.TakeTickFrames(1.0 / 60.0);
            const std::vector<float> Block = RenderTick(Fresh, Frames);
            All.insert(All.end(), Block.begin(), Block.end());
        }
        return All;
    };
    const std::vector<float> First = Render();
    // Runs in the same process as the first, so state kept outside the engine would show as a
    // difference.
    const std::vector<float> Second = Render();
    ASSERT_EQ(First.size(), 30u * 800u * 2u);
    EXPECT_EQ(0, std::memcmp(First.data(), Second.data(), First.size() * sizeof(float)));
}

TEST_F(MixerTest, TickFramesCarryTheFractionSoALongPlayHasExactlyItsLength)
{
    FAudioEngine Clock;
    uint64 Total = 0;
    // 1/7 s is 6,857.14... frames a tick.
    for (int Tick = 0; Tick < 7000; ++Tick)
    {
        Total += Clock.TakeTickFrames(1.0 / 7.0);
    }
    EXPECT_EQ(Total, 48'000'000u);
    EXPECT_EQ(Clock.TakeTickFrames(0.0), 0u);
    EXPECT_EQ(Clock.TakeTickFrames(std::nan("")), 0u);
}
