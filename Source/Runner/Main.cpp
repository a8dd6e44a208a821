// umbrix: plays levels headless, runs content scripts and shows the reflection registry.

#include "Engine/Object/Registry.h"
#include "Runner/RegistryDump.h"
#include "Runner/ScriptCommand.h"

#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char** argv)
{
    CLI::App App{"umbrix: the UmbrixGame module on a headless engine"};
    App.require_subcommand(0, 1);

    bool bJson = false;
    CLI::App* RegistryCmd =
        App.add_subcommand("registry", "Print the reflection registry (classes, enums, records)");
    RegistryCmd->add_flag("--json", bJson, "Print one JSON object instead of text");

    FString ScriptFile;
    CLI::App* ScriptCmd = App.add_subcommand("script", "Run a Lua content script in a fresh world");
    ScriptCmd->add_option("file", ScriptFile, "The script (FILE.lua)")->required();
    // Everything after the file belongs to the script (its `arg` table), options included.
    ScriptCmd->prefix_command();

    CLI11_PARSE(App, argc, argv);

    Registry::ProcessNewlyLoadedObjects();
    if (*ScriptCmd)
    {
        return Runner::RunScriptCommand(ScriptFile, ScriptCmd->remaining());
    }
    // With no command, umbrix runs its default job.
    if (*RegistryCmd || App.get_subcommands().empty())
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
    return 0;
}
