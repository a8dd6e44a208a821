// Large levels and ini files, read from memory: each input is made here at just under the 16 MiB
// the readers accept. BM_ReadLevel is the whole read of a level (checks, JSON, description,
// class and property resolution); BM_JsonLibraryDom, the baseline in the same run, is the JSON
// library's ordered DOM alone on the same text (what the level reader used to build before it
// read anything). BM_ParseIni parses an ini file as the config cache does.
//
//   build-dev/bin/LevelLoadBench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "Engine/Config/ConfigFile.h"
#include "Engine/Object/Registry.h"
#include "Runner/Level/LevelFile.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <functional>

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
} // namespace

BENCHMARK_MAIN();
