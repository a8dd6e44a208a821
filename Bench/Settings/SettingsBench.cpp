// Settings operations at the sizes a large game reaches: pushing the six volumes over every
// registered sound class, and listing a long display mode list.

#include "Engine/Object/Package.h"
#include "Engine/Object/Registry.h"
#include "Engine/Settings/AudioDevice.h"
#include "Engine/Settings/DisplayModes.h"
#include "Engine/Settings/SoundClass.h"
#include "UmbrixGame/General/ExtendedBPFunctionLibrary.h"
#include "UmbrixGame/Settings/UmbrixGameUserSettings.h"

#include <benchmark/benchmark.h>

namespace
{
// Six passes over the registry, one full name built per class and pass.
void ApplyVolumeSettings(benchmark::State& State)
{
    const int32 Count = static_cast<int32>(State.range(0));
    CreateMainAudioDevice();
    const char* Folders[] = {"/Game/Audio/Music", "/Game/Audio/SFX", "/Game/Audio/Voice", "/Game/Audio/UI",
                             "/Game/Audio/Ambient"};
    std::vector<USoundClass*> Classes;
    for (int32 I = 0; I < Count; ++I)
    {
        UPackage* Package = CreatePackage(Folders[I % 5]);
        Classes.push_back(NewObject<USoundClass>(Package, nullptr, FName("Class_" + std::to_string(I))));
    }
    UUmbrixGameUserSettings* Settings = NewObject<UUmbrixGameUserSettings>();
    for (auto _ : State)
    {
        Settings->ApplyVolumeSettings();
        benchmark::DoNotOptimize(Classes.back()->Properties.Volume);
    }
    State.SetItemsProcessed(State.iterations() * Count);
    for (USoundClass* C : Classes)
    {
        C->MarkPendingKill();
    }
    Settings->MarkPendingKill();
    CollectGarbage();
}
BENCHMARK(ApplyVolumeSettings)->Arg(10000)->Unit(benchmark::kMillisecond);

// Every mode distinct by size and rate: the worst case for remembering the keys seen.
void GetScreenResolutions(benchmark::State& State)
{
    const uint32 Count = static_cast<uint32>(State.range(0));
    const bool bIncludeRates = State.range(1) != 0;
    FScreenResolutionArray Modes;
    for (uint32 I = 0; I < Count; ++I)
    {
        Modes.push_back({640 + 8 * (I / 4), 480 + 6 * (I / 4), 60 + 24 * (I % 4)});
    }
    DisplayModes::SetAvailableModes(Modes);
    TArray<int32> Widths, Heights, Rates;
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(
            UExtendedBPFunctionLibrary::GetScreenResolutions(Widths, Heights, Rates, bIncludeRates));
    }
    State.SetItemsProcessed(State.iterations() * Count);
    DisplayModes::ResetToDefault();
}
BENCHMARK(GetScreenResolutions)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    Registry::ProcessNewlyLoadedObjects();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
