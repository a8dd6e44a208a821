// The mixer: 256 voices mixed for one 60 Hz frame (800 frames) against a plain multiply-add loop
// over the same samples written here, as a pair in one benchmark (segments of each alternate,
// timed by the thread's CPU clock, which of the two comes first taking turns; the counter
// `ratio` is the mixer's time over the loop's); the game thread's update of 256 voices; and the
// heap allocations of both, counted at malloc; and a 10-minute Ogg Vorbis music loop streamed (the
// game thread's decoding a frame, its allocations, and the heap it holds against its length).
//
//   build-dev/bin/AudioBench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include "AllocationCounter.h"
#include "Engine/Audio/AudioEngine.h"
#include "Engine/Audio/SoundStream.h"
#include "Engine/Object/Package.h"
#include "Engine/Object/Registry.h"
#include "Engine/Settings/SoundClass.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <vector>

namespace
{
constexpr uint32 FrameFrames = 800; // one frame at 60 Hz
constexpr uint32 Voices = Audio::MaxVoices;
constexpr int SegmentFrames = 50;

double ThreadSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
}

// 256 looping mono voices of random samples, each a second long at its own random gain, in
// random classes under one parent: what the mixer and the baseline both mix.
struct FScene
{
    FScene()
    {
        std::mt19937 Random(1234);
        std::uniform_real_distribution<float> Sample(-1.f, 1.f);
        std::uniform_real_distribution<float> Gain(0.005f, 0.05f);
        Registry::ProcessNewlyLoadedObjects();
        auto* Parent = NewObject<USoundClass>(CreatePackage("/Bench/Audio/Master"), nullptr, "Master");
        for (int I = 0; I < 8; ++I)
        {
            auto* Class = NewObject<USoundClass>(
                CreatePackage(("/Bench/Audio/Class" + std::to_string(I)).c_str()), nullptr, "Class");
            Class->ParentClass = Parent;
            Classes.push_back(Class);
        }
        for (uint32 V = 0; V < Voices; ++V)
        {
            auto Buffer = std::make_shared<FSoundBuffer>();
            Buffer->Samples.resize(Audio::SampleRate);
            for (float& S : Buffer->Samples)
            {
                S = Sample(Random);
            }
            FPlayRequest Request;
            Request.Buffer = Buffer;
            Request.Class = Classes[V % Classes.size()];
            Request.Volume = Gain(Random);
            Request.bLooping = true;
            Request.bSpatial = V % 2 == 1;
            Request.Location = FVector(static_cast<float>(V) * 10.f, 500.f, 0.f);
            Engine.Play(Request);
            Buffers.push_back(Buffer);
            Gains.push_back(Request.Volume);
        }
        Engine.SetListener(FVector(), FRotator());
        Engine.Update();
        Out.resize(FrameFrames * 2);
        // Past the voices' start, so both loops mix at steady gains.
        Engine.GetMixer().Render(Out.data(), FrameFrames);
    }

    // The baseline: every voice's next 800 samples times its two gains, added into the output.
    void PlainLoop()
    {
        std::fill(Out.begin(), Out.end(), 0.f);
        for (uint32 V = 0; V < Voices; ++V)
        {
            const float* In = Buffers[V]->Samples.data() + Position;
            const float Left = Gains[V];
            const float Right = Gains[V] * 0.5f;
            for (uint32 I = 0; I < FrameFrames; ++I)
            {
                Out[2 * I] += In[I] * Left;
                Out[2 * I + 1] += In[I] * Right;
            }
        }
        Position = (Position + FrameFrames) % (Audio::SampleRate - FrameFrames);
        benchmark::DoNotOptimize(Out.data());
        benchmark::ClobberMemory();
    }

    void Mix()
    {
        Engine.GetMixer().Render(Out.data(), FrameFrames);
        benchmark::DoNotOptimize(Out.data());
        benchmark::ClobberMemory();
    }

    FAudioEngine Engine;
    std::vector<USoundClass*> Classes;
    std::vector<std::shared_ptr<FSoundBuffer>> Buffers;
    std::vector<float> Gains;
    std::vector<float> Out;
    uint32 Position = 0;
};

FScene& Scene()
{
    static FScene Instance;
    return Instance;
}

void BM_MixPair(benchmark::State& Bench)
{
    FScene& S = Scene();
    double Plain = 0.0;
    double Mixer = 0.0;
    bool bPlainFirst = true;
    const auto Timed = [](auto&& Body)
    {
        const double Start = ThreadSeconds();
        for (int I = 0; I < SegmentFrames; ++I)
        {
            Body();
        }
        return ThreadSeconds() - Start;
    };
    for (auto _ : Bench)
    {
        if (bPlainFirst)
        {
            Plain += Timed([&] { S.PlainLoop(); });
            Mixer += Timed([&] { S.Mix(); });
        }
        else
        {
            Mixer += Timed([&] { S.Mix(); });
            Plain += Timed([&] { S.PlainLoop(); });
        }
        bPlainFirst = !bPlainFirst;
    }
    const double Frames = static_cast<double>(Bench.iterations()) * SegmentFrames;
    Bench.counters["ratio"] = Plain > 0.0 ? Mixer / Plain : 0.0;
    Bench.counters["plain_us"] = Plain * 1e6 / Frames;
    Bench.counters["mixer_us"] = Mixer * 1e6 / Frames;
}
BENCHMARK(BM_MixPair);

// The game thread's side of a frame: 256 voices' gains from their classes (a parent each), half
// of them attenuated and panned, published to the mixer; then the mixer's pull. Allocations per
// frame counted at malloc over both.
void BM_EngineFrame(benchmark::State& Bench)
{
    FScene& S = Scene();
    uint64 Allocations = 0;
    uint64 Frames = 0;
    for (auto _ : Bench)
    {
        const AllocationCounter::FScope Counted;
        S.Engine.SetListener(FVector(static_cast<float>(Frames % 100), 0.f, 0.f), FRotator());
        S.Engine.Update();
        S.Engine.GetMixer().Render(S.Out.data(), FrameFrames);
        Allocations += Counted.Allocations();
        ++Frames;
    }
    Bench.counters["allocs_per_frame"] = static_cast<double>(Allocations) / static_cast<double>(Frames);
}
BENCHMARK(BM_EngineFrame);

// Ten minutes of stereo 44.1 kHz music (two sines and a slow noise), encoded once by sox and kept
// in the temporary folder for later runs; empty when sox is not there.
std::filesystem::path TenMinuteMusic()
{
    const std::filesystem::path Path = std::filesystem::temp_directory_path() / "umbrix-bench-music-600s.ogg";
    if (!std::filesystem::exists(Path))
    {
        const std::filesystem::path Partial = Path.string() + ".partial.ogg";
        const std::string Command = "sox -q -n -r 44100 -c 2 -C 3 '" + Partial.string() +
                                    "' synth 600 sine 220 sine 330 brownnoise vol 0.3 2>/dev/null";
        if (std::system(Command.c_str()) != 0 || !std::filesystem::exists(Partial))
        {
            return {};
        }
        std::filesystem::rename(Partial, Path);
    }
    return Path;
}

// One streamed voice of the 10-minute music, looping: each iteration is a frame's Update (the
// game thread decodes the frame's 800 frames into the ring) and the mixer's pull. Counted: the
// allocations a frame (malloc), the heap the stream holds once it plays (its ring and decoder)
// and at its peak while it opened, against the file and what decoding it whole would hold.
void BM_StreamedMusicFrame(benchmark::State& Bench)
{
    const std::filesystem::path Music = TenMinuteMusic();
    if (Music.empty())
    {
        Bench.SkipWithError("sox could not make the 10-minute Ogg file");
        return;
    }
    FAudioEngine Engine;
    std::vector<float> Out(FrameFrames * 2);
    int64_t Held = 0;
    int64_t Peak = 0;
    double Seconds = 0.0;
    {
        const AllocationCounter::FPeakScope Memory;
        TResult<std::shared_ptr<const FStreamSource>> Source = Audio::OpenStreamSource(Music);
        if (!Source)
        {
            Bench.SkipWithError(Source.GetError().Message.c_str());
            return;
        }
        Seconds = Source.GetValue()->GetSeconds();
        FPlayRequest Request;
        Request.Stream = Source.GetValue();
        Request.bLooping = true;
        Engine.Play(Request);
        Engine.Update();
        Engine.GetMixer().Render(Out.data(), FrameFrames);
        Held = Memory.HeldAbove();
        Peak = Memory.PeakAbove();
    }
    uint64 Allocations = 0;
    uint64 Frames = 0;
    double Busy = 0.0;
    for (auto _ : Bench)
    {
        const double Start = ThreadSeconds();
        const AllocationCounter::FScope Counted;
        Engine.Update();
        Engine.GetMixer().Render(Out.data(), FrameFrames);
        benchmark::DoNotOptimize(Out.data());
        Allocations += Counted.Allocations();
        Busy += ThreadSeconds() - Start;
        ++Frames;
    }
    const double FrameSeconds = Busy / static_cast<double>(Frames);
    Bench.counters["allocs_per_frame"] = static_cast<double>(Allocations) / static_cast<double>(Frames);
    Bench.counters["frame_us"] = FrameSeconds * 1e6;
    Bench.counters["x_real_time"] = (static_cast<double>(FrameFrames) / Audio::SampleRate) / FrameSeconds;
    Bench.counters["held_kib"] = static_cast<double>(Held) / 1024.0;
    Bench.counters["peak_kib"] = static_cast<double>(Peak) / 1024.0;
    Bench.counters["file_kib"] = static_cast<double>(std::filesystem::file_size(Music)) / 1024.0;
    Bench.counters["whole_kib"] = Seconds * Audio::SampleRate * 2 * sizeof(float) / 1024.0;
}
// 45,000 frames: 750 s, past the loop's first wrap at 600 s.
BENCHMARK(BM_StreamedMusicFrame)->Iterations(45000);
} // namespace

BENCHMARK_MAIN();
