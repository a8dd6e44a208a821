#include "Runner/ScriptCommand.h"

#include "Engine/Audio/AudioEngine.h"
#include "Engine/Config/ConfigCache.h"
#include "Engine/Script/ScriptState.h"
#include "Engine/ScriptWorld/ScriptHooks.h"
#include "Engine/UI/MoviePlayer.h"
#include "Engine/World/World.h"
#include "Runner/ConfinedPath.h"
#include "Runner/ExitStatus.h"
#include "Runner/Interrupt.h"
#include "Runner/Level/LevelFile.h"
#include "Runner/Play/LevelAudio.h"
#include "Runner/Play/LevelBuilder.h"
#include "Runner/Play/LevelScript.h"
#include "Runner/ScriptWarnings.h"

#include <iostream>
#include <memory>
#include <optional>
#include <vector>

namespace Runner
{
namespace
{
// world:openLevel in a script: the level file (relative to the current folder) is read, its
// classes checked (script classes the script defined before count), and the level built into
// the world behind the loading screen, as the engine loads a map. A level loads into an empty
// world; its own script is not run (`umbrix play` runs level scripts).
// Confined to Folder when given (a sandboxed script). The built level is kept in OutLevels.
ScriptHooks::FOpenLevelResult OpenLevelIntoWorld(UWorld& World, const FString& Path,
                                                 const std::optional<std::filesystem::path>& Folder,
                                                 std::vector<std::unique_ptr<FPlayedLevel>>& OutLevels,
                                                 std::vector<std::unique_ptr<FLevelAudio>>& OutSounds)
{
    if (!World.GetActors().empty() || !World.GetStaticBoxes().empty())
    {
        return ScriptHooks::FOpenLevelResult::Error(
            EErrorKind::Invalid,
            "'" + Path + "': a level loads into an empty world: call umbrix.newWorld() first");
    }
    std::filesystem::path File(Path);
    if (Folder)
    {
        TResult<std::filesystem::path> Inside = ResolveInsideFolder(*Folder, *Folder / Path, Path);
        if (!Inside)
        {
            return Inside.GetError();
        }
        File = std::move(Inside.GetValue());
    }
    FLevelLoadResult Read = LoadLevelFile(File, ELevelClassCheck::Now);
    if (!Read)
    {
        return Read.GetError();
    }
    // Its sound files come from inside its own folder (or the sandbox's).
    TResult<FLevelSoundBuffers> Buffers =
        LoadLevelSoundFiles(Read.GetValue(), Folder ? *Folder : File.parent_path());
    if (!Buffers)
    {
        return Buffers.GetError();
    }
    std::optional<FApplyLevelResult> Applied;
    LoadLevelWithLoadingScreen([&] { Applied.emplace(ApplyLevel(&World, Read.GetValue())); });
    if (!*Applied)
    {
        return Applied->GetError();
    }
    OutSounds.push_back(std::make_unique<FLevelAudio>(*Applied->GetValue(), Read.GetValue(),
                                                      std::move(Buffers.GetValue()), GetAudioEngine()));
    ScriptHooks::FLevelObjects Objects = DescribeLevelObjects(*Applied->GetValue());
    OutLevels.push_back(std::move(Applied->GetValue()));
    return std::optional(std::move(Objects));
}
} // namespace

FScopedScriptLevels::FScopedScriptLevels(std::optional<std::filesystem::path> InFolder)
    : Folder(std::move(InFolder))
{
    ScriptHooks::SetOpenLevelHandler([this](UWorld& World, const FString& Path)
                                     { return OpenLevelIntoWorld(World, Path, Folder, Levels, Sounds); });
}

FScopedScriptLevels::~FScopedScriptLevels()
{
    ScriptHooks::SetOpenLevelHandler({});
}

int RunScriptCommand(const FString& File, const std::vector<FString>& Args,
                     const FScriptCommandOptions& Options)
{
    InstallInterruptHandler();
    FScriptStateOptions StateOptions;
    StateOptions.bSandbox = Options.bSandbox;
    if (Options.bSandbox)
    {
        StateOptions.Limits = FScriptLimits::LevelDefaults();
    }
    if (Options.InstructionBudget)
    {
        StateOptions.Limits.InstructionBudget = *Options.InstructionBudget;
    }
    if (Options.MemoryMiB)
    {
        StateOptions.Limits.MemoryLimit = FScriptLimits::MiB(*Options.MemoryMiB);
    }
    if (Options.TimeBudgetMs)
    {
        StateOptions.Limits.TimeBudgetMs = *Options.TimeBudgetMs;
    }
    if (Options.MaxWorldObjects)
    {
        StateOptions.Limits.MaxWorldObjects =
            static_cast<int64>(std::min<uint64>(*Options.MaxWorldObjects, INT64_MAX));
    }
    std::optional<std::filesystem::path> Folder;
    if (Options.bSandbox)
    {
        Folder = std::filesystem::path(File).parent_path();
    }
    FScriptRunResult Result;
    {
        FScriptState State(StateOptions);
        const Diagnostics::FScopedSink Warnings(MakeScriptWarningSink(State, "umbrix script"));
        // Declared after the state: the levels go before the worlds they were built in.
        const FScopedScriptLevels Levels(Folder);
        Result = State.RunFile(File, Args);
    }
    std::cout.flush();
    if (FScriptState::IsInterruptRequested())
    {
        std::cerr << "umbrix script: " << File << ": interrupted\n";
        return InterruptedExitStatus;
    }
    if (!Result)
    {
        std::cerr << Result.GetError().Message << '\n';
        return 1;
    }
    if (const int32 Failed = FConfigCache::Get().GetFailedSaveCount(); Failed > 0)
    {
        std::cerr << "umbrix script: " << File << ": " << Failed << " save" << (Failed == 1 ? "" : "s")
                  << " of the user's settings failed\n";
        return SaveFailedExitStatus;
    }
    return 0;
}
} // namespace Runner
