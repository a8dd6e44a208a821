// Writes the default level's sounds (Content/Levels/Sounds/*.wav), synthesised from sines, noise
// and envelopes: no recordings. The files in the repository are this program's output, which a
// test checks (Tests/Runner/Level/CMakeLists.txt); after changing a sound here, write them again:
//
//   build-dev/bin/SynthesizeDefaultSounds Content/Levels/Sounds
//
// Every file is 16-bit mono PCM at 24 kHz (the mixer resamples it to 48 kHz once, at load), so
// that the sounds the program embeds stay small. The loops (Theme, Wind, LiftHum) end where they
// begin: whole periods of every tone, envelopes back at their start.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr int Rate = 24000;
constexpr double Pi = std::numbers::pi;

// A deterministic noise source in [-1, 1] (xorshift32), the same on every machine.
class FNoise
{
public:
    double Next()
    {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        return static_cast<double>(State) / 2147483648.0 - 1.0;
    }

private:
    uint32_t State = 0x9E3779B9u;
};

double Sine(double Hz, double T)
{
    return std::sin(2.0 * Pi * Hz * T);
}

// Samples of Seconds, one per frame, from Voice(t).
std::vector<double> Render(double Seconds, const std::function<double(double)>& Voice)
{
    std::vector<double> Out(static_cast<size_t>(std::lround(Seconds * Rate)));
    for (size_t I = 0; I < Out.size(); ++I)
    {
        Out[I] = Voice(static_cast<double>(I) / Rate);
    }
    return Out;
}

void PutU16(std::string& Out, uint16_t V)
{
    Out += static_cast<char>(V & 0xFF);
    Out += static_cast<char>(V >> 8);
}

void PutU32(std::string& Out, uint32_t V)
{
    for (int I = 0; I < 4; ++I)
    {
        Out += static_cast<char>((V >> (8 * I)) & 0xFF);
    }
}

bool WriteWav(const std::filesystem::path& Path, const std::vector<double>& Samples)
{
    std::string Data;
    for (const double S : Samples)
    {
        const double Clamped = std::fmax(-1.0, std::fmin(1.0, S));
        PutU16(Data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(Clamped * 32767.0))));
    }
    std::string File = "RIFF";
    PutU32(File, static_cast<uint32_t>(36 + Data.size()));
    File += "WAVEfmt ";
    PutU32(File, 16);
    PutU16(File, 1); // PCM
    PutU16(File, 1); // mono
    PutU32(File, Rate);
    PutU32(File, Rate * 2);
    PutU16(File, 2);
    PutU16(File, 16);
    File += "data";
    PutU32(File, static_cast<uint32_t>(Data.size()));
    File += Data;
    std::ofstream Out(Path, std::ios::binary);
    Out.write(File.data(), static_cast<std::streamsize>(File.size()));
    return static_cast<bool>(Out);
}

// The music loop: 3 s of a slow arpeggio, A minor to F major, each note a sine with its octave,
// struck and decaying to silence before the next, over a soft drone on A (110 Hz: 330 periods).
std::vector<double> Theme()
{
    const double Notes[] = {220.0, 261.63, 329.63, 440.0, 174.61, 220.0, 261.63, 349.23};
    constexpr double NoteLength = 3.0 / 8.0;
    return Render(3.0,
                  [&](double T)
                  {
                      const int Index = static_cast<int>(T / NoteLength);
                      const double Into = T - Index * NoteLength;
                      const double Hz = Notes[Index % 8];
                      const double Envelope = std::exp(-6.0 * Into) * std::sin(Pi * Into / NoteLength);
                      const double Note = Sine(Hz, Into) + 0.3 * Sine(2.0 * Hz, Into);
                      return 0.35 * Envelope * Note + 0.08 * Sine(110.0, T);
                  });
}

// The wind: 2 s of low-passed noise swelling and easing once per loop.
std::vector<double> Wind()
{
    FNoise Noise;
    double Low = 0.0;
    return Render(2.0,
                  [&](double T)
                  {
                      Low += 0.04 * (Noise.Next() - Low);
                      const double Swell = 0.65 + 0.35 * std::cos(2.0 * Pi * T / 2.0);
                      return 2.2 * Low * Swell;
                  });
}

// A footstep: a short knock (a falling 90 Hz thump) under a burst of noise.
std::vector<double> Footstep()
{
    FNoise Noise;
    return Render(0.12,
                  [&](double T)
                  {
                      const double Thump = Sine(90.0 - 200.0 * T, T) * std::exp(-40.0 * T);
                      const double Scuff = Noise.Next() * std::exp(-70.0 * T);
                      return 0.6 * Thump + 0.35 * Scuff;
                  });
}

// A jump: a rising whoosh, 200 to 520 Hz, fading out.
std::vector<double> Jump()
{
    FNoise Noise;
    double Phase = 0.0;
    return Render(0.22,
                  [&](double T)
                  {
                      Phase += 2.0 * Pi * (200.0 + 1450.0 * T) / Rate;
                      const double Envelope = std::sin(Pi * T / 0.22);
                      return Envelope * (0.4 * std::sin(Phase) + 0.1 * Noise.Next());
                  });
}

// A landing: a heavy 55 Hz thud with a crunch of noise.
std::vector<double> Land()
{
    FNoise Noise;
    return Render(0.3,
                  [&](double T)
                  {
                      const double Thud = Sine(55.0, T) * std::exp(-18.0 * T);
                      const double Crunch = Noise.Next() * std::exp(-45.0 * T);
                      return 0.8 * Thud + 0.3 * Crunch;
                  });
}

// A lift's motor: 1 s of a hum on 60 Hz with its second and third harmonics (whole periods).
std::vector<double> LiftHum()
{
    return Render(1.0, [](double T)
                  { return 0.3 * Sine(60.0, T) + 0.15 * Sine(120.0, T) + 0.08 * Sine(180.0, T); });
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: SynthesizeDefaultSounds FOLDER\n");
        return 2;
    }
    const std::filesystem::path Folder(argv[1]);
    std::error_code Code;
    std::filesystem::create_directories(Folder, Code);
    const std::pair<const char*, std::vector<double> (*)()> Sounds[] = {
        {"Theme.wav", Theme}, {"Wind.wav", Wind}, {"Footstep.wav", Footstep},
        {"Jump.wav", Jump},   {"Land.wav", Land}, {"LiftHum.wav", LiftHum},
    };
    for (const auto& [Name, Make] : Sounds)
    {
        if (!WriteWav(Folder / Name, Make()))
        {
            std::fprintf(stderr, "SynthesizeDefaultSounds: cannot write %s\n", (Folder / Name).c_str());
            return 1;
        }
    }
    return 0;
}
