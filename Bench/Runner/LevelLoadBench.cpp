// Large levels and ini files, read from memory: each input is made here at just under the 16 MiB
// the readers accept. BM_ReadLevel is the whole read of a level (checks, JSON, description,
// class and property resolution); BM_JsonLibraryDom, the baseline in the same run, is the JSON
// library's ordered DOM alone on the same text (what the level reader used to build before it
// read anything). BM_ParseIni parses an ini file as the config cache does. BM_PlayPeakMemory
// plays each input as `umbrix play` does, in a process of its own (the level, or a small level
// with the ini file in its config folder), and reads the process's peak resident memory against
// that of a small level with an empty config folder, measured the same way (the process's start).
//
//   build-dev/bin/LevelLoadBench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "Engine/Config/ConfigFile.h"
#include "Engine/Object/Registry.h"
#include "Runner/Level/LevelFile.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr size_t Budget = 16u * 1024u * 1024u - 64u; // bytes, under the readers' limit

// Head + entries made by Entry(0), Entry(1), ... separated by Separator while they fit + Tail.
FString Fill(const FString& Head, const char* Separator, const std::function<FString(int64)>& Entry,
             const FString& Tail)
{
    FString Text = Head;
    for (int64 I = 0;; ++I)
    {
        FString Next = (I == 0 ? "" : Separator) + Entry(I);
        if (Text.size() + Next.size() + Tail.size() > Budget)
        {
            break;
        }
        Text += Next;
    }
    return Text + Tail;
}

const char* const Floor = R"("boxes": [{"center": [0, 0, -50], "extent": [1000, 1000, 50]}])";

const FString& Level(int64 Kind)
{
    static const FString Levels[] = {
        Fill(
            FString(R"({"name": "Modes", )") + Floor + R"(, "displayModes": [)" + "\n  ", ",\n  ",
            [](int64 I)
            {
                return R"({"width": )" + std::to_string(640 + I % 9000) + R"(, "height": )" +
                       std::to_string(480 + I % 7000) + R"(, "refreshRate": )" +
                       std::to_string(30 + I % 200) + "}";
            },
            "\n]}\n"),
        Fill(
            FString(R"({"name": "Sounds", )") + Floor + R"(, "soundClasses": [)" + "\n  ", ",\n  ",
            [](int64 I) {
                return "\"/Game/Audio/SFX/Explosions/Large/SFX_Explosion_Variant_" + std::to_string(I) + "\"";
            },
            "\n]}\n"),
        Fill(
            FString(R"({"name": "Actors", )") + Floor + R"(, "actors": [)" + "\n  ", ",\n  ",
            [](int64 I)
            {
                return R"({"name": "Crate)" + std::to_string(I) + R"(", "class": "Actor", "location": [)" +
                       std::to_string(I % 5000 * 10) + ", " + std::to_string(I / 5000 * 10) +
                       R"(, 20], "rotation": [0, )" + std::to_string(I % 360) +
                       R"(, 0], "properties": {"bFindCameraComponentWhenViewTarget": )" +
                       (I % 2 ? "false" : "true") + "}}";
            },
            "\n]}\n"),
    };
    return Levels[Kind];
}

const char* const LevelNames[] = {"displayModes", "soundClasses", "actors"};

void BM_ReadLevel(benchmark::State& State)
{
    Registry::ProcessNewlyLoadedObjects();
    const FString& Text = Level(State.range(0));
    State.SetLabel(LevelNames[State.range(0)]);
    for (auto _ : State)
    {
        const FLevelLoadResult Result = ParseLevel(Text, "Bench.json");
        if (!Result)
        {
            State.SkipWithError(Result.GetError().Message.c_str());
            break;
        }
        benchmark::DoNotOptimize(Result.GetValue().Name);
    }
    State.SetBytesProcessed(static_cast<int64>(State.iterations()) * static_cast<int64>(Text.size()));
}
BENCHMARK(BM_ReadLevel)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JsonLibraryDom(benchmark::State& State)
{
    const FString& Text = Level(State.range(0));
    State.SetLabel(LevelNames[State.range(0)]);
    for (auto _ : State)
    {
        const nlohmann::ordered_json Json = nlohmann::ordered_json::parse(Text);
        benchmark::DoNotOptimize(Json.size());
    }
    State.SetBytesProcessed(static_cast<int64>(State.iterations()) * static_cast<int64>(Text.size()));
}
BENCHMARK(BM_JsonLibraryDom)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

const FString& Ini(int64 Kind)
{
    static const FString Files[] = {
        Fill(
            "[/Script/Engine.InputSettings]\n", "",
            [](int64 I)
            {
                return "+ActionMappings=(ActionName=\"Action" + std::to_string(I) +
                       "\",Key=SpaceBar,bShift=False,bCtrl=False,bAlt=False,bCmd=False)\n";
            },
            ""),
        Fill(
            "[/Script/UmbrixGame.UmbrixGameUserSettings]\nFieldOfView=105.0\nbInvertYAxis=False\n", "",
            [](int64 I)
            {
                const FString N = std::to_string(I);
                return "[/Script/Other.Section" + N + "]\nValueA=1.5\nValueB=(X=1,Y=2,Z=3)\n+List=Element" +
                       N + "\n";
            },
            ""),
    };
    return Files[Kind];
}

void BM_ParseIni(benchmark::State& State)
{
    const FString& Text = Ini(State.range(0));
    const FString Name = State.range(0) == 0 ? "Input.ini" : "GameUserSettings.ini";
    State.SetLabel(Name);
    for (auto _ : State)
    {
        FConfigFile File = FConfigFile::Parse(Text, Name);
        benchmark::DoNotOptimize(File);
    }
    State.SetBytesProcessed(static_cast<int64>(State.iterations()) * static_cast<int64>(Text.size()));
}
BENCHMARK(BM_ParseIni)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace fs = std::filesystem;

// umbrix beside this program (both are built into bin/).
fs::path Umbrix()
{
    std::error_code Error;
    return fs::read_symlink("/proc/self/exe", Error).parent_path() / "umbrix";
}

// Runs Argv (null-terminated) and returns its peak resident memory in bytes, or -1 when it did not
// exit with 0. A forked child counts its parent's pages until it execs, so the caller runs this
// in a fresh process of its own (RunAndReportPeak), which is small.
double RunForPeak(char* const* Argv)
{
    const pid_t Pid = ::fork();
    if (Pid == 0)
    {
        if (std::freopen("/dev/null", "w", stdout) == nullptr)
        {
            ::_exit(126);
        }
        ::execv(Argv[0], Argv);
        ::_exit(127);
    }
    int Status = 0;
    rusage Usage{};
    if (::wait4(Pid, &Status, 0, &Usage) != Pid || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
    {
        return -1.0;
    }
    return static_cast<double>(Usage.ru_maxrss) * 1024.0;
}

constexpr const char* PeakHelperOption = "--run-and-report-peak";

// The peak resident memory (bytes) of `umbrix play LEVEL --seconds 0.1 --quiet --config-dir DIR`,
// run through a fresh copy of this program, or -1 when it did not play.
double PeakResidentBytes(const fs::path& Level, const fs::path& ConfigDir)
{
    std::error_code Error;
    const std::string Self = fs::read_symlink("/proc/self/exe", Error).string();
    const std::string Program = Umbrix().string();
    const std::string LevelPath = Level.string();
    const std::string Dir = ConfigDir.string();
    const fs::path Report = ConfigDir.parent_path() / "peak.txt";
    const std::string ReportPath = Report.string();
    const char* Argv[] = {Self.c_str(), PeakHelperOption,  ReportPath.c_str(), Program.c_str(),
                          "play",       LevelPath.c_str(), "--seconds",        "0.1",
                          "--quiet",    "--config-dir",    Dir.c_str(),        nullptr};
    if (RunForPeak(const_cast<char* const*>(Argv)) < 0.0)
    {
        return -1.0;
    }
    double Peak = -1.0;
    std::ifstream(Report) >> Peak;
    return Peak;
}

// 0: the actors level; 1, 2: the GameUserSettings.ini and Input.ini files, with a small level.
void BM_PlayPeakMemory(benchmark::State& State)
{
    const fs::path Folder = fs::temp_directory_path() / ("umbrix-load-peak-" + std::to_string(::getpid()));
    const fs::path Empty = Folder / "empty";
    const fs::path Loaded = Folder / "loaded";
    fs::create_directories(Empty);
    fs::create_directories(Loaded);
    const fs::path Small = Folder / "Small.json";
    // A player, so that the input settings (Input.ini) are read too.
    std::ofstream(Small) << "{\"name\": \"Small\", " << Floor
                         << ", \"player\": {\"location\": [0, 0, 100]}}\n";
    fs::path Played = Small;
    fs::path ConfigDir = Loaded;
    size_t Size = 0;
    if (State.range(0) == 0)
    {
        Played = Folder / "Actors.json";
        std::ofstream(Played) << Level(2);
        Size = Level(2).size();
        ConfigDir = Empty;
        State.SetLabel("actors level");
    }
    else
    {
        const bool bInput = State.range(0) == 2;
        std::ofstream(Loaded / (bInput ? "Input.ini" : "GameUserSettings.ini")) << Ini(bInput ? 0 : 1);
        Size = Ini(bInput ? 0 : 1).size();
        State.SetLabel(bInput ? "Input.ini" : "GameUserSettings.ini");
    }
    double Start = 0.0;
    double Peak = 0.0;
    for (auto _ : State)
    {
        Start = PeakResidentBytes(Small, Empty);
        Peak = PeakResidentBytes(Played, ConfigDir);
        if (Start < 0.0 || Peak < 0.0)
        {
            State.SkipWithError("umbrix play failed");
            break;
        }
    }
    State.counters["start_mib"] = Start / (1024.0 * 1024.0);
    State.counters["peak_mib"] = Peak / (1024.0 * 1024.0);
    State.counters["above_start_per_byte"] = (Peak - Start) / static_cast<double>(Size);
    std::error_code Ignored;
    fs::remove_all(Folder, Ignored);
}
BENCHMARK(BM_PlayPeakMemory)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
} // namespace

int main(int Argc, char** Argv)
{
    // LevelLoadBench --run-and-report-peak REPORT PROGRAM ARGS...: runs PROGRAM and writes its peak
    // resident memory (bytes) into REPORT.
    if (Argc >= 4 && std::string_view(Argv[1]) == PeakHelperOption)
    {
        const double Peak = RunForPeak(Argv + 3);
        std::ofstream(Argv[2]) << static_cast<int64>(Peak);
        return Peak < 0.0 ? 1 : 0;
    }
    benchmark::Initialize(&Argc, Argv);
    if (benchmark::ReportUnrecognizedArguments(Argc, Argv))
    {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
