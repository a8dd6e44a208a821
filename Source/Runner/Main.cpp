// umbrix: plays levels headless, runs content scripts and shows the reflection registry.

#include "Engine/Object/Registry.h"
#include "Runner/PlayCommand.h"
#include "Runner/RegistryDump.h"
#include "Runner/ScriptCommand.h"
#include "Runner/TestCommand.h"

#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char** argv)
{
    CLI::App App{
        "umbrix: the UmbrixGame module on a headless engine (with no command: play the default level)"};
    App.require_subcommand(0, 1);

    Runner::FPlayCommandOptions Play;
    FString LevelFile;
    FString ConfigDir;
    CLI::App* PlayCmd =
        App.add_subcommand("play", "Play a level headless and print its timeline (default: the "
                                   "embedded default level)");
    PlayCmd->add_option("level", LevelFile, "The level file (LEVEL.json)");
    PlayCmd->add_option("--seconds", Play.Seconds, "Seconds to play (paused ones included)")
        ->capture_default_str();
    PlayCmd->add_option("--dt", Play.DeltaSeconds, "The fixed time step in seconds")->capture_default_str();
    PlayCmd->add_option("--trace", Play.TracePath,
                        "Write the per-frame state of every actor as CSV (units below)");
    PlayCmd->add_option("--config-dir", ConfigDir, "Read and write the user's ini files in DIR");
    PlayCmd->add_flag("--quiet", Play.bQuiet, "Print only the summary (no timeline, no progress)");
    PlayCmd
        ->add_option("--script-budget", Play.ScriptLimits.InstructionBudget,
                     "Lua instructions one call into a level script may run (0: no limit)")
        ->capture_default_str();
    uint64 PlayMemoryMiB = Play.ScriptLimits.MemoryLimit >> 20;
    PlayCmd->add_option("--script-memory", PlayMemoryMiB, "MiB a level's script state may hold (0: no limit)")
        ->capture_default_str();
    Runner::AddPictureOptions(*PlayCmd, Play);
    bool bNoNavCache = false;
    PlayCmd->add_flag("--no-nav-cache", bNoNavCache,
                      "Build the navmeshes afresh instead of loading them from the navmesh cache");
    PlayCmd->add_option("--script", Play.ScriptFile,
                        "Run this Lua file as the level's script instead of the level's own");

    bool bJson = false;
    CLI::App* RegistryCmd =
        App.add_subcommand("registry", "Print the reflection registry (classes, enums, records)");
    RegistryCmd->add_flag("--json", bJson, "Print one JSON object instead of text");

    FString ScriptFile;
    CLI::App* ScriptCmd = App.add_subcommand("script", "Run a Lua content script in a fresh world");
    Runner::FScriptCommandOptions Script;
    ScriptCmd->add_flag("--sandbox", Script.bSandbox,
                        "Run the script as a level script runs (sandbox, limits)");
    ScriptCmd->add_option("--script-budget", Script.InstructionBudget,
                          "Lua instructions one call into the script may run (0: no limit)");
    ScriptCmd->add_option("--script-memory", Script.MemoryMiB, "MiB the script state may hold (0: no limit)");
    ScriptCmd->add_option("file", ScriptFile, "The script (FILE.lua)")->required();
    // Everything after the file belongs to the script (its `arg` table), options included.
    ScriptCmd->prefix_command();

    Runner::FTestCommandOptions Test;
    CLI::App* TestCmd = App.add_subcommand(
        "test", "Run Lua content tests (FILE_test.lua, or every *_test.lua in a folder), each file in a "
                "fresh process");
    TestCmd->add_option("paths", Test.Paths, "Test files and folders")->required();
    TestCmd->add_option("--junit", Test.JUnitPath, "Write the results as JUnit XML to FILE");
    TestCmd->add_option("-j,--jobs", Test.Jobs, "Run N files at once")->capture_default_str();
    TestCmd->add_option("--timeout", Test.TimeoutSeconds, "Stop a file's process after S seconds")
        ->capture_default_str();
    // The process `umbrix test` starts for each file.
    FString WorkerFile;
    FString WorkerResults;
    CLI::App* WorkerCmd = App.add_subcommand("test-worker", "")->group("");
    WorkerCmd->add_option("file", WorkerFile)->required();
    WorkerCmd->add_option("results", WorkerResults)->required();

    CLI11_PARSE(App, argc, argv);

    Registry::ProcessNewlyLoadedObjects();
    if (*ScriptCmd)
    {
        return Runner::RunScriptCommand(ScriptFile, ScriptCmd->remaining(), Script);
    }
    if (*TestCmd)
    {
        return Runner::RunTestCommand(Test);
    }
    if (*WorkerCmd)
    {
        return Runner::RunTestWorker(WorkerFile, WorkerResults);
    }
    if (*RegistryCmd)
    {
        if (bJson)
        {
            Runner::WriteRegistryJson(std::cout);
        }
        else
        {
            Runner::WriteRegistryText(std::cout);
        }
        return 0;
    }
    // `umbrix play`, and the default job: the default level with the default options.
    if (!LevelFile.empty())
    {
        Play.LevelFile = LevelFile;
    }
    if (!ConfigDir.empty())
    {
        Play.ConfigDir = ConfigDir;
    }
    Play.ScriptLimits.MemoryLimit = FScriptLimits::MiB(PlayMemoryMiB);
    Play.bNavMeshCache = !bNoNavCache;
    return Runner::RunPlayCommand(Play);
}
