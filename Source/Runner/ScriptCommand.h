#pragma once

// `umbrix script [--sandbox] [--script-budget N] [--script-memory MIB] [--script-time MS]
// [--max-objects N] FILE.lua [ARG...]`: runs
// a content script in a fresh world. It is the developer's trusted tool, like the stock lua
// interpreter: the whole standard library and no budgets. --sandbox runs it as a level script
// runs (the sandbox, the level scripts' limits, world:openLevel confined to the script's
// folder); the budget flags set the limits either way.

#include "Engine/Core/CoreTypes.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class FLevelAudio;
class FPlayedLevel;

namespace Runner
{
// world:openLevel outside a play session, for as long as this lives: the level file (relative to
// the current folder) is read and built at once into the script's world, which must be empty,
// and world:openLevel returns its level table. The levels built are kept until the end of the
// scope, so declare it after the script state (levels go before the worlds they were built in).
class FScopedScriptLevels
{
public:
    // Folder: levels are read only from inside it (a sandboxed script); none: from anywhere.
    explicit FScopedScriptLevels(std::optional<std::filesystem::path> InFolder = {});
    ~FScopedScriptLevels();
    FScopedScriptLevels(const FScopedScriptLevels&) = delete;
    FScopedScriptLevels& operator=(const FScopedScriptLevels&) = delete;

private:
    std::optional<std::filesystem::path> Folder;
    std::vector<std::unique_ptr<FPlayedLevel>> Levels;
    // The levels' sounds (level.sounds), gone before their levels.
    std::vector<std::unique_ptr<FLevelAudio>> Sounds;
};

struct FScriptCommandOptions
{
    bool bSandbox = false;
    // Lua instructions per call into the script; 0: no limit. None: the level scripts' default
    // with --sandbox, no limit without.
    std::optional<uint64> InstructionBudget;
    // MiB the script state may hold; 0: no limit. None: as for the budget.
    std::optional<uint64> MemoryMiB;
    // The time budget (ms) and the world object limit; 0: no limit. None: as above.
    std::optional<uint64> TimeBudgetMs;
    std::optional<uint64> MaxWorldObjects;
};

// Exit status: 0 when the script returns normally; 1 with the error (FILE:LINE: message and a
// traceback) on standard error when it raises one or cannot be loaded; 130 when Ctrl-C
// stopped it; 4 (SaveFailedExitStatus) when it ended normally but a save of the user's settings
// failed. os.exit(n) ends the process with n.
int RunScriptCommand(const FString& File, const std::vector<FString>& Args,
                     const FScriptCommandOptions& Options = {});
} // namespace Runner
